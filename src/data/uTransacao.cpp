/*
 * Wraps a session transaction in a scope object. The constructor begins it under the retry loop,
 * Confirma commits it and disarms the destructor, and the destructor rolls back whatever was left
 * open. Executa builds one such object per attempt, so every retry starts from a new transaction.
 */
#include "data/uTransacao.h"

#include "support/uLog.h"
#include "engine/uSessao.h"
#include "data/uTentativas.h"

TTransacao::TTransacao(TSessao& sessao) : FSessao(sessao)
{
    Tentativas::Repete([this] { FSessao.StartTransaction(); },
                       [](const std::exception& e) { return Tentativas::Repetivel(Tentativas::TipoDe(e)); },
                       [](int n, const std::exception& e) {
                           // Only failures that will be retried are logged here; the last attempt
                           // and non-lock failures leave the constructor instead.
                           if (Log_ && n + 1 < Tentativas::Maximo && Tentativas::Repetivel(Tentativas::TipoDe(e)))
                               Log_->TextoErro(QStringLiteral("Executar comando: Tentativa ") + QString::number(n) +
                                               u' ' + MensagemDe(e));
                       });
    FAberta = true;
}

TTransacao::TTransacao() : TTransacao(TSessao::Padrao()) {}

TTransacao::~TTransacao()
{
    if (!FAberta)
        return;
    try {
        if (FSessao.InTransaction())
            FSessao.Rollback();
    } catch (...) {
        // What the caller needs is the failure that stopped the work, not the rollback's; the
        // engine undoes a transaction that was never committed anyway.
    }
}

void TTransacao::Confirma()
{
    FSessao.Commit();
    FAberta = false;
}

bool TTransacao::Executa(const std::function<bool()>& trabalho) { return Executa(TSessao::Padrao(), trabalho); }

bool TTransacao::Executa(TSessao& sessao, const std::function<bool()>& trabalho)
{
    // Nested call: no transaction of its own and no retry, since commit and any retry belong to
    // the outer transaction's owner.
    if (sessao.InTransaction())
        return trabalho();
    bool resultado = false;
    Tentativas::Repete(
        [&] {
            TTransacao t(sessao);
            // When trabalho returns false or throws, t leaves scope uncommitted and its destructor
            // rolls back.
            resultado = trabalho();
            if (resultado)
                t.Confirma();
        },
        [](const std::exception& e) { return Tentativas::RefazTransacao(Tentativas::TipoDe(e)); });
    return resultado;
}

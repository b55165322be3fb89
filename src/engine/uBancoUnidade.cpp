/*
 * Reads the drive's BANCO.INI under "<raiz>/Sistemas" and opens a session on the backend it names.
 * LerBancoUnidade turns the BANCO section into a TBancoUnidade: no file, or a Driver that is empty
 * or SQLite, leaves the result as constructed; PostgreSQL fills its connection settings; an
 * unreadable file or any other driver sets Problema. AbrirBancoDaUnidade refuses any result with a
 * Problema, closing the session and showing it. Otherwise it opens SQLite or PostgreSQL and, when
 * asked, checks that the server has a schema for each alias of the ERP tables.
 */
#include "engine/uBancoUnidade.h"

#include "model/UModel.h"
#include "support/uErros.h"
#include "engine/uEsquemaERP.h"
#include "support/uIni.h"
#include "support/uUIPort.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Secao = QStringLiteral("BANCO");

void Erro(const QString& texto)
{
    UI().Mensagem(IUIPort::TTipoMensagem::Erro, texto);
}

}  // namespace

QString ArquivoBancoIni(const QString& raiz)
{
    return QDir::cleanPath(raiz + QStringLiteral("/Sistemas/BANCO.INI"));
}

TBancoUnidade LerBancoUnidade(const QString& raiz)
{
    TBancoUnidade r;
    const QString arquivo = ArquivoBancoIni(raiz);
    // A missing file returns with Arquivo and Problema both empty, so the caller opens the SQLite
    // default.
    if (!QFileInfo::exists(arquivo))
        return r;
    r.Arquivo = arquivo;
    const QString nome = QDir::toNativeSeparators(arquivo);
    // A file the technician put there but that cannot be read must not send the drive to new,
    // empty SQLite files as if there were none.
    const TArquivoIni ini = TArquivoIni::Ler(arquivo);
    if (!ini.Problema().isEmpty()) {
        r.Driver = TBancoUnidade::TDriver::Desconhecido;
        r.Problema = ini.Problema();
        return r;
    }
    const auto chave = [&](const char* c) { return ini.Valor(Secao, QString::fromLatin1(c), QString()); };
    const QString driver = chave("Driver");
    if (driver.isEmpty() || driver.compare(u"SQLite", Qt::CaseInsensitive) == 0)
        return r;
    if (driver.compare(u"PostgreSQL", Qt::CaseInsensitive) != 0) {
        r.Driver = TBancoUnidade::TDriver::Desconhecido;
        r.Problema = QStringLiteral("Driver de banco de dados desconhecido em %1: Driver=%2 (aceitos: SQLite, PostgreSQL)")
                         .arg(nome, driver);
        return r;
    }
    r.Driver = TBancoUnidade::TDriver::PostgreSQL;
    TConfigPostgres& c = r.Postgres;
    c.Host = chave("Host");
    c.Banco = chave("Banco");
    c.Usuario = chave("Usuario");
    c.Senha = chave("Senha");
    c.CertificadoRaiz = chave("CertificadoRaiz");
    // Trimmed and lowercased before the check, so " Require" is accepted as "require"; the message
    // still shows the value as written.
    c.SSL = chave("SSL").trimmed().toLower();
    static const QStringList modos{QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                   QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    // A bad SSL mode or port still returns Driver PostgreSQL with every field filled; only the
    // non-empty Problema stops AbrirBancoDaUnidade from connecting.
    if (!c.SSL.isEmpty() && !modos.contains(c.SSL))
        r.Problema = QStringLiteral("Modo SSL desconhecido do servidor PostgreSQL %1 em %2: SSL=%3 (aceitos: %4)")
                         .arg(c.Host, nome, chave("SSL"), modos.join(QStringLiteral(", ")));
    const QString porta = chave("Porta");
    if (!porta.isEmpty()) {
        bool ok = false;
        c.Porta = porta.toInt(&ok);
        // For example, Porta=70000 parses but is out of range, and Porta=abc fails to parse,
        // leaving Porta 0. When both the SSL mode and the port are wrong, this message replaces
        // the SSL one.
        if (!ok || c.Porta <= 0 || c.Porta > 65535)
            r.Problema = QStringLiteral("Porta inválida do servidor PostgreSQL %1 em %2: Porta=%3 (um número de 1 a 65535)")
                             .arg(c.Host, nome, porta);
    }
    return r;
}

bool AbrirBancoDaUnidade(TSessao& sessao, const QString& raiz, bool exigeEsquemas)
{
    const TBancoUnidade banco = LerBancoUnidade(raiz);
    if (!banco.Problema.isEmpty()) {
        sessao.Close();
        Erro(banco.Problema);
        return false;
    }
    if (banco.Driver == TBancoUnidade::TDriver::SQLite) {
        // The session's backend is kept only when it is already SQLite. An EDatabaseError from
        // Open is not caught here and reaches the caller.
        if (sessao.Backend().Nome() != u"SQLite")
            sessao.SetBackend(CriarBackendSQLite());
        sessao.Open();
        return true;
    }
    // Always a new backend: a drive's settings may differ from the one the session had.
    sessao.SetBackend(CriarBackendPostgres(banco.Postgres));
    try {
        sessao.Open();
    } catch (const EDatabaseError& e) {
        Erro(e.Message());
        return false;
    }
    if (!exigeEsquemas)
        return true;
    RegistrarClasses();
    QStringList faltam;
    for (TTabelas t : TabelasDoEsquema()) {
        const QString alias = NomeAlias(DiretorioTabela(t));
        // Aliases the session does not know are skipped, and an alias already found missing is
        // listed once.
        if (faltam.contains(alias) || !sessao.IsAlias(alias))
            continue;
        try {
            if (!sessao.Backend().ExisteBanco(alias))
                faltam << alias;
        } catch (const EDatabaseError& e) {
            sessao.Close();
            Erro(QStringLiteral("Servidor PostgreSQL %1: %2").arg(banco.Postgres.Descricao(), e.Message()));
            return false;
        }
    }
    if (!faltam.isEmpty()) {
        sessao.Close();
        Erro(QStringLiteral("O servidor PostgreSQL %1 não tem %2 %3 (as tabelas do ERP são criadas por teskvado-cli erp criar)")
                 .arg(banco.Postgres.Descricao(), faltam.size() == 1 ? QStringLiteral("o esquema") : QStringLiteral("os esquemas"),
                      faltam.join(QStringLiteral(", "))));
        return false;
    }
    return true;
}

#include "app/uCmdRejeitados.h"

#include "support/uBibliot.h"
#include "app/uCmdRelatorio.h"
#include "support/uErros.h"
#include "exchange/uRejeitados.h"
#include "app/uSessaoConsole.h"

const char* const AjudaRejeitados =
    "  rejeitados [--reprocessar NOME | --todos]\n"
    "                lista os arquivos de cupons em ONLINE/REJEITADOS (nome, data, motivo); com\n"
    "                --reprocessar NOME (o nome como listado) ou --todos devolve os arquivos para\n"
    "                ONLINE, onde o próximo ciclo os importa. Saída 1 quando um arquivo não está\n"
    "                lá ou não pôde voltar.\n";

namespace {

int Uso()
{
    EscreveConsole(stderr, QStringLiteral("rejeitados: use rejeitados [--reprocessar NOME | --todos]\n"));
    return 2;
}

// Any std::exception from the move becomes a message on stderr and status 1. On success it prints
// the name the file got back in ONLINE.
int Devolve(const QString& diretorio, const QString& nome)
{
    try {
        const QString original = Rejeitados::Devolve(diretorio, nome);
        EscreveConsole(stdout, QStringLiteral("%1 devolvido para ONLINE como %2\n").arg(nome, original));
        return 0;
    } catch (const std::exception& e) {
        EscreveConsole(stderr, QStringLiteral("Erro: %1\n").arg(MensagemDe(e)));
        return 1;
    }
}

}  // namespace

int ComandoRejeitados(const QStringList& argumentos, const TOpcoesGerais& opcoes)
{
    QString reprocessar;
    bool todos = false;
    if (argumentos.size() == 2 && argumentos[0] == QStringLiteral("--reprocessar") && !argumentos[1].isEmpty())
        reprocessar = argumentos[1];
    else if (argumentos == QStringList{QStringLiteral("--todos")})
        todos = true;
    else if (!argumentos.isEmpty())
        return Uso();

    // An empty opcoes.Ini falls back to teskvado.ini in the application directory, and it must be
    // set before LerIni reads anything.
    DefinirArquivoIni(opcoes.Ini.isEmpty() ? DiretorioAplicacao() + QStringLiteral("teskvado.ini") : opcoes.Ini);
    const QString diretorio = LerIni(QStringLiteral("PARAMETROS"), QStringLiteral("MONITORAR"), QString());
    if (diretorio.isEmpty()) {
        EscreveConsole(stderr, QStringLiteral("Erro: o arquivo de configuração não tem a pasta monitorada (MONITORAR)\n"));
        return 1;
    }
    if (!reprocessar.isEmpty())
        return Devolve(diretorio, reprocessar);

    const QList<TArquivoRejeitado> arquivos = Rejeitados::Lista(diretorio);
    if (todos) {
        int status = 0;
        for (const TArquivoRejeitado& a : arquivos)
            status = std::max(status, Devolve(diretorio, a.Nome));
        if (arquivos.isEmpty())
            EscreveConsole(stdout, QStringLiteral("Nenhum arquivo rejeitado\n"));
        return status;
    }
    if (arquivos.isEmpty()) {
        EscreveConsole(stdout, QStringLiteral("Nenhum arquivo rejeitado\n"));
        return 0;
    }
    QList<QStringList> linhas;
    for (const TArquivoRejeitado& a : arquivos)
        linhas << QStringList{a.Nome, a.Data.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                              MotivoRejeicao::Descricao(a.Motivo.Tipo), a.Motivo.Linha};
    // The empty list of alignments leaves every column aligned left.
    EscreveConsole(stdout, CmdRelatorio::Tabela({QStringLiteral("Nome"), QStringLiteral("Data"), QStringLiteral("Motivo"),
                                                 QStringLiteral("Linha")},
                                                linhas, {}));
    return 0;
}

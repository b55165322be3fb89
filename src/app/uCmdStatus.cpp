/*
 * Handles the status command: it accepts only --json, reads the shop status once with LerStatus,
 * and prints it as JSON or as text.
 */
#include "app/uCmdStatus.h"

#include "app/uSessaoConsole.h"
#include "app/uStatus.h"

const char* const AjudaStatus =
    "  status [--json]\n"
    "                mostra, sem importar nada, a situação da unidade de dados, do INI e da\n"
    "                pasta monitorada: se o monitoramento está configurado (e por que não),\n"
    "                se o banco responde, arquivos aguardando, em importação e rejeitados,\n"
    "                remessas aguardando, a última importação e a última redução Z de cada\n"
    "                ECF. --json dá o mesmo em JSON. Saída 0 quando tudo está bem, 1 quando\n"
    "                algo requer atenção, 2 para uso incorreto.\n";

int ComandoStatus(const QStringList& argumentos, const TOpcoesGerais& opcoes)
{
    bool json = false;
    // Any other argument gives 2 before anything is read, even when --json came first.
    for (const QString& a : argumentos) {
        if (a == QStringLiteral("--json")) {
            json = true;
        } else {
            EscreveConsole(stderr, QStringLiteral("status: opção desconhecida: %1\n").arg(a));
            return 2;
        }
    }
    const TStatusLoja status = LerStatus(opcoes);
    if (json)
        EscreveConsole(stdout, QString::fromUtf8(StatusJson(status)));
    else
        EscreveConsole(stdout, StatusTexto(status));
    // Any entry in Atencao turns the exit status to 1, whatever the format.
    return status.Atencao.isEmpty() ? 0 : 1;
}

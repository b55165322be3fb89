/*
 * Runs the monitorar subcommand. It accepts only --uma-vez, starts a console session the way the
 * window program starts, and switches monitoring on if the INI did not. It then hands the nucleus
 * and the monitored folder to TLacoMonitorar, whose result becomes the exit status.
 */
#include "app/uCmdMonitorar.h"

#include "app/uLacoMonitorar.h"
#include "app/uNucleoTeskVado.h"
#include "app/uSessaoConsole.h"
#include "app/uVisaoMemoria.h"

const char* const AjudaMonitorar =
    "  monitorar [--uma-vez]\n"
    "                inicia como o programa de janela (INI, listas, parâmetros da empresa) e\n"
    "                importa os cupons da pasta ONLINE assim que chegam e a cada INTERVALO\n"
    "                milissegundos, até SIGINT ou SIGTERM (o arquivo em andamento termina\n"
    "                antes); sob o systemd avisa o início e alimenta o watchdog. --uma-vez\n"
    "                faz um só ciclo, na hora, e sai. No INI, EMPRESA, USUARIO e ECF podem\n"
    "                trazer só o código (0001, 01). Saída 1 quando o início é recusado ou a\n"
    "                sessão está incompleta, 2 para uso incorreto.\n";

int ComandoMonitorar(const QStringList& argumentos, const TOpcoesGerais& opcoes)
{
    bool umaVez = false;
    for (const QString& a : argumentos) {
        if (a == QStringLiteral("--uma-vez")) {
            umaVez = true;
        } else {
            EscreveConsole(stderr, QStringLiteral("monitorar: opção desconhecida: %1\n").arg(a));
            return 2;
        }
    }
    TSessaoConsole sessao(opcoes);
    // Iniciar runs first, because the view's AtivarHabilitado is only read after a successful
    // start. If it is false, the session is incomplete and the command exits 1 before any cycle.
    if (!sessao.Iniciar() || !sessao.Visao().AtivarHabilitado)
        return 1;
    TNucleoTeskVado& nucleo = sessao.Nucleo();
    // Asking for "monitorar" is the user's "Ativar" when the INI does not start by itself.
    if (!nucleo.Monitorando())
        nucleo.actAtivarExecute();

    // umaVez selects a single immediate cycle instead of the loop that runs until a signal.
    return TLacoMonitorar(nucleo, sessao.Visao().DirMonitorar()).Executar(umaVez);
}

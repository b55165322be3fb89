/*
 * Runs the reducao subcommand. It builds a console UI port that answers every question with yes
 * and may carry a start date from --inicio. The port is installed for the whole command, then a
 * session is started and ImportarReducaoZ runs once on the monitored folder. The result maps to
 * exit 0 or 1.
 */
#include "app/uCmdReducao.h"

#include "dayclose/uImportaReducaoZ.h"
#include "app/uSessaoConsole.h"
#include "support/uUIConsole.h"
#include "app/uVisaoMemoria.h"

#include <QDate>

const char* const AjudaReducao =
    "  reducao [--inicio DD/MM/AAAA]\n"
    "                inicia como o programa de janela e importa a redução Z uma vez: pede ao\n"
    "                Ruxo, pela pasta RETORNO, as reduções desde o dia da última importada (ou\n"
    "                desde o dia 1 do mês, quando ela tem mais de 30 dias), ou desde --inicio,\n"
    "                espera a resposta (até 9 vezes 10 ou 20 segundos) e grava no ERP. Saída 0\n"
    "                quando a redução foi importada, 1 quando não, 2 para uso incorreto.\n";

namespace {

// The console port installed for one command, and the previous one back afterwards.
class TPortaDoComando
{
public:
    // Saves the current port and installs the new one. The destructor puts the saved one back on
    // every return path, including early ones.
    explicit TPortaDoComando(IUIPort& porta) : FAnterior(&UI()) { DefinirUI(&porta); }
    ~TPortaDoComando() { DefinirUI(FAnterior); }

private:
    IUIPort* FAnterior;
};

}  // namespace

int ComandoReducao(const QStringList& argumentos, const TOpcoesGerais& opcoes)
{
    TUIConsole porta;
    // With no one at the console, any question the import asks receives this answer.
    porta.RespostaPergunta = true;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == QStringLiteral("--inicio") && i + 1 < argumentos.size()) {
            const QDate data = QDate::fromString(argumentos[++i], QStringLiteral("dd/MM/yyyy"));
            if (!data.isValid()) {
                EscreveConsole(stderr, QStringLiteral("reducao: --inicio pede uma data DD/MM/AAAA: %1\n").arg(argumentos[i]));
                return 2;
            }
            // InicioEscolhido is set only when --inicio is given; otherwise the import picks its
            // own start.
            porta.InicioEscolhido = TDateTime::FromDate(data);
        } else {
            EscreveConsole(stderr, QStringLiteral("reducao: opção desconhecida: %1\n").arg(a));
            return 2;
        }
    }
    // Declared before sessao, so the session is destroyed first and the console port stays
    // installed during the session's start-up and teardown.
    TPortaDoComando usaPorta(porta);
    TSessaoConsole sessao(opcoes);
    if (!sessao.Iniciar())
        return 1;
    return ImportarReducaoZ(sessao.Visao().DirMonitorar()) ? 0 : 1;
}

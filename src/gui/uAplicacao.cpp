/*
 * Holds the application object, which sends every event delivery through a guard that catches
 * exceptions. It also holds the check for a graphical desktop and the message shown when none is
 * found.
 */
#include "gui/uAplicacao.h"

#include "support/uLog.h"
#include "app/uNucleoTeskVado.h"

#include <exception>

const char* const MensagemSemAreaDeTrabalho =
    "teskvado: este programa precisa de uma área de trabalho gráfica, e nenhuma foi encontrada\n"
    "(DISPLAY, WAYLAND_DISPLAY e QT_QPA_PLATFORM vazias).\n"
    "Para importar os cupons sem janela use: teskvado-cli monitorar\n";

// A std::exception goes to TNucleoTeskVado::ApplicationEvents1Exception, and any other thrown
// value is logged as "Erro desconhecido" when Log_ exists. Either way the event counts as not
// handled and the event loop keeps running.
bool EntregaProtegida(const std::function<bool()>& entrega)
{
    try {
        return entrega();
    } catch (const std::exception& e) {
        TNucleoTeskVado::ApplicationEvents1Exception(e);
    } catch (...) {
        if (Log_)
            Log_->TextoErro(QStringLiteral("Erro desconhecido"));
    }
    return false;
}

TAplicacaoTeskVado::TAplicacaoTeskVado(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacaoTeskVado::notify(QObject* receptor, QEvent* evento)
{
    return EntregaProtegida([&] { return QApplication::notify(receptor, evento); });
}

// Windows and macOS always have a desktop. Elsewhere a single non-empty variable is enough: with
// only WAYLAND_DISPLAY set, the result is true.
bool TemAreaDeTrabalho()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    for (const char* variavel : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variavel))
            return true;
    return false;
#endif
}

/*
 * Runs a headless session. The constructor points the INI at the desktop's file and puts a memory
 * view over a console writer. Iniciar runs the program start-up, the window's creation and its
 * first activation. The destructor closes the core without writing the INI.
 */
#include "app/uSessaoConsole.h"

#include "support/uBibliot.h"
#include "support/uErros.h"
#include "app/uInicio.h"
#include "app/uNucleoTeskVado.h"
#include "support/uSaidaConsole.h"
#include "app/uVisaoMemoria.h"

// Flushing after each write makes the text appear at once even on a buffered stream.
void EscreveConsole(std::FILE* f, const QString& texto)
{
    const QByteArray b = texto.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fflush(f);
}

TSessaoConsole::TSessaoConsole(const TOpcoesGerais& opcoes, std::FILE* log) : FOpcoes(opcoes)
{
    // The desktop's file, so both programs share one configuration.
    DefinirArquivoIni(FOpcoes.Ini.isEmpty() ? DiretorioAplicacao() + QStringLiteral("teskvado.ini") : FOpcoes.Ini);
    FTela = std::make_unique<TSaidaConsole>(log);
    FVisao = std::make_unique<TVisaoMemoria>(FTela.get());
}

TSessaoConsole::~TSessaoConsole()
{
    if (FNucleo)
        FNucleo->FormClose(false);
}

// When start-up refuses the data drive, no core is made, so the destructor skips FormClose. Only
// the activation's result decides the return value.
bool TSessaoConsole::Iniciar()
{
    try {
        FInicio = std::make_unique<TInicioPrograma>(FOpcoes.Dados);
    } catch (const Exception& e) {
        EscreveConsole(stderr, QStringLiteral("Erro: %1\n").arg(e.Message()));
        return false;
    }
    FNucleo = std::make_unique<TNucleoTeskVado>(*FVisao);
    FNucleo->FormCreate();
    return FNucleo->FormActivate();
}

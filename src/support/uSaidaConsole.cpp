/*
 * Each log line is built up as text in FPendente and written to the stream, followed by a newline,
 * when the next line starts, when the line is declared finished, or when the console is destroyed.
 * FAberta marks a line that has begun but is not yet written. FLinhas counts the lines begun;
 * ApagaPrimeiraLinha only lowers that count and never touches what was already printed. Pieces are
 * wrapped in colour escapes only when FCores is set.
 */
#include "support/uSaidaConsole.h"

#ifdef _WIN32
#include <io.h>
#define TV_ISATTY _isatty
#define TV_FILENO _fileno
#else
#include <unistd.h>
#define TV_ISATTY isatty
#define TV_FILENO fileno
#endif

TSaidaConsole::TSaidaConsole(std::FILE* saida)
    : FSaida(saida), FCores(saida && TV_ISATTY(TV_FILENO(saida)))
{
}

TSaidaConsole::TSaidaConsole(std::FILE* saida, bool cores) : FSaida(saida), FCores(cores) {}

TSaidaConsole::~TSaidaConsole()
{
    // A line still being built when the console goes away is written rather than lost.
    if (FAberta)
        Escreve();
}

void TSaidaConsole::ApagaPrimeiraLinha()
{
    if (FLinhas > 0)
        --FLinhas;
}

void TSaidaConsole::NovaLinha()
{
    if (FAberta)
        Escreve();
    FAberta = true;
    ++FLinhas;
}

void TSaidaConsole::Insere(const QString& texto, uint cor)
{
    if (!FAberta) {
        FAberta = true;
        ++FLinhas;
    }
    if (FCores && cor != CorDoTerminal) {
        // The colour is 0xRRGGBB: 0xFF8000 becomes "38;2;255;128;0". The reset after the text
        // keeps the next piece in the terminal's own colour.
        FPendente += QStringLiteral("\x1b[38;2;%1;%2;%3m").arg((cor >> 16) & 0xFF).arg((cor >> 8) & 0xFF).arg(cor & 0xFF);
        FPendente += texto;
        FPendente += QStringLiteral("\x1b[0m");
    } else {
        FPendente += texto;
    }
}

void TSaidaConsole::Limpa()
{
    FPendente.clear();
    FAberta = false;
    FLinhas = 0;
}

void TSaidaConsole::LinhaConcluida()
{
    if (FAberta)
        Escreve();
}

void TSaidaConsole::Escreve()
{
    if (FSaida) {
        QByteArray bytes = FPendente.toUtf8();
        bytes += '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), FSaida);
        std::fflush(FSaida);
    }
    FPendente.clear();
    FAberta = false;
}

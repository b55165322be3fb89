/*
 * Holds the process-wide choice of port: UI() returns the port installed by DefinirUI, or, while
 * none is installed, a function-local static TUIConsole created on first use. TUIConsole records
 * every question and message in its lists and prints them to standard error unless Silencioso is
 * set, answering from its preset fields. The base Aguardar only sleeps and always reports that the
 * wait completed.
 */
#include "support/uUIConsole.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

const char* NomeTipo(IUIPort::TTipoMensagem tipo)
{
    switch (tipo) {
    case IUIPort::TTipoMensagem::Atencao: return "Atenção";
    case IUIPort::TTipoMensagem::Erro: return "Erro";
    case IUIPort::TTipoMensagem::Informacao: return "Informação";
    // Simples, and any value outside the listed ones, falls through to the generic label.
    case IUIPort::TTipoMensagem::Simples: break;
    }
    return "Mensagem";
}

TUIConsole& PortaPadrao()
{
    static TUIConsole porta;
    return porta;
}

IUIPort*& PortaAtual()
{
    static IUIPort* porta = nullptr;
    return porta;
}

}  // namespace

IUIPort& UI()
{
    IUIPort* p = PortaAtual();
    return p ? *p : PortaPadrao();
}

void DefinirUI(IUIPort* porta) { PortaAtual() = porta; }

bool IUIPort::Aguardar(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
    return true;
}

bool TUIConsole::Pergunta(const QString& texto)
{
    Perguntas << texto;
    if (!Silencioso)
        std::fprintf(stderr, "%s %s\n", qPrintable(texto), RespostaPergunta ? "Sim" : "Não");
    return RespostaPergunta;
}

void TUIConsole::Mensagem(TTipoMensagem tipo, const QString& texto)
{
    QString linha = QString::fromUtf8(NomeTipo(tipo)) + QStringLiteral(": ") + texto;
    Mensagens << linha;
    if (!Silencioso)
        std::fprintf(stderr, "%s\n", qPrintable(linha));
}

bool TUIConsole::PedeIntervalo(TDateTime& inicial, TDateTime& /*final*/)
{
    // A cancel wins over a chosen start; the end date is never changed.
    if (CancelarIntervalo)
        return false;
    if (InicioEscolhido)
        inicial = *InicioEscolhido;
    return true;
}

void TUIConsole::ProcessarEventos()
{
    // Without a QCoreApplication there is no event loop, so this does nothing.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

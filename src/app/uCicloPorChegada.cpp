#include "app/uCicloPorChegada.h"

#include "app/uLacoMonitorar.h"
#include "app/uNucleoTeskVado.h"
#include "coupon/uVigiaArquivos.h"
#include "support/uGuardaEventos.h"

#include <QDir>
#include <QThread>

TCicloPorChegada::TCicloPorChegada(TLigacoes ligacoes, TVigiaArquivos& vigia)
    : FLigacoes(std::move(ligacoes)),
      FVigiaArquivos(vigia),
      FVigia([this] { Chegou(); }),
      FSeguimentos(TLacoMonitorar::MaximoSeguimentos)
{
    FSeguimento.setSingleShot(true);
    FSeguimento.setInterval(TLacoMonitorar::SeguimentoMs);
    QObject::connect(&FSeguimento, &QTimer::timeout, [this] {
        ++FSeguimentos;
        Pedir();
    });
}

void TCicloPorChegada::Acompanhar()
{
    FVigia.Acompanhar(FLigacoes.Diretorio());
}

void TCicloPorChegada::Chegou()
{
    FSeguimentos = 0;
    Pedir();
}

void TCicloPorChegada::Pedir()
{
    if (GuardaEventos().FimPedido() || !FLigacoes.Monitorando())
        return;
    // The watch also speaks when a file leaves (every import deletes its files) and when a
    // companion comes before its coupon file: nothing to import, no cycle.
    if (!ArquivosEmOnline())
        return;
    // Delivered where events run in the middle of work: the work's own cycle may already have
    // listed the folder, so one more cycle follows it rather than none.
    if (GuardaEventos().Ocupado()) {
        FPendente = true;
        return;
    }
    Rodar();
}

void TCicloPorChegada::TrabalhoTerminou()
{
    if (!FPendente)
        return;
    FPendente = false;
    // Told from the end of the work itself, still on its stack: the cycle runs from the loop.
    QTimer::singleShot(0, &FSeguimento, [this] { Pedir(); });
}

void TCicloPorChegada::Rodar()
{
    FPendente = false;
    FSeguimento.stop();
    // The file was already there when the watch spoke: a shorter second look than the tick's.
    TVigiaArquivos::TEspera espera = FVigiaArquivos.Espera();
    FVigiaArquivos.SetEspera([] { QThread::msleep(unsigned(TLacoMonitorar::PausaChegadaMs)); });
    FLigacoes.Ciclo();
    FVigiaArquivos.SetEspera(std::move(espera));
    Acompanhar();
    if (FSeguimentos < TLacoMonitorar::MaximoSeguimentos && ArquivosEmOnline())
        FSeguimento.start();
}

bool TCicloPorChegada::ArquivosEmOnline() const
{
    const QString pasta = TVigiaOnline::PastaOnline(FLigacoes.Diretorio());
    return !pasta.isEmpty() &&
           !QDir(pasta).entryList({QString::fromLatin1(TNucleoTeskVado::Mascara)}, QDir::Files | QDir::Hidden).isEmpty();
}

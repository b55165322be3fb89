#include "app/uLacoMonitorar.h"

#include "support/uNotificaSistema.h"
#include "app/uNucleoTeskVado.h"
#include "app/uParada.h"

#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// How often the wait looks at the stop flag, which a signal handler can only raise.
constexpr int OlharParadaMs = 50;

}  // namespace

TLacoMonitorar::TLacoMonitorar(TNucleoTeskVado& nucleo, const QString& diretorio)
    : FNucleo(nucleo), FDiretorio(diretorio), FVigia([this] {
          FChegou = true;
          if (FAcordar)
              FAcordar();
      })
{
    FNucleo.Vigia().SetEspera([this] { QThread::msleep(unsigned(FPausaMs)); });
    // Asked before every file: the service manager hears from us between the files of a batch.
    FNucleo.DefinirPedidoParada([] {
        NotificaSistema::Vivo();
        return ParadaPedida();
    });
}

int TLacoMonitorar::Executar(bool umaVez)
{
    InstalarParada();
    NotificaSistema::Pronto();
    TMotivo motivo = TMotivo::Intervalo;
    for (;;) {
        Ciclo(motivo);
        if (!FNucleo.Monitorando())
            return 1;
        if (umaVez)
            return FNucleo.UltimoCicloFalhou() ? 1 : 0;
        motivo = Esperar();
        if (motivo == TMotivo::Parada) {
            NotificaSistema::Parando();
            return 0;
        }
    }
}

void TLacoMonitorar::Ciclo(TMotivo motivo)
{
    const bool porChegada = motivo == TMotivo::Chegada || motivo == TMotivo::Seguimento;
    if (motivo == TMotivo::Chegada)
        FSeguimentos = 0;
    else if (motivo == TMotivo::Seguimento)
        ++FSeguimentos;
    else
        FSeguimentos = MaximoSeguimentos;
    FPausaMs = porChegada ? PausaChegadaMs : PausaIntervaloMs;
    FChegou = false;
    FNucleo.Timer1Timer();
    NotificaSistema::Vivo();
    FVigia.Acompanhar(FDiretorio);
}

bool TLacoMonitorar::ArquivosEmOnline() const
{
    const QString pasta = TVigiaOnline::PastaOnline(FDiretorio);
    return !pasta.isEmpty() &&
           !QDir(pasta).entryList({QString::fromLatin1(TNucleoTeskVado::Mascara)}, QDir::Files | QDir::Hidden).isEmpty();
}

TLacoMonitorar::TMotivo TLacoMonitorar::Esperar()
{
    QElapsedTimer relogio;
    relogio.start();
    const qint64 intervalo = std::max(FNucleo.IntervaloTimer(), 1);
    // A file that was still being written when an arrival's cycle looked is looked at again soon.
    const bool seguir = FSeguimentos < MaximoSeguimentos && ArquivosEmOnline();
    const qint64 vigiaMs = NotificaSistema::IntervaloVigiaMs();
    qint64 ultimoVivo = 0;

    TMotivo motivo = TMotivo::Intervalo;
    bool decidido = false;
    QEventLoop laco;
    const auto decide = [&] {
        if (ParadaPedida())
            motivo = TMotivo::Parada;
        else if (FChegou)
            motivo = TMotivo::Chegada;
        else if (seguir && relogio.elapsed() >= SeguimentoMs)
            motivo = TMotivo::Seguimento;
        else if (relogio.elapsed() >= intervalo)
            motivo = TMotivo::Intervalo;
        else {
            // Waiting is being alive too: an interval longer than the watchdog's limit is no hang.
            if (vigiaMs > 0 && relogio.elapsed() - ultimoVivo >= vigiaMs / 2) {
                ultimoVivo = relogio.elapsed();
                NotificaSistema::Vivo();
            }
            return;
        }
        decidido = true;
        laco.quit();
    };
    QTimer olhar;
    olhar.setInterval(OlharParadaMs);
    QObject::connect(&olhar, &QTimer::timeout, decide);
    // An arrival ends the wait at once, not at the next look at the stop flag.
    FAcordar = decide;
    olhar.start();
    decide();
    if (!decidido)
        laco.exec();
    FAcordar = nullptr;
    return motivo;
}

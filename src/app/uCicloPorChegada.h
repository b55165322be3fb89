#pragma once

#include "app/uVigiaOnline.h"

#include <QString>
#include <QTimer>

#include <functional>

class TVigiaArquivos;

// The window's pick-up on arrival. A coupon file that lands in ONLINE/ starts the monitoring
// cycle at once instead of waiting for the timer, which in a shop may be set to a minute; the
// timer stays for the shares that do not notify. Unlike the headless run, the window never
// blocks waiting: everything here is driven by its event loop.
//
// An arrival is only a request for a cycle, under the same guards as a tick (uGuardaEventos.h):
// while work is in hand it starts nothing, and is run once when the work is over (a file that
// arrived during a cycle must not wait a whole interval). A file that was still being written
// when the arrival's cycle looked is looked at again shortly after, a bounded number of times,
// since a folder watch does not report writes into a file.
class TCicloPorChegada
{
public:
    struct TLigacoes
    {
        // Whether monitoring is on; arrivals while it is off start nothing.
        std::function<bool()> Monitorando;
        // The monitored directory as configured.
        std::function<QString()> Diretorio;
        // Runs one monitoring cycle (the same call the timer makes).
        std::function<void()> Ciclo;
    };

    // `vigia` is the cycle's check that a file is finished: an arrival's cycle pauses less
    // between its two looks than the timer's.
    TCicloPorChegada(TLigacoes ligacoes, TVigiaArquivos& vigia);

    // Watches the ONLINE/ folder of the monitored directory; call it when monitoring is switched
    // on and after every cycle, so a folder made or changed meanwhile is picked up.
    void Acompanhar();
    // Work ended (the guard told so): an arrival it held back runs now.
    void TrabalhoTerminou();

    bool Ativa() const { return FVigia.Ativa(); }
    bool Recusada() const { return FVigia.Recusada(); }

private:
    void Chegou();
    void Pedir();
    void Rodar();
    bool ArquivosEmOnline() const;

    TLigacoes FLigacoes;
    TVigiaArquivos& FVigiaArquivos;
    TVigiaOnline FVigia;
    QTimer FSeguimento;
    int FSeguimentos;
    bool FPendente = false;
};

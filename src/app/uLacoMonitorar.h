#pragma once

#include "app/uVigiaOnline.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

class TNucleoTeskVado;

// The headless program's run: the monitoring cycle at every interval, at once when a file
// arrives in ONLINE/, until SIGINT or SIGTERM. Under systemd it also says when it is ready and
// keeps the watchdog fed from the cycle, so a cycle that hangs (a network mount that stopped
// answering) gets the process restarted; a long batch pets it between files and is never taken
// for a hang.
class TLacoMonitorar
{
public:
    // A file first seen in a cycle an arrival started must stay unchanged this long to count as
    // finished; the timer's cycle keeps its own, longer pause. A file that changed meanwhile is
    // looked at again shortly after (SeguimentoMs), up to MaximoSeguimentos times, instead of
    // waiting for the timer.
    static constexpr int PausaChegadaMs = 100;
    static constexpr int PausaIntervaloMs = 300;
    static constexpr int SeguimentoMs = 150;
    static constexpr int MaximoSeguimentos = 20;

    // `diretorio` is the monitored directory as configured.
    TLacoMonitorar(TNucleoTeskVado& nucleo, const QString& diretorio);

    // Exit status of `monitorar`: 0 stopped by request (or one good cycle), 1 monitoring went off
    // or the single cycle failed.
    int Executar(bool umaVez);

private:
    enum class TMotivo { Intervalo, Chegada, Seguimento, Parada };

    void Ciclo(TMotivo motivo);
    TMotivo Esperar();
    bool ArquivosEmOnline() const;

    TNucleoTeskVado& FNucleo;
    QString FDiretorio;
    TVigiaOnline FVigia;
    bool FChegou = false;
    // Set while a wait runs: an arrival ends it.
    std::function<void()> FAcordar;
    int FSeguimentos = MaximoSeguimentos;
    int FPausaMs = PausaIntervaloMs;
};

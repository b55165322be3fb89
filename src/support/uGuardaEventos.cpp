/*
 * Counters behind the one shared guard: TEmCurso raises total and per-kind work while it lives,
 * TLugar the event-place count, and AoMudar fires only when the total crosses zero.
 */
#include "support/uGuardaEventos.h"

TGuardaEventos& GuardaEventos()
{
    static TGuardaEventos guarda;
    return guarda;
}

TGuardaEventos::TEmCurso::TEmCurso(TTrabalho trabalho) : FTrabalho(trabalho)
{
    TGuardaEventos& g = GuardaEventos();
    ++g.FPorTipo[int(trabalho)];
    // The post-increment tests the old count, so only the outermost work of a nesting calls
    // AoMudar(true).
    if (g.FTrabalhos++ == 0 && g.AoMudar)
        g.AoMudar(true);
}

TGuardaEventos::TEmCurso::~TEmCurso()
{
    TGuardaEventos& g = GuardaEventos();
    --g.FPorTipo[int(FTrabalho)];
    if (--g.FTrabalhos == 0 && g.AoMudar)
        g.AoMudar(false);
}

TGuardaEventos::TLugar::TLugar()
{
    ++GuardaEventos().FLugares;
}

TGuardaEventos::TLugar::~TLugar()
{
    --GuardaEventos().FLugares;
}

void TGuardaEventos::Reinicia()
{
    FTrabalhos = 0;
    for (int& n : FPorTipo)
        n = 0;
    FLugares = 0;
    FFim = false;
    AoMudar = nullptr;
}

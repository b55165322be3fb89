#pragma once

#include "support/uErros.h"

#include <functional>

// The program's one rule for trying database work again. A statement gets five attempts, each
// failure logged by its caller; after a lock the next attempt waits a growing pause on top of the
// engine's own bounded wait, so that a lock another workstation holds a few seconds does not fail
// the work. A transaction is begun the same way, and is run again whole when the engine gave it
// up for another one (a lock it could not get, a serialization failure, a deadlock).
namespace Tentativas {

constexpr int Maximo = 5;

// The pause before attempt n: none for the first, then 150, 300, 600 and 1200 ms, spent through
// the UI port so that the window stays alive. False when it was cut short because the program is
// ending: then nothing is tried again.
bool Espera(int tentativa);

// A failure another attempt may overcome: another connection held what this one needed.
bool Repetivel(TTipoFalhaBanco tipo);
// The server gave the whole transaction up so that a concurrent one could stand (a
// serialization failure, a deadlock): running the transaction again from its start will do.
// A lock that outlasted its wait is not one of these: the start of a transaction has already
// waited for it under this policy, and waiting again around that would multiply the wait.
bool RefazTransacao(TTipoFalhaBanco tipo);
// A failure of the moment rather than of the work itself: the database could not be reached,
// written or locked now. An import that fails so keeps its file for the next cycle.
bool Passageira(TTipoFalhaBanco tipo);
// The kind of any failure: an engine error's own, anything else is "other".
TTipoFalhaBanco TipoDe(const std::exception& e);

// Runs `passo` until it returns normally, at most Maximo times. `falhou` hears every failure with
// its attempt number (for the log), the last one included; a failure `repetir` refuses, or the
// last, then goes on to the caller. The pause of Espera comes before an attempt that follows a
// lock or a serialization failure; other failures are tried again at once, since they would only
// fail the same way after any wait. A pause cut short by the program's end gives up at once.
void Repete(const std::function<void()>& passo, const std::function<bool(const std::exception&)>& repetir,
            const std::function<void(int, const std::exception&)>& falhou = {});

}  // namespace Tentativas

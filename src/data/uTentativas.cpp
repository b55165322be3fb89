/*
 * Decides whether failed database work is tried again and how long to wait first. Repete runs a
 * step in a loop and classifies each exception with TipoDe. The caller's predicate decides whether
 * to go on, and a pause through Espera comes only after lock or serialization failures.
 */
#include "data/uTentativas.h"

#include "support/uUIPort.h"

namespace Tentativas {

bool Espera(int tentativa)
{
    // For tentativa 1 to 4 the shift gives 150, 300, 600 and 1200 ms; qMin caps the exponent, so
    // any later attempt also waits 1200.
    return tentativa <= 0 || UI().Aguardar(150 << (qMin(tentativa, 4) - 1));
}

bool Repetivel(TTipoFalhaBanco tipo)
{
    return tipo == TTipoFalhaBanco::Trava || tipo == TTipoFalhaBanco::Serializacao;
}

bool RefazTransacao(TTipoFalhaBanco tipo) { return tipo == TTipoFalhaBanco::Serializacao; }

bool Passageira(TTipoFalhaBanco tipo)
{
    switch (tipo) {
    case TTipoFalhaBanco::Trava:
    case TTipoFalhaBanco::Serializacao:
    case TTipoFalhaBanco::Conexao:
    case TTipoFalhaBanco::Armazenamento:
        return true;
    case TTipoFalhaBanco::Outra:
    case TTipoFalhaBanco::Restricao:
        break;
    }
    return false;
}

TTipoFalhaBanco TipoDe(const std::exception& e)
{
    const auto* banco = dynamic_cast<const EDatabaseError*>(&e);
    return banco ? banco->Tipo() : TTipoFalhaBanco::Outra;
}

void Repete(const std::function<void()>& passo, const std::function<bool(const std::exception&)>& repetir,
            const std::function<void(int, const std::exception&)>& falhou)
{
    for (int n = 0;; ++n) {
        try {
            passo();
            return;
        } catch (const std::exception& e) {
            if (falhou)
                falhou(n, e);
            // n counts from zero, so the fifth failure (n = 4) is rethrown without asking repetir.
            if (n + 1 >= Maximo || !repetir(e))
                throw;
            // Espera(n + 1) is the pause before the next attempt: after the first failure (n = 0)
            // it waits 150 ms.
            if (Repetivel(TipoDe(e)) && !Espera(n + 1))
                throw;
        }
    }
}

}  // namespace Tentativas

/*
 * Gives the controller base its DAO lifetime and manages the shared controller slots. The create,
 * release and slot switches are all generated from TV_CONTROLADORES_COMPARTILHADOS, so each step
 * number names the same slot in all of them. CriaTodos fills the slots in step order, Completo
 * answers whether none is empty, and Libera empties every slot and VEN_ECF_C.
 */
#include "data/uController.h"

#include "support/uErros.h"

TBaseController::~TBaseController()
{
    BeforeDestruction();
}

void TBaseController::AfterConstruction()
{
    if (FDao && FDao->cdsTabela)
        FDao->RecriaDataSet();
}

void TBaseController::BeforeDestruction()
{
    // The DAO is moved out first, so FDao is already null while the object is being destroyed.
    std::unique_ptr<TDaoBDE> dao = std::move(FDao);
    FDao.reset();
    dao.reset();
}

void TControladoresCompartilhados::CriaPasso(int passo)
{
    switch (passo) {
#define TV_CRIA(n, completo)                                             \
    case n:                                                              \
        if (!completo)                                                   \
            completo = std::make_unique<T##completo##Controller>();      \
        return;
        TV_CONTROLADORES_COMPARTILHADOS(TV_CRIA)
#undef TV_CRIA
    default:
        // Only steps 0 to 13 have a case in the generated switch.
        throw EListError(QStringLiteral("Controlador compartilhado %1 inexistente").arg(passo));
    }
}

void TControladoresCompartilhados::CriaTodos(const std::function<void(int)>& depoisDoPasso)
{
    for (int passo = 0; passo < Quantidade; ++passo) {
        // An exception from a step stops the loop: later slots stay empty and the callback does
        // not run for that step.
        CriaPasso(passo);
        if (depoisDoPasso)
            depoisDoPasso(passo);
    }
}

void TControladoresCompartilhados::Libera()
{
#define TV_LIBERA(n, completo) completo.reset();
    TV_CONTROLADORES_COMPARTILHADOS(TV_LIBERA)
#undef TV_LIBERA
    VEN_ECF_C.reset();
}

TBaseController* TControladoresCompartilhados::Slot(int passo) const
{
    switch (passo) {
#define TV_SLOT(n, completo) \
    case n:                  \
        return completo.get();
        TV_CONTROLADORES_COMPARTILHADOS(TV_SLOT)
#undef TV_SLOT
    default:
        return nullptr;
    }
}

bool TControladoresCompartilhados::Completo() const
{
    for (int passo = 0; passo < Quantidade; ++passo)
        if (!Slot(passo))
            return false;
    return true;
}

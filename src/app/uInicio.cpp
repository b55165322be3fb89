/*
 * Registers classes before building the TDM_BDE and removes them if it throws; destruction frees
 * FDM before removing them.
 */
#include "app/uInicio.h"

#include "model/UModel.h"
#include "data/uDM_BDE.h"

TInicioPrograma::TInicioPrograma(const QStringList& argumentos)
{
    RegistrarClasses();
    try {
        FDM = std::make_unique<TDM_BDE>(argumentos);
    } catch (...) {
        RemoverClasses();
        throw;
    }
}

TInicioPrograma::~TInicioPrograma()
{
    FDM.reset();
    RemoverClasses();
}

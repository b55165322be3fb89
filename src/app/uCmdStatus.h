#pragma once

#include "app/uCmdMonitorar.h"

// `status [--json]`: what the integrator of this data drive and INI is doing, read without
// importing anything. Exit status: 0 healthy, 1 something needs attention, 2 usage.
int ComandoStatus(const QStringList& argumentos, const TOpcoesGerais& opcoes);
extern const char* const AjudaStatus;

#pragma once

#include "app/uCmdMonitorar.h"

#include <QStringList>

// `importados [--dia DD/MM/AAAA]`: the coupon files the journal holds as imported on that day
// (today when not given), newest first, with their coupons, documents, total and workstation.
// The log of the start-up goes to standard error, the list to standard output.
// Exit status: 0 listed (also when empty), 1 start-up refused, 2 usage.
int ComandoImportados(const QStringList& argumentos, const TOpcoesGerais& opcoes);
extern const char* const AjudaImportados;

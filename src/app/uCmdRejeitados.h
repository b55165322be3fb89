#pragma once

#include "app/uCmdMonitorar.h"

#include <QStringList>

// `rejeitados [--reprocessar NOME | --todos]`: the coupon files in ONLINE/REJEITADOS of the
// monitored directory of the INI, with the date and reason of each; with --reprocessar or --todos
// they go back to ONLINE/ for the next cycle, as a day-closing import sends them back. Needs no
// database: only the INI's folder.
// Exit status: 0 done, 1 a file not there or that could not go back (nothing else of it moved),
// 2 usage.
int ComandoRejeitados(const QStringList& argumentos, const TOpcoesGerais& opcoes);
extern const char* const AjudaRejeitados;

#pragma once

#include "app/uCmdMonitorar.h"

#include <QStringList>

// `conferencia --inicio DD/MM/AAAA --fim DD/MM/AAAA [--csv]`: the day's reconciliation
// (uConferencia.h) of every printer and day of the period with a day-closing record, as a table or
// as CSV on standard output; the start-up's log goes to standard error.
// Exit status: 0 every day agrees (or none in the period), 1 some day differs, 2 usage, 3 the
// reconciliation could not run (start-up refused, database error), so that a cron job or a
// monitoring system can tell a difference from a failure.
int ComandoConferencia(const QStringList& argumentos, const TOpcoesGerais& opcoes);
extern const char* const AjudaConferencia;

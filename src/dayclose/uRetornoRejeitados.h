#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class TRetorno;

// Coupon files refused only because their day had no day-closing record wait in
// ONLINE/REJEITADOS; once a day-closing import has written that record, nothing holds them back,
// so they go back to ONLINE/ by themselves and the next cycle imports them. Files rejected for any
// other cause stay until the user acts (uRejeitados.h).
namespace RetornoRejeitados {

// The printers and days a converted answer wrote (its reductions from `inicio` on).
QList<QPair<int, QDate>> DiasGravados(const TRetorno& retorno, const QDate& inicio);

// Moves back every file rejected only for one of those days' missing day-closing, with an
// attention line naming each; a file that cannot go back gets an error line and stays. Returns how
// many went back. `diretorio` is the monitored directory, ending with a separator.
int AposReducao(const QString& diretorio, const QList<QPair<int, QDate>>& dias);

}  // namespace RetornoRejeitados

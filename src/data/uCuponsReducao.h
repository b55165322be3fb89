#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The coupon numbers (COO) Ruxo reported for a printer's day in a day-closing answer. The numbers
// of a reduction's range that are not among them are the printer's other documents (readings,
// receipts), which no sales document stands for; without a kept list nobody can tell the two apart.
namespace CuponsReducao {

// Runs of consecutive numbers, ascending: {{101, 103}, {105, 105}}.
using TFaixas = QList<QPair<int, int>>;

// The numbers as ascending runs, repeats dropped.
TFaixas Faixas(QList<int> numeros);

// The table on the program's session, created when missing (a data drive made by an older version).
void Garantir();

// Replaces the list of the company's printer and day, inside the caller's transaction.
void Grava(const QString& empresa, int ecf, const QDate& dia, const QList<int>& numeros);

// The kept list; none when no day-closing answer brought the day's coupons.
std::optional<TFaixas> Le(const QString& empresa, int ecf, const QDate& dia);

}  // namespace CuponsReducao

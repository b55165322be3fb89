#pragma once

#include "support/Currency.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// The accountant's first question about a day: does the ERP hold the sales the fiscal printer
// closed? For each printer and day with a day-closing record (VEN_ECF_C) in a period, the
// reduction's own figures beside the ERP's sales documents of that printer's series and day:
//
// - coupons: the numbers of the reduction's COO range (less the reduction's own COO, should it
//   fall inside) against the documents; the numbers without a document are listed as ranges. Such
//   a number may also be a non-fiscal document of the printer (a report, a receipt), which no
//   document stands for. When the day-closing answer brought the day's coupons, the two are told
//   apart: a coupon without a document is a difference, another document is not. Without that
//   list every number without a document counts, and the row says it may be such a document.
// - gross sales: the grand total's growth (final − initial) against the documents' products total,
//   cancelled documents included, as the grand total counts them;
// - cancellations: the reduction's cancelled total against the products total of the cancelled
//   documents;
// - discounts: the reduction's discounts against the discounts of the documents not cancelled.
//
// A range that is empty or runs backwards (the counter turned over, or a damaged record) cannot be
// walked: the row says so and compares the totals only. Every figure is read through the data
// access objects and added in Currency.
struct TConferenciaDia
{
    int ECF = 0;
    QDate Dia;
    QString Serie;

    bool FaixaValida = false;
    int CooInicial = 0;
    int CooFinal = 0;
    int CooReducao = 0;
    // Whether Ruxo's own list of the day's coupons was kept by a day-closing import.
    bool ListaCupons = false;
    int CuponsZ = 0;       // numbers of the range; with the list, those that are coupons
    int Documentos = 0;    // documents of the series and day
    // Numbers without a document: with the list, the coupons among them only.
    QList<QPair<int, int>> Faltantes;
    int QtdFaltantes = 0;
    // With the list: the numbers that are neither a coupon nor a document's, the printer's other
    // documents. Never a difference.
    QList<QPair<int, int>> OutrosDocumentos;
    int QtdOutros = 0;

    Currency BrutoZ, BrutoERP;
    Currency CanceladosZ, CanceladosERP;
    Currency DescontosZ, DescontosERP;

    Currency DiferencaBruto() const { return BrutoZ - BrutoERP; }
    Currency DiferencaCancelados() const { return CanceladosZ - CanceladosERP; }
    Currency DiferencaDescontos() const { return DescontosZ - DescontosERP; }
    bool Difere() const;
    // What the row has to say besides its figures (empty range, numbers without document, the
    // printer's other documents).
    QString Observacao() const;
};

namespace Conferencia {

// The company's printers and days from `inicio` to `fim` (both included), by day and printer.
QList<TConferenciaDia> Periodo(const QString& empresa, const QDate& inicio, const QDate& fim);

// "1234-1236, 1240"
QString Faixas(const QList<QPair<int, int>>& faixas);

}  // namespace Conferencia

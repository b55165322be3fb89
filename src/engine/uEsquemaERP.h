#pragma once

#include "support/TDateTime.h"
#include "engine/uSessao.h"
#include "model/uTipos.h"

#include <QList>
#include <QStringList>

// The ERP tables this program reads and writes, as our engine stores them. Column names and
// types come from the model's descriptors; only what a descriptor cannot tell (text sizes that
// matter, keys, the indexes of every look-up) is written here.

// The tables with known columns, in catalogue order.
QList<TTabelas> TabelasDoEsquema();
// How statements name a table of the ERP: its alias and bare name, ":N_VENDAS:NOTAC", quoted.
QString ReferenciaTabela(TTabelas tabela);


// CREATE TABLE and CREATE INDEX texts of one table, in the local-SQL shape the engine reads.
// Both are "IF NOT EXISTS": running them again leaves the table and its rows as they are.
QStringList DDLTabela(TTabelas tabela);

// The integrator's own journal of imported coupon files (name and content hash), written in the
// transaction of each import so that a restart knows which claimed files were committed.
QStringList DDLDiarioImportacao();
// Creates the journal table when the drive does not have it yet.
void GarantirDiarioImportacao(TSessao& sessao);

// The coupon numbers (COO) Ruxo reported for a printer's day in a day-closing answer, so that the
// reconciliation can tell the day's coupons from the printer's other documents: one row per
// company, printer and day, the numbers as runs ("101-103,105"), so that a day costs one insert
// however far the server is, and a day whose range held no coupon at all is still known as such.
QStringList DDLCuponsReducao();
void GarantirCuponsReducao(TSessao& sessao);

// Creates the folders, the databases and every table of the schema on the session's aliases,
// the import journal and the day-closing coupon lists included.
void CriarEsquemaERP(TSessao& sessao);

// A small coherent company for the demo and the end-to-end tests: company 0001 with its coupon
// parameters, destination, carrier, user, ECF 01, items with barcodes and their stock rows for
// the month of `hoje`, payment operations, forms, conditions, cards, a price table and the
// day-closing row of `hoje`. Rows already there (by key) are left alone.
void CriarDemoERP(TSessao& sessao, TDateTime hoje);

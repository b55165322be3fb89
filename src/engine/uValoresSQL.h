#pragma once

#include "support/TDateTime.h"
#include "engine/uTiposCampo.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// The stored forms of dates and times: ISO text, so that the files read the same with any SQLite
// tool and compare in calendar order as plain text.
QByteArray TextoData(TDateTime valor);      // "YYYY-MM-DD"
QByteArray TextoHora(TDateTime valor);      // "hh:mm:ss"
QByteArray TextoDataHora(TDateTime valor);  // "YYYY-MM-DD hh:mm:ss"

// Reads "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss[.zzz]" (or with "T"), or "hh:mm:ss"; 0 for anything else.
TDateTime LerDataHora(QStringView texto);

// A stored value (null, qint64, double, QString, QByteArray) in the form its field's type reads:
// QString, int, double, TDateTime, bool or QByteArray; null stays a null QVariant.
QVariant ConverteValor(const QVariant& bruto, TFieldType tipo);

// A stored value read as its field's type says, the way the query's AsString, AsInteger, AsFloat
// and AsDateTime read it: a null gives the empty text, 0 or no date. EConvertError for a text that
// is no number.
QString TextoDoValor(const QVariant& bruto, TFieldType tipo);
int InteiroDoValor(const QVariant& bruto);
double RealDoValor(const QVariant& bruto);
TDateTime DataDoValor(const QVariant& bruto, TFieldType tipo);

/*
 * Converts between the values SQLite stores and the forms the field types read. Dates and times go
 * out as fixed-width ISO text built digit by digit, and come back through LerDataHora, which
 * accepts the same forms. ConverteValor is where a raw stored value becomes its field's form. The
 * text and date readers call it, and the number readers keep its rule for null, so a null reads as
 * empty text, 0 or a default TDateTime.
 */
#include "engine/uValoresSQL.h"

#include "support/uErros.h"

#include <cstdio>

namespace {

// Reads `qtd` decimal digits starting at `de`, so "0930" with 0 and 2 gives 9. Past the end or at
// a non-digit it clears ok and gives 0. It never sets ok back to true, so several calls can share
// one flag that is checked once.
int Digitos(QStringView t, int de, int qtd, bool& ok)
{
    int v = 0;
    for (int i = de; i < de + qtd; ++i) {
        if (i >= t.size() || !t[i].isDigit()) {
            ok = false;
            return 0;
        }
        v = v * 10 + t[i].digitValue();
    }
    return v;
}

// Callers pass only 0 to 99 here: an hour, minute, second, month, day or half of a year.
void Poe2(char* d, int v)
{
    d[0] = char('0' + v / 10);
    d[1] = char('0' + v % 10);
}

}  // namespace

QByteArray TextoData(TDateTime valor)
{
    // Every date column of every row written comes through here: the digits are put by hand,
    // snprintf only for a year that does not take four of them.
    const QDate d = valor.ToDate();
    const int ano = d.year();
    // A year outside 0 to 9999 cannot be built from two pairs of digits, so snprintf prints it
    // whole. A negative year gets its minus sign, and the text can then be longer than ten
    // characters.
    if (ano < 0 || ano > 9999) {
        char b[24];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", ano, d.month(), d.day());
        return QByteArray(b);
    }
    QByteArray t(10, Qt::Uninitialized);
    char* p = t.data();
    // The year goes in as two pairs: 987 gives "09" then "87", so "0987".
    Poe2(p, ano / 100);
    Poe2(p + 2, ano % 100);
    p[4] = '-';
    Poe2(p + 5, d.month());
    p[7] = '-';
    Poe2(p + 8, d.day());
    return t;
}

QByteArray TextoHora(TDateTime valor)
{
    const QTime h = valor.ToTime();
    QByteArray t(8, Qt::Uninitialized);
    char* p = t.data();
    Poe2(p, h.hour());
    p[2] = ':';
    Poe2(p + 3, h.minute());
    p[5] = ':';
    Poe2(p + 6, h.second());
    return t;
}

QByteArray TextoDataHora(TDateTime valor)
{
    return TextoData(valor) + ' ' + TextoHora(valor);
}

TDateTime LerDataHora(QStringView t)
{
    bool ok = true;
    // A colon in third place marks time-only text, and this is checked before any date. "12:30:00"
    // gives (43200 + 1800) / 86400, about 0.5208, a fraction of a day with no date part.
    if (t.size() >= 8 && t[2] == u':') {
        int h = Digitos(t, 0, 2, ok), m = Digitos(t, 3, 2, ok), s = Digitos(t, 6, 2, ok);
        if (!ok || h > 23 || m > 59 || s > 59)
            return {};
        return TDateTime((h * 3600 + m * 60 + s) / 86400.0);
    }
    if (t.size() < 10 || t[4] != u'-' || t[7] != u'-')
        return {};
    // Month and day are not range-checked here; Encode gets them as read.
    int a = Digitos(t, 0, 4, ok), me = Digitos(t, 5, 2, ok), d = Digitos(t, 8, 2, ok);
    if (!ok)
        return {};
    int h = 0, mi = 0, s = 0, ms = 0;
    // The time is optional: text shorter than 19 characters, or with another character at position
    // 10, reads as midnight. Milliseconds are read only when three characters follow the dot; a
    // shorter fraction is ignored.
    if (t.size() >= 19 && (t[10] == u' ' || t[10] == u'T')) {
        h = Digitos(t, 11, 2, ok);
        mi = Digitos(t, 14, 2, ok);
        s = Digitos(t, 17, 2, ok);
        if (t.size() >= 23 && t[19] == u'.')
            ms = Digitos(t, 20, 3, ok);
        if (!ok)
            return {};
    }
    return TDateTime::Encode(a, me, d, h, mi, s, ms);
}

QVariant ConverteValor(const QVariant& bruto, TFieldType tipo)
{
    if (bruto.isNull())
        return {};
    const int id = bruto.typeId();
    switch (tipo) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return bruto.toString();
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return bruto.toInt();
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return bruto.toDouble();
    case TFieldType::ftBoolean:
        // Text is trimmed and upper-cased first, so " true " and "s" read true, while "0", "F" and
        // any other text read false.
        if (id == QMetaType::QString) {
            QString s = bruto.toString().trimmed().toUpper();
            return s == u"T" || s == u"TRUE" || s == u"S" || s == u"1";
        }
        return bruto.toDouble() != 0;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        // Text goes through LerDataHora, and any other stored kind is taken as the day-count
        // number TDateTime holds. ftDate then drops the time of day.
        TDateTime v = id == QMetaType::QString ? LerDataHora(bruto.toString())
                                               : TDateTime(bruto.toDouble());
        if (tipo == TFieldType::ftDate)
            v = v.DatePart();
        return QVariant::fromValue(v);
    }
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
        return bruto.toByteArray();
    case TFieldType::ftUnknown:
        break;
    }
    return bruto;
}

QString TextoDoValor(const QVariant& bruto, TFieldType tipo)
{
    if (bruto.isNull())
        return {};
    switch (tipo) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        // Converting first makes stored text and stored numbers print alike.
        return ConverteValor(bruto, tipo).value<TDateTime>().ToString();
    default:
        return bruto.toString();
    }
}

int InteiroDoValor(const QVariant& bruto)
{
    if (bruto.isNull())
        return 0;
    bool ok = false;
    int v = bruto.toInt(&ok);
    if (!ok) {
        const double d = bruto.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(bruto.toString()));
        v = int(d);
    }
    return v;
}

double RealDoValor(const QVariant& bruto)
{
    if (bruto.isNull())
        return 0;
    bool ok = false;
    const double d = bruto.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(bruto.toString()));
    return d;
}

TDateTime DataDoValor(const QVariant& bruto, TFieldType tipo)
{
    if (bruto.isNull())
        return {};
    // Any other field type is read as a date-time, so stored text still goes through LerDataHora
    // instead of reaching value<TDateTime> as a QString.
    if (tipo != TFieldType::ftDate && tipo != TFieldType::ftTime)
        tipo = TFieldType::ftDateTime;
    return ConverteValor(bruto, tipo).value<TDateTime>();
}

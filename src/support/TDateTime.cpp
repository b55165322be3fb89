/*
 * Converts between the ERP's day-count doubles and Qt's QDate, QTime and QDateTime. The whole part
 * counts days from 1899-12-30 and the fraction holds the time of day, with 0 standing for no date.
 * Each conversion from Qt turns an invalid input into 0. Converting 0 back gives an invalid Qt
 * value, except in ToTime and HoraMinuto, which give midnight. Now and Date read a replaceable
 * clock kept in a function-local static, so tests can fix the current moment.
 */
#include "support/TDateTime.h"

#include <cmath>

namespace {

const QDate Epoca(1899, 12, 30);
constexpr qint64 MsPorDia = 24LL * 60 * 60 * 1000;

TDateTime::Relogio& RelogioAtual()
{
    // Built on first use, so the clock exists even when Now runs during another file's static
    // initialisation.
    static TDateTime::Relogio relogio;
    return relogio;
}

}  // namespace

TDateTime TDateTime::FromDate(const QDate& data)
{
    if (!data.isValid())
        return TDateTime();
    // daysTo counts whole days from the epoch: 1899-12-31 gives 1.0 and 1899-12-29 gives -1.0.
    return TDateTime(double(Epoca.daysTo(data)));
}

TDateTime TDateTime::FromTime(const QTime& hora)
{
    if (!hora.isValid())
        return TDateTime();
    // Noon gives 43 200 000 / 86 400 000 = 0.5.
    return TDateTime(double(hora.msecsSinceStartOfDay()) / MsPorDia);
}

TDateTime TDateTime::FromDateTime(const QDateTime& dataHora)
{
    if (!dataHora.isValid())
        return TDateTime();
    double dias = FromDate(dataHora.date()).FValor;
    double fracao = FromTime(dataHora.time()).FValor;
    // Before the epoch the fraction still counts forward from midnight, as the ERP stores it.
    return TDateTime(dias >= 0 ? dias + fracao : dias - fracao);
}

TDateTime TDateTime::Encode(int ano, int mes, int dia, int hora, int minuto, int segundo, int ms)
{
    QDate d(ano, mes, dia);
    QTime t(hora, minuto, segundo, ms);
    // QTime rejects 24:00 and any other out-of-range part, so such input also yields the empty 0.
    if (!d.isValid() || !t.isValid())
        return TDateTime();
    return FromDateTime(QDateTime(d, t));
}

QDate TDateTime::ToDate() const
{
    if (IsEmpty())
        return QDate();
    // Truncation toward zero matches FromDateTime's signed form, where -1.25 is day -1 and not day
    // -2.
    return Epoca.addDays(qint64(std::trunc(FValor)));
}

QTime TDateTime::ToTime() const
{
    // For -1.25 the fraction is |-1.25 - (-1)| = 0.25, so 06:00. A fraction that rounds to 86 400
    // 000 ms is held at 23:59:59.999, because QTime has no 24:00 and this method has no date to
    // roll over.
    double fracao = std::fabs(FValor - std::trunc(FValor));
    qint64 ms = qint64(std::llround(fracao * MsPorDia));
    if (ms >= MsPorDia)
        ms = MsPorDia - 1;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime TDateTime::ToDateTime() const
{
    if (IsEmpty())
        return QDateTime();
    double fracao = std::fabs(FValor - std::trunc(FValor));
    qint64 ms = qint64(std::llround(fracao * MsPorDia));
    QDate d = Epoca.addDays(qint64(std::trunc(FValor)));
    // A fraction that rounds to a whole day belongs to the next midnight.
    if (ms >= MsPorDia) {
        d = d.addDays(1);
        ms = 0;
    }
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime TDateTime::DatePart() const { return TDateTime(std::trunc(FValor)); }

// Absolute like ToTime, so -1.25 gives 0.25 and not -0.25.
TDateTime TDateTime::TimePart() const { return TDateTime(std::fabs(FValor - std::trunc(FValor))); }

QString TDateTime::HoraMinuto() const
{
    // Written by hand: QTime::toString goes through the locale's general formatter, a noticeable
    // cost for two numbers written on every document of an import.
    const QTime t = ToTime();
    // Each field becomes two digits by /10 and %10, so 9:05 gives "09:05".
    const char16_t texto[5] = {char16_t(u'0' + t.hour() / 10), char16_t(u'0' + t.hour() % 10), u':',
                               char16_t(u'0' + t.minute() / 10), char16_t(u'0' + t.minute() % 10)};
    return QString(reinterpret_cast<const QChar*>(texto), 5);
}

QString TDateTime::ToString() const
{
    if (IsEmpty())
        return QString();
    QDateTime dt = ToDateTime();
    // A value that lands exactly on midnight, including one rolled over by ToDateTime, prints as
    // the date alone.
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

TDateTime TDateTime::Now()
{
    const auto& relogio = RelogioAtual();
    // An empty test clock tests false, so the system clock is used.
    return FromDateTime(relogio ? relogio() : QDateTime::currentDateTime());
}

TDateTime TDateTime::Date() { return Now().DatePart(); }

void TDateTime::RelogioDeTeste(Relogio relogio) { RelogioAtual() = std::move(relogio); }

// Registers the type under the name "TDateTime" during static initialisation, before any code can
// ask the metatype system for it by that name.
static const int RegistroTDateTime = qRegisterMetaType<TDateTime>("TDateTime");

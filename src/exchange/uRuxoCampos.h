#pragma once

#include "support/Currency.h"
#include "support/TDateTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The field encodings of Ruxo's fixed-width lines. Everything here is locale-independent: the
// shops' machines format with a decimal comma that the file format then throws away, so we write
// the digits of the value in hundredths or thousandths directly and never ask the host's locale.
namespace Ruxo {

// The characters of a field at 1-based `posicao`, as many of `largura` as the line holds.
QStringView Recorta(QStringView linha, int posicao, int largura);
// The same in a line still in the file's Windows-1252 bytes, one byte per character.
QByteArrayView Recorta(QByteArrayView linha, int posicao, int largura);

// Readers: what does not convert gives 0, the empty date or midnight, never an error, because a
// single odd field must not cost the whole coupon file. Each reads decoded text or the file's own
// Windows-1252 bytes with the same result: the coupon reader takes its fields straight from the
// bytes, so only the texts it keeps are ever decoded.
int LerN(QStringView campo);
int LerN(QByteArrayView campo);
QString LerX(QStringView campo);
QString LerX(QByteArrayView campo);
Currency LerV(QStringView campo);  // hundredths
Currency LerV(QByteArrayView campo);
Currency LerQ(QStringView campo);  // thousandths
Currency LerQ(QByteArrayView campo);
TDateTime LerD8(QStringView campo);
TDateTime LerD8(QByteArrayView campo);
TDateTime LerH6(QStringView campo);
TDateTime LerH6(QByteArrayView campo);

// Writers: the result always has exactly `largura` characters.
QString GravarN(const QString& digitos, int largura);
QString GravarN(qint64 valor, int largura);
QString GravarX(const QString& texto, int largura);
QString GravarV(Currency valor, int largura);
QString GravarQ(Currency valor, int largura);
QString GravarD8(TDateTime data);
QString GravarH6(TDateTime hora);

// The same writers appending to a line being built, as text or as the Windows-1252 bytes of a
// file, so a line is written without a text per field. A text field with a character outside
// ASCII returns false on bytes, with nothing appended: such a line goes through the text writer
// and the code page as a whole (see GravarLinha).
template <class Saida> void PoeN(Saida& linha, qint64 valor, int largura);
template <class Saida> bool PoeX(Saida& linha, QStringView texto, int largura);
template <class Saida> void PoeDigitosX(Saida& linha, QStringView texto, int largura);  // digits only, as X
template <class Saida> void PoeDigitosN(Saida& linha, QStringView texto, int largura);  // digits only, as N
template <class Saida> void PoeV(Saida& linha, Currency valor, int largura);
template <class Saida> void PoeQ(Saida& linha, Currency valor, int largura);
template <class Saida> void PoeD8(Saida& linha, TDateTime data);
template <class Saida> void PoeH6(Saida& linha, TDateTime hora);

}  // namespace Ruxo

// The unit's conversion routines for the date and time texts of Ruxo's lines.
TDateTime ConverteDataRuxo(const QString& texto);  // "ddMMyyyy"; "00000000" gives the empty date
TDateTime ConverteHoraRuxo(const QString& texto);  // "hhmmss"; "000000" gives midnight

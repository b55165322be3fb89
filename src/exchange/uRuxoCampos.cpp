#include "exchange/uRuxoCampos.h"

#include "support/uCp1252.h"

#include <QDate>
#include <QTime>

#include <array>
#include <cstring>
#include <limits>
#include <string_view>

namespace Ruxo {

namespace {

using i128 = __int128;

// A field of decoded text or of the file's Windows-1252 bytes; the readers below are written
// once for both.
using TTexto = std::u16string_view;
using TBytes = std::string_view;

TTexto Visao(QStringView v) { return TTexto(v.utf16(), size_t(v.size())); }
TBytes Visao(QByteArrayView v) { return TBytes(v.data(), size_t(v.size())); }

unsigned Codigo(char16_t c) { return c; }
unsigned Codigo(char c) { return static_cast<unsigned char>(c); }

// What trimming a decoded field takes away. Of the bytes, only those whose Windows-1252 character
// QChar calls a space: 0x85 is "…" there, not the Latin-1 line break, and 0xA0 is the no-break
// space in both.
bool Espaco(char16_t c) { return QChar::isSpace(c); }
bool Espaco(char c)
{
    const unsigned b = Codigo(c);
    return b == u' ' || (b >= 0x09 && b <= 0x0D) || b == 0xA0;
}

template <class Ch>
std::basic_string_view<Ch> Apara(std::basic_string_view<Ch> t)
{
    size_t inicio = 0;
    size_t fim = t.size();
    while (inicio < fim && Espaco(t[inicio]))
        ++inicio;
    while (fim > inicio && Espaco(t[fim - 1]))
        --fim;
    return t.substr(inicio, fim - inicio);
}

// `n` characters from `pos`, as many as there are; none when `pos` is past the end.
template <class Ch>
std::basic_string_view<Ch> Parte(std::basic_string_view<Ch> t, size_t pos, size_t n)
{
    return pos >= t.size() ? std::basic_string_view<Ch>() : t.substr(pos, n);
}

template <class Ch>
bool Igual(std::basic_string_view<Ch> t, const char* ascii)
{
    const size_t n = std::char_traits<char>::length(ascii);
    if (t.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (Codigo(t[i]) != static_cast<unsigned char>(ascii[i]))
            return false;
    return true;
}

// Optional sign, digits, at most one "." or "," followed by digits; surrounding blanks allowed.
// `casas` receives the number of digits after the separator, `separador` whether there was one.
template <class Ch>
bool LerDecimal(std::basic_string_view<Ch> texto, i128& mantissa, int& casas, bool& separador)
{
    const std::basic_string_view<Ch> t = Apara(texto);
    size_t i = 0;
    bool negativo = false;
    if (i < t.size() && (Codigo(t[i]) == u'-' || Codigo(t[i]) == u'+')) {
        negativo = Codigo(t[i]) == u'-';
        ++i;
    }
    casas = 0;
    separador = false;
    int digitos = 0;
    mantissa = 0;
    for (; i < t.size(); ++i) {
        const unsigned c = Codigo(t[i]);
        const unsigned d = c - u'0';
        if (d <= 9) {
            if (++digitos > 30)
                return false;
            mantissa = mantissa * 10 + d;
            if (separador)
                ++casas;
        } else if ((c == u'.' || c == u',') && !separador) {
            separador = true;
        } else {
            return false;
        }
    }
    if (digitos == 0)
        return false;
    if (negativo)
        mantissa = -mantissa;
    return true;
}

i128 Potencia10(int n)
{
    i128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Reads a number that the line holds in units of 10^-implicitas and keeps it in four decimals,
// rounding half to even like every other value that lands in Currency.
template <class Ch>
Currency LerImplicito(std::basic_string_view<Ch> campo, int implicitas)
{
    i128 mantissa;
    int casas;
    bool separador;
    if (!LerDecimal(campo, mantissa, casas, separador))
        return Currency();
    const int expoente = 4 - implicitas - casas;
    i128 bruto;
    if (expoente >= 0) {
        bruto = mantissa * Potencia10(expoente);
    } else {
        const i128 divisor = Potencia10(-expoente);
        bruto = mantissa / divisor;
        const i128 resto = mantissa % divisor;
        const i128 dobro = (resto < 0 ? -resto : resto) * 2;
        if (dobro > divisor || (dobro == divisor && (bruto % 2 != 0)))
            bruto += mantissa < 0 ? -1 : 1;
    }
    if (bruto > std::numeric_limits<int64_t>::max() || bruto < std::numeric_limits<int64_t>::min())
        return Currency();
    return Currency::FromRaw(int64_t(bruto));
}

template <class Ch>
int LerInteiro(std::basic_string_view<Ch> campo)
{
    i128 mantissa;
    int casas;
    bool separador;
    if (!LerDecimal(campo, mantissa, casas, separador) || separador)
        return 0;
    if (mantissa > std::numeric_limits<int32_t>::max() || mantissa < std::numeric_limits<int32_t>::min())
        return 0;
    return int(mantissa);
}

template <class Ch>
bool DoisDigitos(std::basic_string_view<Ch> campo, int& valor)
{
    const std::basic_string_view<Ch> t = Apara(campo);
    valor = 0;
    if (t.empty())
        return false;
    for (Ch ch : t) {
        const unsigned d = Codigo(ch) - u'0';
        if (d > 9)
            return false;
        valor = valor * 10 + int(d);
    }
    return true;
}

template <class Ch>
TDateTime LerData(std::basic_string_view<Ch> campo)
{
    if (Igual(campo, "00000000"))
        return TDateTime();
    int dia, mes, ano;
    if (!DoisDigitos(Parte(campo, 0, 2), dia) || !DoisDigitos(Parte(campo, 2, 2), mes)
        || !DoisDigitos(Parte(campo, 4, 4), ano))
        return TDateTime();
    return TDateTime::FromDate(QDate(ano, mes, dia));  // an invalid date gives 0
}

template <class Ch>
TDateTime LerHora(std::basic_string_view<Ch> campo)
{
    if (Igual(campo, "000000"))
        return TDateTime();
    int hora, minuto, segundo;
    if (!DoisDigitos(Parte(campo, 0, 2), hora) || !DoisDigitos(Parte(campo, 2, 2), minuto)
        || !DoisDigitos(Parte(campo, 4, 2), segundo))
        return TDateTime();
    return TDateTime::FromTime(QTime(hora, minuto, segundo));  // an invalid time gives 0
}

// The writer's mask rounds like a formatted number does: half away from zero.
qint64 EmUnidades(Currency valor, int divisor)
{
    const int64_t bruto = valor.Raw();
    int64_t q = bruto / divisor;
    const int64_t r = bruto % divisor;
    if ((r < 0 ? -r : r) * 2 >= divisor)
        q += bruto < 0 ? -1 : 1;
    return q;
}

// What the writers append, the same to a text and to a file's bytes.
void PoeRepetido(QString& linha, char c, qsizetype n) { linha.resize(linha.size() + n, QLatin1Char(c)); }
void PoeRepetido(QByteArray& linha, char c, qsizetype n) { linha.append(n, c); }
void PoeAscii(QString& linha, const char* p, qsizetype n) { linha.append(QLatin1StringView(p, n)); }
void PoeAscii(QByteArray& linha, const char* p, qsizetype n) { linha.append(p, n); }

bool PoeTexto(QString& linha, QStringView texto)
{
    linha.append(texto);
    return true;
}

// ASCII is the same byte in Windows-1252; anything else is left to the code page's own encoder.
bool PoeTexto(QByteArray& linha, QStringView texto)
{
    const qsizetype inicio = linha.size();
    linha.resize(inicio + texto.size());
    char* d = linha.data() + inicio;
    const char16_t* o = texto.utf16();
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (o[i] >= 0x80) {
            linha.truncate(inicio);
            return false;
        }
        d[i] = char(o[i]);
    }
    return true;
}

// No byte in 0x80..0x9F, the only ones where Windows-1252 and Latin-1 differ. Eight bytes at a
// time while none has its high bit set, as in nearly every text of a coupon file.
bool SoLatin1(QByteArrayView bytes)
{
    const char* d = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t oito;
        std::memcpy(&oito, d + i, 8);
        if (oito & 0x8080808080808080u)
            break;
    }
    for (; i < n; ++i) {
        const unsigned b = static_cast<unsigned char>(d[i]);
        if (b >= 0x80 && b < 0xA0)
            return false;
    }
    return true;
}

// The one-character fields (flags, tax codes) of every line would each cost an allocation;
// these are shared instead, as any copy of a text is.
const QString& UmCaractere(char byte)
{
    static const std::array<QString, 256> textos = [] {
        std::array<QString, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            t[size_t(b)] = DecodificaCp1252(QByteArrayView(&c, 1));
        }
        return t;
    }();
    return textos[static_cast<unsigned char>(byte)];
}

// Two digits of `valor` (0..99) at `d`.
void DoisDigitos(char* d, int valor)
{
    d[0] = char('0' + valor / 10);
    d[1] = char('0' + valor % 10);
}

}  // namespace

QStringView Recorta(QStringView linha, int posicao, int largura)
{
    const qsizetype inicio = posicao - 1;
    if (inicio >= linha.size())
        return {};
    return linha.mid(inicio, qMin<qsizetype>(largura, linha.size() - inicio));
}

QByteArrayView Recorta(QByteArrayView linha, int posicao, int largura)
{
    const qsizetype inicio = posicao - 1;
    if (inicio >= linha.size())
        return {};
    return QByteArrayView(linha.data() + inicio, qMin<qsizetype>(largura, linha.size() - inicio));
}

int LerN(QStringView campo) { return LerInteiro(Visao(campo)); }
int LerN(QByteArrayView campo) { return LerInteiro(Visao(campo)); }

QString LerX(QStringView campo)
{
    qsizetype fim = campo.size();
    while (fim > 0 && campo[fim - 1] == u' ')
        --fim;
    return campo.left(fim).toString();
}

// The text reader's result to the letter: a field past the end of the line is a null text, one
// of blanks an empty text.
QString LerX(QByteArrayView campo)
{
    if (campo.isNull())
        return QString();
    // Most text fields are mostly blanks: eight at a time.
    const char* d = campo.data();
    qsizetype fim = campo.size();
    constexpr uint64_t oitoBrancos = 0x2020202020202020u;
    while (fim >= 8) {
        uint64_t oito;
        std::memcpy(&oito, d + fim - 8, 8);
        if (oito != oitoBrancos)
            break;
        fim -= 8;
    }
    while (fim > 0 && d[fim - 1] == ' ')
        --fim;
    if (fim == 0)
        return QStringView(u"", 0).toString();
    if (fim == 1)
        return UmCaractere(d[0]);
    const QByteArrayView texto(d, fim);
    // Windows-1252 is Latin-1 but for 0x80..0x9F, which Ruxo's texts hardly ever hold; without
    // them Qt's own vectorised Latin-1 conversion gives the same characters.
    return SoLatin1(texto) ? QString::fromLatin1(texto) : DecodificaCp1252(texto);
}

Currency LerV(QStringView campo) { return LerImplicito(Visao(campo), 2); }
Currency LerV(QByteArrayView campo) { return LerImplicito(Visao(campo), 2); }
Currency LerQ(QStringView campo) { return LerImplicito(Visao(campo), 3); }
Currency LerQ(QByteArrayView campo) { return LerImplicito(Visao(campo), 3); }
TDateTime LerD8(QStringView campo) { return LerData(Visao(campo)); }
TDateTime LerD8(QByteArrayView campo) { return LerData(Visao(campo)); }
TDateTime LerH6(QStringView campo) { return LerHora(Visao(campo)); }
TDateTime LerH6(QByteArrayView campo) { return LerHora(Visao(campo)); }

template <class Saida>
void PoeN(Saida& linha, qint64 valor, int largura)
{
    // The text of the number, sign first, written from its end.
    char texto[24];
    char* fim = texto + sizeof texto;
    char* d = fim;
    uint64_t resto = valor < 0 ? 0 - uint64_t(valor) : uint64_t(valor);
    do {
        *--d = char('0' + resto % 10);
        resto /= 10;
    } while (resto != 0);
    if (valor < 0)
        *--d = '-';
    const qsizetype n = fim - d;
    if (n >= largura) {
        PoeAscii(linha, d, largura);
        return;
    }
    PoeRepetido(linha, '0', largura - n);
    PoeAscii(linha, d, n);
}

template <class Saida>
bool PoeX(Saida& linha, QStringView texto, int largura)
{
    if (texto.size() >= largura)
        return PoeTexto(linha, texto.left(largura));
    if (!PoeTexto(linha, texto))
        return false;
    PoeRepetido(linha, ' ', largura - texto.size());
    return true;
}

template <class Saida>
void PoeDigitosX(Saida& linha, QStringView texto, int largura)
{
    qsizetype n = 0;
    for (QChar c : texto) {
        if (n == largura)
            break;
        if (c >= u'0' && c <= u'9') {
            const char d = char(c.unicode());
            PoeAscii(linha, &d, 1);
            ++n;
        }
    }
    PoeRepetido(linha, ' ', largura - n);
}

template <class Saida>
void PoeDigitosN(Saida& linha, QStringView texto, int largura)
{
    qsizetype digitos = 0;
    for (QChar c : texto)
        digitos += c >= u'0' && c <= u'9';
    if (digitos < largura)
        PoeRepetido(linha, '0', largura - digitos);
    qsizetype n = 0;
    for (QChar c : texto) {
        if (n == largura)
            break;
        if (c >= u'0' && c <= u'9') {
            const char d = char(c.unicode());
            PoeAscii(linha, &d, 1);
            ++n;
        }
    }
}

template <class Saida>
void PoeV(Saida& linha, Currency valor, int largura)
{
    PoeN(linha, EmUnidades(valor, 100), largura);
}

template <class Saida>
void PoeQ(Saida& linha, Currency valor, int largura)
{
    PoeN(linha, EmUnidades(valor, 10), largura);
}

template <class Saida>
void PoeD8(Saida& linha, TDateTime data)
{
    // The empty date has no form of its own: it is day 0, 30/12/1899, as any date is.
    const QDate d = data.IsEmpty() ? QDate(1899, 12, 30) : data.ToDate();
    int ano, mes, dia;
    d.getDate(&ano, &mes, &dia);
    if (d.isValid() && ano >= 1000 && ano <= 9999) {
        char t[8];
        DoisDigitos(t, dia);
        DoisDigitos(t + 2, mes);
        DoisDigitos(t + 4, ano / 100);
        DoisDigitos(t + 6, ano % 100);
        PoeAscii(linha, t, 8);
        return;
    }
    // Years of other lengths, and no date at all, as the date's own formatting gives them.
    PoeX(linha, d.toString(u"ddMMyyyy"), 8);
}

template <class Saida>
void PoeH6(Saida& linha, TDateTime hora)
{
    const QTime t = hora.ToTime();
    if (!t.isValid()) {
        PoeRepetido(linha, ' ', 6);
        return;
    }
    char texto[6];
    DoisDigitos(texto, t.hour());
    DoisDigitos(texto + 2, t.minute());
    DoisDigitos(texto + 4, t.second());
    PoeAscii(linha, texto, 6);
}

template void PoeN(QString&, qint64, int);
template void PoeN(QByteArray&, qint64, int);
template bool PoeX(QString&, QStringView, int);
template bool PoeX(QByteArray&, QStringView, int);
template void PoeDigitosX(QString&, QStringView, int);
template void PoeDigitosX(QByteArray&, QStringView, int);
template void PoeDigitosN(QString&, QStringView, int);
template void PoeDigitosN(QByteArray&, QStringView, int);
template void PoeV(QString&, Currency, int);
template void PoeV(QByteArray&, Currency, int);
template void PoeQ(QString&, Currency, int);
template void PoeQ(QByteArray&, Currency, int);
template void PoeD8(QString&, TDateTime);
template void PoeD8(QByteArray&, TDateTime);
template void PoeH6(QString&, TDateTime);
template void PoeH6(QByteArray&, TDateTime);

namespace {

template <class F>
QString Texto(int largura, F poe)
{
    QString linha;
    linha.reserve(largura);
    poe(linha);
    return linha;
}

}  // namespace

QString GravarN(const QString& digitos, int largura)
{
    const QString t = digitos.trimmed();
    if (t.size() >= largura)
        return t.left(largura);
    return QString(largura - t.size(), u'0') + t;
}
QString GravarN(qint64 valor, int largura)
{
    return Texto(largura, [&](QString& l) { PoeN(l, valor, largura); });
}
QString GravarX(const QString& texto, int largura)
{
    return Texto(largura, [&](QString& l) { PoeX(l, texto, largura); });
}
QString GravarV(Currency valor, int largura)
{
    return Texto(largura, [&](QString& l) { PoeV(l, valor, largura); });
}
QString GravarQ(Currency valor, int largura)
{
    return Texto(largura, [&](QString& l) { PoeQ(l, valor, largura); });
}
QString GravarD8(TDateTime data)
{
    return Texto(8, [&](QString& l) { PoeD8(l, data); });
}
QString GravarH6(TDateTime hora)
{
    return Texto(6, [&](QString& l) { PoeH6(l, hora); });
}

}  // namespace Ruxo

TDateTime ConverteDataRuxo(const QString& texto) { return Ruxo::LerD8(texto); }
TDateTime ConverteHoraRuxo(const QString& texto) { return Ruxo::LerH6(texto); }

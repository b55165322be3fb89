/*
 * Tests Ruxo's fixed-width field codecs. Covers the writers for each encoding (Q and V with
 * implied decimals, N, X, D8, H6) and the readers that turn field text back into Currency,
 * integers, text, dates and times. Unreadable or overflowing fields read as the empty value
 * instead of raising. It checks that every record layout tiles its line without gaps and that a
 * short line fills only the fields it reaches. It also checks that reading a line from raw
 * Windows-1252 bytes gives the same record as reading the decoded text, and that the record
 * collection rejects indexes out of range.
 */
#include "support/uCp1252.h"
#include "exchange/uRuxo.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <limits>

using namespace Ruxo;

namespace {

// The parse result is dereferenced unchecked, so only literals known to parse may be passed.
Currency Cur(const char* t) { return *Currency::Parse(QString::fromLatin1(t)); }

// obtido holds the writer's output, computed as the table is built; nome labels the case in a
// failure.
struct CasoGravar
{
    const char* nome;
    QString obtido;
    const char* esperado;
};

TEST(RuxoCampos, GravaCadaCodificacao)
{
    // Q keeps three implied decimals (1.5 becomes 1500) and V keeps two (12.34 becomes 1234). A
    // minus sign follows the zero padding, and an over-wide value keeps its leftmost digits. D8 is
    // DDMMYYYY, and the empty TDateTime writes as 30/12/1899; H6 is HHMMSS.
    const CasoGravar casos[] = {
        {"Q 1.5", GravarQ(Cur("1.5"), 13), "0000000001500"},
        {"V 12.34", GravarV(Cur("12.34"), 13), "0000000001234"},
        {"R 18%", GravarV(Cur("18"), 4), "1800"},
        {"V rounds half away from zero", GravarV(Cur("0.005"), 13), "0000000000001"},
        {"Q rounds the fourth decimal", GravarQ(Cur("1.0005"), 13), "0000000001001"},
        {"V negative keeps its sign after the zeros", GravarV(Cur("-12.34"), 13), "00000000-1234"},
        {"V too wide keeps its first digits", GravarV(Cur("123456789012.34"), 13), "1234567890123"},
        {"N fills with zeros", GravarN(42, 4), "0042"},
        {"N too wide keeps its leftmost digits", GravarN(1234567, 6), "123456"},
        {"N most negative", GravarN(std::numeric_limits<qint64>::min(), 21), "0-9223372036854775808"},
        {"X fills with blanks", GravarX(QStringLiteral("ab"), 5), "ab   "},
        {"X cut to its width", GravarX(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"), 20), "ABCDEFGHIJKLMNOPQRST"},
        {"D8", GravarD8(TDateTime::Encode(2026, 2, 8)), "08022026"},
        {"D8 empty date is day zero", GravarD8(TDateTime()), "30121899"},
        {"H6 drops the milliseconds", GravarH6(TDateTime::Encode(1899, 12, 30, 23, 59, 59, 999)), "235959"},
        {"H6 midnight", GravarH6(TDateTime()), "000000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, QString::fromLatin1(c.esperado)) << c.nome;
}

TEST(RuxoCampos, LeValoresComCasasImplicitas)
{
    struct Caso
    {
        const char* texto;
        Currency v, q;
    };
    // Each text is read both as V (two implied decimals) and as Q (three), so 1500 gives 15.00 and
    // 1.500. Surrounding blanks are skipped, and a letter inside gives the empty Currency. A comma
    // acts as a decimal point that the implied decimals still shift: 12345678901234567,89 over
    // 1000 gives 12345678901234.56789, which rounds to Currency's four places as …4.5679.
    const Caso casos[] = {
        {"0000000001500", Cur("15"), Cur("1.5")},
        {"0000000001234", Cur("12.34"), Cur("1.234")},
        {"  00123  ", Cur("1.23"), Cur("0.123")},
        {"0000000000001", Cur("0.01"), Cur("0.001")},
        {"", Currency(), Currency()},
        {"             ", Currency(), Currency()},
        {"00000012A3400", Currency(), Currency()},
        {"-000000001234", Cur("-12.34"), Cur("-1.234")},
        // past the nineteen digits that add up in 64 bits, up to the thirty the reader takes
        {"00000000000000001234", Cur("12.34"), Cur("1.234")},
        {"-00000000000000000000000001234", Cur("-12.34"), Cur("-1.234")},
        {"0000000000000000000000000001234", Currency(), Currency()},
        {"12345678901234567,89", Cur("123456789012345.6789"), Cur("12345678901234.5679")},
    };
    for (const auto& c : casos) {
        const QString t = QString::fromLatin1(c.texto);
        EXPECT_EQ(LerV(t), c.v) << c.texto;
        EXPECT_EQ(LerQ(t), c.q) << c.texto;
    }
    // beyond what four decimals in 64 bits hold: no value rather than a wrapped one
    EXPECT_EQ(LerV(u"999999999999999999"), Currency());
    EXPECT_EQ(LerV(u"000012345678901234"), Cur("123456789012.34"));  // a GT in an 18-wide field
}

TEST(RuxoCampos, LeInteirosETextos)
{
    // For LerN, blanks, empty text, letters, a decimal point or a value outside 32 bits all give
    // 0. Extra leading zeros are accepted, and both ends of the int range read exactly.
    EXPECT_EQ(LerN(u"0000004001"), 4001);
    EXPECT_EQ(LerN(u"    "), 0);
    EXPECT_EQ(LerN(u"12A4"), 0);
    EXPECT_EQ(LerN(u""), 0);
    EXPECT_EQ(LerN(u"12.4"), 0);
    EXPECT_EQ(LerN(u"9999999999999"), 0);  // a DAV number beyond 32 bits
    EXPECT_EQ(LerN(u"0002147483647"), 2147483647);
    EXPECT_EQ(LerN(u"-0002147483648"), -2147483648);
    EXPECT_EQ(LerN(u"00000000000000000000000042"), 42);
    EXPECT_EQ(LerN(u"12."), 0);
    // Only trailing blanks are dropped; leading ones stay.
    EXPECT_EQ(LerX(u"  PAO   "), QStringLiteral("  PAO"));
}

TEST(RuxoCampos, LeDatasEHoras)
{
    struct Caso
    {
        const char* texto;
        TDateTime esperado;
    };
    // Impossible days (31 February, 29 February of 2026), month 13, text that is short or not all
    // digits, and all zeros give the empty TDateTime.
    const Caso datas[] = {
        {"28022026", TDateTime::Encode(2026, 2, 28)},
        {"29022024", TDateTime::Encode(2024, 2, 29)},
        {"00000000", TDateTime()},
        {"        ", TDateTime()},
        {"31022026", TDateTime()},
        {"29022026", TDateTime()},
        {"12132026", TDateTime()},
        {"2802", TDateTime()},
        {"28A22026", TDateTime()},
    };
    for (const auto& c : datas) {
        EXPECT_EQ(ConverteDataRuxo(QString::fromLatin1(c.texto)), c.esperado) << c.texto;
    }
    // Times land on 30/12/1899, so 000000 equals the empty value. Hour 24, minute 60 or short text
    // also give the empty value.
    const Caso horas[] = {
        {"153339", TDateTime::Encode(1899, 12, 30, 15, 33, 39)},
        {"235959", TDateTime::Encode(1899, 12, 30, 23, 59, 59)},
        {"000000", TDateTime()},
        {"240000", TDateTime()},
        {"126000", TDateTime()},
        {"      ", TDateTime()},
        {"1533", TDateTime()},
    };
    for (const auto& c : horas) {
        EXPECT_EQ(ConverteHoraRuxo(QString::fromLatin1(c.texto)), c.esperado) << c.texto;
    }
}

template <class T>
void ConfereLayout(const char* tipo)
{
    // Positions count from 1: a field at 1 of width 3 leaves the next one at 4.
    int proxima = 1;
    for (const auto& c : T::Layout()) {
        EXPECT_EQ(c.Posicao, proxima) << tipo << " " << c.Nome;
        proxima = c.Posicao + c.Largura;
    }
    // After the loop proxima is one past the last field's last character, so subtracting one gives
    // the line width.
    EXPECT_EQ(proxima - 1, T::Tamanho) << tipo;
    const QString linha = GerarLinha(T());
    EXPECT_EQ(linha.size(), T::Tamanho) << tipo;
    EXPECT_TRUE(linha.startsWith(QLatin1StringView(tipo))) << tipo;
}

TEST(RuxoCampos, LayoutsCobremALinhaSemBuracos)
{
    ConfereLayout<TReg_001>("001");
    ConfereLayout<TReg_011>("011");
    ConfereLayout<TReg_012>("012");
    ConfereLayout<TReg_013>("013");
    ConfereLayout<TReg_017>("017");
    ConfereLayout<TReg_018>("018");
    ConfereLayout<TReg_020>("020");
    ConfereLayout<TReg_035>("035");
    ConfereLayout<TReg_099>("099");
    ConfereLayout<TReg_101>("101");
}

TEST(RuxoCampos, LinhaCurtaLeAteOndeVai)
{
    // 300 characters of an 011 line: Obs_2 (291-315) gets 291-300, everything after is empty.
    QString linha = QStringLiteral("011") + QString(287, u' ');
    // Index 17 is position 18 counting from one; the six characters there are read as
    // Numero_do_Cupom.
    linha.replace(17, 6, QStringLiteral("004001"));
    linha += QStringLiteral("OBS2-PARTE");
    ASSERT_EQ(linha.size(), 300);
    TReg_011 reg;
    // Filled beforehand to show that LerLinha empties the fields past the line's end instead of
    // keeping old values.
    reg.Tabela_de_Precos = QStringLiteral("SUJO");
    reg.CCF = 7;
    LerLinha(linha, reg);
    EXPECT_EQ(reg.Numero_do_Cupom, 4001);
    EXPECT_EQ(reg.Obs_2, QStringLiteral("OBS2-PARTE"));
    EXPECT_EQ(reg.Tabela_de_Precos, QString());
    EXPECT_EQ(reg.CCF, 0);
    EXPECT_EQ(reg.Horario_de_inicio, TDateTime());
    EXPECT_EQ(reg.Valor_de_ISS, Currency());
    EXPECT_EQ(reg.Titulo_de_Capitalizacao, QString());
}

// Fields of every encoding with what a file may really hold around them: blanks of several
// kinds, signs, separators, letters, Windows-1252 characters and bytes it leaves unassigned.
const char* const Pedacos[] = {
    "0000001234", "  12  ", "-0012", "+12", "12,5", "1.25", "12.", ".5", "1.2.3", "", "-", "+",
    "\xA0" "42" "\xA0",  // the no-break space is a blank
    "\x85" "42",         // "…" is not
    "\t42\x0B", "\x1F" "42", "28022026", "2 022026", "00000000", "31022026", "153339", "000000", "15 33 3",
    "PÃO \x80\x81\x9F\xE7\xFF", "  texto  ", "12345678901234567890123456789", "-9223372036854775808",
};

// Compares two records field by field through the layout's member pointers. For QString fields it
// also compares nullness, since == treats a null string and an empty one as equal.
template <class T>
void ConfereMesmoRegistro(const T& a, const T& b, const QByteArray& linha)
{
    for (const auto& c : T::Layout()) {
        std::visit(
            [&](auto membro) {
                // The line is shown in hex because it may hold bytes that do not print.
                EXPECT_TRUE(a.*membro == b.*membro) << c.Nome << " in [" << linha.toHex().toStdString() << "]";
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(a.*membro)>, QString>) {
                    EXPECT_EQ((a.*membro).isNull(), (b.*membro).isNull()) << c.Nome;
                }
            },
            c.Campo);
    }
}

// The coupon reader takes its fields from the file's bytes; the result must be the record the
// decoded line gives, field by field, for lines cut anywhere too.
template <class T>
void ConfereLeituraDosBytes(QRandomGenerator& sorte)
{
    // Builds 300 random lines per record type. Each field is a random piece cut to the field's
    // width and padded with blanks, on the left one time in three, so numbers and text appear both
    // right- and left-aligned.
    for (int vez = 0; vez < 300; ++vez) {
        QByteArray linha;
        for (const auto& c : T::Layout()) {
            QByteArray campo = Pedacos[sorte.bounded(int(std::size(Pedacos)))];
            campo = campo.left(c.Largura);
            const qsizetype brancos = c.Largura - campo.size();
            campo = sorte.bounded(3) == 0 ? QByteArray(brancos, ' ') + campo : campo + QByteArray(brancos, ' ');
            linha += campo;
        }
        // Every third line is cut to a random length from 1 to its full size, so short lines are
        // read too.
        if (vez % 3 == 0)
            linha.truncate(1 + sorte.bounded(int(linha.size())));
        T dosBytes, doTexto;
        // The same line is read once from its bytes and once from its decoded text; the two
        // records must match.
        LerLinha(QByteArrayView(linha), dosBytes);
        LerLinha(DecodificaCp1252(linha), doTexto);
        ConfereMesmoRegistro(dosBytes, doTexto, linha);
    }
}

TEST(RuxoCampos, BytesDoArquivoLemComoALinhaDecodificada)
{
    // A fixed seed gives the same lines on every run, so a failure can be repeated.
    QRandomGenerator sorte(20260309);
    ConfereLeituraDosBytes<TReg_001>(sorte);
    ConfereLeituraDosBytes<TReg_011>(sorte);
    ConfereLeituraDosBytes<TReg_012>(sorte);
    ConfereLeituraDosBytes<TReg_013>(sorte);
    ConfereLeituraDosBytes<TReg_017>(sorte);
    ConfereLeituraDosBytes<TReg_018>(sorte);
    ConfereLeituraDosBytes<TReg_099>(sorte);

    // The no-break space 0xA0 counts as a blank, but 0x85 does not, so that field reads as 0.
    EXPECT_EQ(LerN(QByteArrayView("\xA0" "42 ")), 42);
    EXPECT_EQ(LerN(QByteArrayView("\x85" "42")), 0);
    // 0x80 decodes to the euro sign, 0xE7 to ç, and the unassigned 0x81 to U+0081; trailing blanks
    // are dropped.
    EXPECT_EQ(LerX(QByteArrayView("  \x80\x81\xE7  ")), QStringLiteral("  €\u0081ç"));
    EXPECT_EQ(LerX(QByteArrayView("PAO DE QUEIJO   ")), QStringLiteral("PAO DE QUEIJO"));
}

TEST(RuxoColecao, ItemsForaDosLimitesLevantaErroDeLista)
{
    // Items outside 0 to Count()-1 throws EListError, even on an empty collection. Add sets the
    // record type to 012 and returns a reference that stays valid after later Adds.
    TReg_012Collection c;
    EXPECT_THROW(c.Items(0), EListError);
    TReg_012& a = c.Add();
    a.Numero_do_Cupom = 1;
    c.Add().Numero_do_Cupom = 2;
    EXPECT_EQ(a.Tipo_do_registro(), QStringLiteral("012"));
    EXPECT_EQ(&c.Items(0), &a);
    EXPECT_EQ(c.Items(1).Numero_do_Cupom, 2);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_THROW(c.Items(2), EListError);
    EXPECT_THROW(c.Items(-1), EListError);
}

}  // namespace

/*
 * Checks the string and number helpers of the support library against tables of inputs and
 * expected outputs. It covers field padding and centring, money written as cents, CPF/CNPJ masks,
 * decimal truncation across Currency, Exato and double, path and version helpers, and the folder
 * picker. Each table loop sends every case through the function under test and puts the failing
 * input in the message. SelecionaPasta gets injected picker callbacks, so no dialog ever opens.
 */
#include "ImprimeQt.h"
#include "support/uBibliot.h"
#include "support/uErros.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

#include <gtest/gtest.h>

// S pads on the right and P on the left. N zero-fills on the left. C centres the text, and the
// left share of the padding is rounded half to even: padding 5 gives 2 on the left and padding 7
// gives 4. M writes the value in cents, zero-filled, with the sign outside the width ("-1.5" at 5
// gives "-" + "00150"). No mode ever cuts a longer text. An unknown or lower-case mode yields an
// empty string.
TEST(FormataTexto, TodosOsModos)
{
    struct Caso
    {
        const char* texto;
        int tamanho;
        char16_t tipo;
        const char* esperado;
    };
    const Caso casos[] = {
        {"ab", 5, u'S', "ab   "},
        {"ab", 5, u'P', "   ab"},
        {"12", 4, u'N', "0012"},
        {"abcdef", 4, u'S', "abcdef"},  // never cut
        {"abcdef", 4, u'P', "abcdef"},
        {"123456", 4, u'N', "123456"},
        {"abcdef", 4, u'C', "abcdef"},
        {"x", 6, u'C', "  x   "},   // 5/2 = 2.5 -> 2
        {"x", 8, u'C', "    x   "}, // 7/2 = 3.5 -> 4
        {"ab", 5, u'C', "  ab "},   // 3/2 = 1.5 -> 2
        {"ab", 6, u'C', "  ab  "},
        {"", 3, u'C', "   "},
        {"ab", 2, u'S', "ab"},
        {"12.345", 8, u'M', "00001234"},  // 1234.5 cents: half to even
        {"12.355", 8, u'M', "00001236"},
        {"12,3", 2, u'M', "1230"},        // wider than asked: whole
        {"-1.5", 5, u'M', "-00150"},
        {"0", 3, u'M', "000"},
        {"ab", 5, u'X', ""},
        {"ab", 5, u's', ""},  // modes are upper case
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormataTexto(QString::fromUtf8(c.texto), c.tamanho, QChar(c.tipo)), QString::fromUtf8(c.esperado))
            << c.texto << " " << c.tamanho << " " << char(c.tipo);
}

// Mode M throws EConvertError instead of returning an empty result. This happens for text that is
// not one number, such as two separators, and for a null string.
TEST(FormataTexto, MoedaRecusaTextoQueNaoENumero)
{
    EXPECT_THROW(FormataTexto(QStringLiteral("1,2,3"), 4, u'M'), EConvertError);
    EXPECT_THROW(FormataTexto(QString(), 4, u'M'), EConvertError);
}

// The mixed-type calls show that Iif works on a common type: an int else-branch compares as 2.0.
// NomeCampoModel turns each run of '.', ' ', '/' or '-' into a single '_', so ". " becomes one
// underscore. SoNumeros keeps only ASCII digits.
TEST(Bibliot, IifNomeCampoESoNumeros)
{
    EXPECT_EQ(Iif(true, QStringLiteral("S"), QStringLiteral("N")), QStringLiteral("S"));
    EXPECT_EQ(Iif(false, "S", "N"), QStringLiteral("N"));
    EXPECT_EQ(Iif(false, 1.5, 2), 2.0);
    EXPECT_EQ(Iif(true, Currency::FromRaw(15), Currency(0)), Currency::FromRaw(15));

    EXPECT_EQ(NomeCampoModel(QStringLiteral("Cod. Produto/Serv-Item")), QStringLiteral("Cod_Produto_Serv_Item"));
    EXPECT_EQ(NomeCampoModel(QStringLiteral("Numero")), QStringLiteral("Numero"));

    EXPECT_EQ(SoNumeros(QStringLiteral("a1.2-3/4 ٣x")), QStringLiteral("1234"));  // Arabic-Indic digits are not ours
    EXPECT_EQ(SoNumeros(QString()), QString());
}

// Digits are taken out before the mask is applied, so masked and bare input give the same result.
// Fourteen digits take the 2.3.3/4-2 mask and eleven take 3.3.3-2. Twelve and thirteen digits stay
// bare. Fifteen use the CNPJ mask with the extra digit in the last group. Ten and fewer use the
// CPF mask and stop where the digits end.
TEST(Bibliot, FormataCPFCNPJ)
{
    struct Caso
    {
        const char* entrada;
        const char* esperado;
    };
    const Caso casos[] = {
        {"12.345.678/0001-90", "12.345.678/0001-90"},
        {"12345678000190", "12.345.678/0001-90"},
        {"123.456.789-01", "123.456.789-01"},
        {"12345678901", "123.456.789-01"},
        {"123456789012", "123456789012"},  // 12 and 13 digits: bare
        {"1234567890123", "1234567890123"},
        {"123456789012345", "12.345.678/9012-345"},
        {"1234567890", "123.456.789-0"},
        {"12345", "123.45"},  // short: no marks hanging past the digits
        {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormataCPFCNPJ(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado)) << c.entrada;
}

// Every type is truncated toward zero, so -2.999 gives -2.99. More places than the value has
// leaves it as it is. A negative count behaves like 0, so 1.25 gives 1. ToString prints the
// shortest form, so 0.0099 at two places is "0".
TEST(Bibliot, TruncaDecimaisCortaSemArredondar)
{
    struct Caso
    {
        int casas;
        const char* valor;
        const char* esperado;
    };
    const Caso casos[] = {
        {2, "3.14159", "3.14"}, {2, "2.999", "2.99"}, {2, "-2.999", "-2.99"}, {0, "7.9", "7"},
        {3, "1.5", "1.5"},      {2, "0.0099", "0"},   {4, "1.2345", "1.2345"}, {9, "1.2345", "1.2345"},
        {-1, "1.25", "1"},
    };
    for (const Caso& c : casos) {
        // Dereferencing the optional assumes every table value parses.
        Currency v = *Currency::Parse(QString::fromUtf8(c.valor));
        EXPECT_EQ(TruncaDecimais(c.casas, v).ToString(), QString::fromUtf8(c.esperado)) << c.valor;

        Exato e = Exato(v);
        EXPECT_EQ(TruncaDecimais(c.casas, e).ToString(), QString::fromUtf8(c.esperado)) << c.valor;

        // The double overload is compared with the double parse of the expected text.
        double d = QString::fromUtf8(c.valor).toDouble();
        EXPECT_EQ(TruncaDecimais(c.casas, d), QString::fromUtf8(c.esperado).toDouble()) << c.valor;
    }
    // The double form works on the shortest text: no binary tail turns 2.999 into 2.98.
    EXPECT_EQ(TruncaDecimais(2, 2.999), 2.99);
    // 0.29 and 1.15 are not exact in binary, yet two places keep the written digits.
    EXPECT_EQ(TruncaDecimais(2, 0.29), 0.29);
    EXPECT_EQ(TruncaDecimais(2, 1.15), 1.15);
    // 1.5e-5 at six places keeps its two significant digits, while at four places nothing survives
    // the cut. A large value such as 1e20 passes through unchanged, and NaN stays NaN.
    EXPECT_EQ(TruncaDecimais(6, 1.5e-5), 0.000015);  // no exponent form to cut through
    EXPECT_EQ(TruncaDecimais(4, 1.5e-5), 0.0);
    EXPECT_EQ(TruncaDecimais(2, 1e20), 1e20);
    EXPECT_TRUE(std::isnan(TruncaDecimais(2, std::nan(""))));

    // An exact intermediate with more than four decimals.
    Exato produto = Currency::FromRaw(12345).Vezes(Currency::FromRaw(6789));  // 1.2345 * 0.6789
    EXPECT_EQ(produto.ToString(), QStringLiteral("0.83810205"));
    EXPECT_EQ(TruncaDecimais(2, produto).ToString(), QStringLiteral("0.83"));
    // Unary minus on Exato followed by truncation to six places still cuts toward zero.
    EXPECT_EQ(TruncaDecimais(6, -produto).ToString(), QStringLiteral("-0.838102"));
}

// DiretorioDoArquivo keeps the trailing separator of either style. TrocaExtensao replaces only
// what follows the last dot of the file name. It appends the extension when the name has no dot,
// and it ignores dots in folder names such as "tv.d".
TEST(Bibliot, CaminhosDoPrograma)
{
    EXPECT_EQ(DiretorioDoArquivo(QStringLiteral("C:\\App\\prog.exe")), QStringLiteral("C:\\App\\"));
    EXPECT_EQ(DiretorioDoArquivo(QStringLiteral("/opt/tv/bin/teskvado")), QStringLiteral("/opt/tv/bin/"));
    EXPECT_EQ(TrocaExtensao(QStringLiteral("C:\\App\\prog.exe"), QStringLiteral(".ini")), QStringLiteral("C:\\App\\prog.ini"));
    EXPECT_EQ(TrocaExtensao(QStringLiteral("/opt/tv.d/teskvado"), QStringLiteral(".ini")), QStringLiteral("/opt/tv.d/teskvado.ini"));
    EXPECT_EQ(TrocaExtensao(QStringLiteral("/a/prog.v2.exe"), QStringLiteral(".ini")), QStringLiteral("/a/prog.v2.ini"));

    // DiretorioAplicacao is the Qt application directory with a '/' appended.
    const QString dir = DiretorioAplicacao();
    EXPECT_TRUE(dir.endsWith(u'/')) << dir.toStdString();
    EXPECT_EQ(dir, QCoreApplication::applicationDirPath() + u'/');
}

// The version must be four dot-separated numbers and must equal the TV_VERSAO build macro.
TEST(Bibliot, VersaoTemQuatroNumeros)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(VersaoPrograma()).hasMatch())
        << VersaoPrograma().toStdString();
    EXPECT_EQ(VersaoPrograma(), QStringLiteral(TV_VERSAO));  // the project sets all four
}

// SelecionaPasta always passes the fixed title "Selecione a Pasta", the caller's message and the
// start folder to the picker. On a cancel (nullopt) it returns false and sets the output to the
// text "False". On a choice it returns true and stores the chosen path.
TEST(Bibliot, SelecionaPasta)
{
    QString pasta = QStringLiteral("antes");
    QString titulo, mensagem, inicial;
    auto cancela = [&](const QString& t, const QString& m, const QString& i) -> std::optional<QString> {
        titulo = t;
        mensagem = m;
        inicial = i;
        return std::nullopt;
    };
    EXPECT_FALSE(SelecionaPasta(pasta, QStringLiteral("/ini"), QStringLiteral("Teste"), cancela));
    EXPECT_EQ(pasta, QStringLiteral("False"));
    EXPECT_EQ(titulo, QStringLiteral("Selecione a Pasta"));
    EXPECT_EQ(mensagem, QStringLiteral("Teste"));
    EXPECT_EQ(inicial, QStringLiteral("/ini"));

    auto escolhe = [](const QString&, const QString&, const QString&) -> std::optional<QString> {
        return QStringLiteral("/dados/ruxo");
    };
    EXPECT_TRUE(SelecionaPasta(pasta, QString(), QString(), escolhe));
    EXPECT_EQ(pasta, QStringLiteral("/dados/ruxo"));

    pasta = QStringLiteral("x");
    // A default-constructed TSeletorPasta behaves like a cancel.
    EXPECT_FALSE(SelecionaPasta(pasta, QString(), QString(), TSeletorPasta()));
    EXPECT_EQ(pasta, QStringLiteral("False"));
}

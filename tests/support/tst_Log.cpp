/*
 * Checks TLog, which keeps a plain-text copy of every line (LtLog) and mirrors lines, with colours
 * per piece, to an attached output. LogTest installs a silent UI that counts event calls and
 * attaches TTelaMemoria, an in-memory screen whose lines can be read back piece by piece. Framed
 * lines are 81 columns wide, '|' + 79 + '|'. The screen keeps the last 101 framed lines, while the
 * text copy holds up to MaximoLinhasMemoria. Other tests cover saving in Windows-1252, the per-day
 * log file, and console output that uses ANSI colours only when asked to.
 */
#include "ImprimeQt.h"
#include "support/uCp1252.h"
#include "support/uErros.h"
#include "support/uLog.h"
#include "support/uSaidaConsole.h"
#include "support/uTelaMemoria.h"
#include "support/uUIConsole.h"
#include "support/uUIPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts the chances the log gives pending events, to check the trim hands them over.
class TUIContador : public TUIConsole
{
public:
    // Incremented once per framed line, as the 150-line test expects.
    void ProcessarEventos() override { ++Eventos; }
    int Eventos = 0;
};

class LogTest : public ::testing::Test
{
protected:
    // DefinirUI installs a global UI, and TearDown removes it so the pointer does not outlive this
    // fixture's member.
    void SetUp() override
    {
        ui.Silencioso = true;
        DefinirUI(&ui);
        log.RichEdit(&tela);
    }
    void TearDown() override { DefinirUI(nullptr); }

    TUIContador ui;
    TTelaMemoria tela;
    TLog log;
};

// '+' and 79 dashes and '+', the same 81-column width as a framed line.
const QString Separador = QStringLiteral("+") + QString(79, u'-') + QStringLiteral("+");

}  // namespace

TEST_F(LogTest, TelaGuardaAsUltimas101LinhasEOTextoTodas)
{
    // After 150 lines the screen holds 50 to 150, 101 in all, while the text copy keeps every
    // line.
    for (int i = 1; i <= 150; ++i)
        log.TextoSimples(QString::number(i));
    ASSERT_EQ(tela.QuantidadeLinhas(), 101);
    EXPECT_EQ(tela.TextoDaLinha(0), u'|' + QStringLiteral("50").leftJustified(79) + u'|');
    EXPECT_EQ(tela.TextoDaLinha(100), u'|' + QStringLiteral("150").leftJustified(79) + u'|');
    ASSERT_EQ(log.LtLog().size(), 150);
    EXPECT_EQ(log.LtLog().first(), u'|' + QStringLiteral("1").leftJustified(79) + u'|');
    EXPECT_EQ(ui.Eventos, 150);
}

TEST_F(LogTest, ColoridasTambemAparamATela)
{
    for (int i = 0; i < 120; ++i)
        log.TextoErro(QStringLiteral("x"));
    EXPECT_EQ(tela.QuantidadeLinhas(), 101);
    EXPECT_EQ(log.LtLog().size(), 120);
    // The report lines do not trim.
    for (int i = 0; i < 10; ++i)
        log.Linha();
    // Separator lines are added without trimming, so the count goes from 101 to 111.
    EXPECT_EQ(tela.QuantidadeLinhas(), 111);
}

TEST_F(LogTest, GeometriaDasLinhas)
{
    const QString de79(79, u'a');
    struct Caso
    {
        const char* nome;
        std::function<void(TLog&)> escreve;
        QStringList esperado;
    };
    // Each case uses a fresh TLog with no screen, so only the text copy is compared. For example,
    // OK adds " com sucesso ", and 9 + 16 + 13 = 38 characters are padded with 41 blanks to 79.
    // Centring "ab" in 79 puts 38 blanks on the left and 39 on the right. Rodape fills the count
    // to four digits. Corpo pads the record to 66 and the status to 12.
    const QList<Caso> casos = {
        {"simples", [](TLog& l) { l.TextoSimples(QStringLiteral("Iniciando")); },
         {QStringLiteral("|Iniciando") + QString(70, u' ') + u'|'}},
        {"simples de 79", [&](TLog& l) { l.TextoSimples(de79); }, {u'|' + de79 + u'|'}},
        {"simples de 85 nao corta", [](TLog& l) { l.TextoSimples(QString(85, u'b')); },
         {u'|' + QString(85, u'b') + u'|'}},
        {"ok", [](TLog& l) { l.TextoOK(QStringLiteral("Dados carregados")); },
         {QStringLiteral("|Ok     : Dados carregados com sucesso ") + QString(41, u' ') + u'|'}},
        {"erro", [](TLog& l) { l.TextoErro(QStringLiteral("Empresa não Cadastrada !")); },
         {QStringLiteral("|Erro   : Empresa não Cadastrada ! ") + QString(45, u' ') + u'|'}},
        {"atencao", [](TLog& l) { l.TextoAtencao(QStringLiteral("x")); },
         {QStringLiteral("|Atenção: x ") + QString(68, u' ') + u'|'}},
        // A coloured piece of 79 already reaches column 81 with its blank: no padding at all.
        {"colorido de 79", [&](TLog& l) { l.TextoColorido({de79}, {0x123456}); }, {u'|' + de79 + QStringLiteral(" |")}},
        {"colorido de 78", [](TLog& l) { l.TextoColorido({QString(78, u'c')}, {0x123456}); },
         {u'|' + QString(78, u'c') + QStringLiteral(" |")}},
        {"espaco", [](TLog& l) { l.Espaco(); }, {u'|' + QString(79, u' ') + u'|'}},
        {"linha", [](TLog& l) { l.Linha(); }, {Separador}},
        {"branco", [](TLog& l) { l.Branco(); }, {QString()}},
        {"centralizado", [](TLog& l) { l.TextoCentralizado(QStringLiteral("ab")); },
         {u'|' + QString(38, u' ') + QStringLiteral("ab") + QString(39, u' ') + u'|'}},
        {"sublinhado", [](TLog& l) { l.TextoSublinhado(QStringLiteral("Total")); },
         {QStringLiteral("|Total") + QString(74, u' ') + u'|', QStringLiteral("|-----") + QString(74, u' ') + u'|'}},
        {"rodape", [](TLog& l) { l.Rodape(7, TDateTime::Encode(1899, 12, 30, 0, 1, 5)); },
         {QStringLiteral("|Número de registros: 0007 - Tempo gasto: 00:01:05") + QString(30, u' ') + u'|', Separador,
          QString()}},
        {"numero de registros", [](TLog& l) { l.NumeroRegistros(12); }, {QStringLiteral("Número de registros: 12")}},
        {"tempo", [](TLog& l) { l.Tempo(TDateTime::Encode(2024, 3, 1, 13, 2, 3)); },
         {QStringLiteral("Tempo gasto: 13:02:03")}},
        {"erro cru", [](TLog& l) { l.Erro(QStringLiteral("  como veio")); }, {QStringLiteral("  como veio")}},
        {"cabecalho com aguarde", [](TLog& l) { l.Cabecalho(QStringLiteral("Importação"), true); },
         {QString(), Separador, u'|' + QString(34, u' ') + QStringLiteral("Importação") + QString(35, u' ') + u'|',
          u'|' + QString(15, u' ') + QStringLiteral("Aguarde essa operação pode levar alguns minutos !")
              + QString(15, u' ') + u'|',
          Separador}},
        {"corpo curto", [](TLog& l) { l.Corpo(QStringLiteral("0001 ITEM"), toInserido); },
         {QStringLiteral("|0001 ITEM") + QString(57, u' ') + QStringLiteral("|Inserido    |")}},
        // Cut at 69, padded to 66: a record of 68 pushes the status two columns right.
        {"corpo de 68", [](TLog& l) { l.Corpo(QString(68, u'r'), toNaoExite); },
         {u'|' + QString(68, u'r') + QStringLiteral("|Não Existe  |")}},
        {"corpo de 75", [](TLog& l) { l.Corpo(QString(75, u'r'), toErro); },
         {u'|' + QString(69, u'r') + QStringLiteral("|Erro        |")}},
    };
    for (const Caso& c : casos) {
        TLog l;
        c.escreve(l);
        EXPECT_EQ(l.LtLog(), c.esperado) << c.nome;
    }
}

// The pieces are: the opening '|' in the default colour, each text plus a blank in its own colour,
// and a last piece holding the padding and the closing '|'. The screen's text for the line equals
// the plain copy.
TEST_F(LogTest, TelaRecebeAsCoresPorPeca)
{
    log.TextoColorido({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {0x111111, 0x222222});
    ASSERT_EQ(tela.QuantidadeLinhas(), 1);
    const auto& pecas = tela.Linhas[0];
    ASSERT_EQ(pecas.size(), 5);
    EXPECT_EQ(pecas[0], (TTelaMemoria::TPeca{QStringLiteral("|"), TTelaMemoria::Padrao}));
    EXPECT_EQ(pecas[1], (TTelaMemoria::TPeca{QStringLiteral("A "), 0x111111u}));
    EXPECT_EQ(pecas[2], (TTelaMemoria::TPeca{QStringLiteral("B "), 0x222222u}));
    // A text without a colour of its own falls back to the default instead of reading past the list.
    EXPECT_EQ(pecas[3], (TTelaMemoria::TPeca{QStringLiteral("C "), TTelaMemoria::Padrao}));
    EXPECT_EQ(pecas[4].Cor, TTelaMemoria::Padrao);
    EXPECT_EQ(tela.TextoDaLinha(0), log.LtLog().last());

    log.TextoErro(QStringLiteral("falhou"));
    // Error, OK and warning prefixes each carry a fixed colour in the second piece.
    EXPECT_EQ(tela.Linhas[1][1], (TTelaMemoria::TPeca{QStringLiteral("Erro   : falhou "), 0xFF0000u}));
    log.TextoOK(QStringLiteral("feito"));
    EXPECT_EQ(tela.Linhas[2][1].Cor, 0x008000u);
    log.TextoAtencao(QStringLiteral("cuidado"));
    EXPECT_EQ(tela.Linhas[3][1].Cor, 0xFF8040u);
}

TEST_F(LogTest, OcorrenciasComTextoECor)
{
    struct Caso
    {
        TTipoOcorrencia tipo;
        const char* texto;
        uint cor;
    };
    const Caso casos[] = {
        {toNull, "", TTelaMemoria::Padrao}, {toInserido, "Inserido", 0x008000},
        {toNaoInserido, "Não Inserido", 0x800000}, {toExistente, "Existente", 0x800000},
        {toErro, "Erro", 0xFF0000}, {toCopiado, "Copiado", 0x008000},
        {toNaoCopiado, "Não Copiado", 0xFF0000}, {toNaoExite, "Não Existe", 0x800000},
    };
    // GetOcorrencia returns the label and puts one screen line made of two pieces: the label
    // padded to 12 in the status colour, then '|' in the default colour. toNull gives an empty
    // label in the default colour.
    for (const Caso& c : casos) {
        tela.Limpa();
        EXPECT_EQ(log.GetOcorrencia(c.tipo), QString::fromUtf8(c.texto));
        ASSERT_EQ(tela.QuantidadeLinhas(), 1);
        EXPECT_EQ(tela.Linhas[0][0], (TTelaMemoria::TPeca{QString::fromUtf8(c.texto).leftJustified(12), c.cor}));
        EXPECT_EQ(tela.Linhas[0][1], (TTelaMemoria::TPeca{QStringLiteral("|"), TTelaMemoria::Padrao}));
    }
    EXPECT_TRUE(log.LtLog().isEmpty());  // the status alone never reaches the plain copy

    // Corpo's status piece, second on its line, carries the status colour, and the line also
    // reaches the text copy.
    log.Corpo(QStringLiteral("reg"), toExistente);
    ASSERT_EQ(tela.QuantidadeLinhas(), 2);
    EXPECT_EQ(tela.TextoDaLinha(1), log.LtLog().last());
    EXPECT_EQ(tela.Linhas[1][1].Cor, 0x800000u);
}

TEST_F(LogTest, ClearEsvaziaTelaETexto)
{
    log.TextoSimples(QStringLiteral("a"));
    log.TextoErro(QStringLiteral("b"));
    log.Clear();
    EXPECT_EQ(tela.QuantidadeLinhas(), 0);
    EXPECT_TRUE(log.LtLog().isEmpty());
}

// Without a screen every kind of line, including coloured pieces with an empty colour list, still
// reaches the text copy.
TEST_F(LogTest, SemTelaOTextoContinua)
{
    TLog semTela;
    semTela.TextoSimples(QStringLiteral("a"));
    semTela.TextoColorido({QStringLiteral("b")}, {});
    semTela.Corpo(QStringLiteral("c"), toErro);
    EXPECT_EQ(semTela.LtLog().size(), 3);
}

TEST_F(LogTest, SalvarGravaCp1252ComCrLfNoNomeDaHora)
{
    // RelogioDeTeste replaces the clock. The file name is day, month, year, hour, minute and
    // second: 05022024090807.
    TDateTime::RelogioDeTeste([] { return QDateTime(QDate(2024, 2, 5), QTime(9, 8, 7)); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    log.TextoSimples(QStringLiteral("Ação"));
    log.Branco();
    const QString caminho = log.Salvar(dir.path());
    // The real clock is put back before any assertion, so an early return cannot leave the fake
    // one for later tests.
    TDateTime::RelogioDeTeste({});
    EXPECT_EQ(caminho, QDir(dir.path()).filePath(QStringLiteral("Logs/05022024090807.txt")));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The line is 1 + 4 + 75 + 1 = 81 characters in Windows-1252, and the blank line is a bare
    // CRLF.
    QByteArray esperado = "|A\xE7\xE3o" + QByteArray(75, ' ') + "|\r\n\r\n";
    EXPECT_EQ(f.readAll(), esperado);
}

TEST_F(LogTest, SalvarFalhaQuandoAPastaNaoPodeSerCriada)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // "Logs" taken by a plain file: the folder cannot be made.
    QFile bloqueio(QDir(dir.path()).filePath(QStringLiteral("Logs")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    EXPECT_THROW(log.Salvar(dir.path()), EInOutError);
}

// Every line reaches the day's file as it is written; midnight starts the next file, and a
// folder that vanished (a drive unplugged) is made again by the next line.
TEST_F(LogTest, ArquivoDoDiaRecebeCadaLinha)
{
    QDateTime agora(QDate(2024, 2, 5), QTime(23, 59, 0));
    TDateTime::RelogioDeTeste([&agora] { return agora; });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logs = QDir(dir.path()).filePath(QStringLiteral("Logs"));
    // Each line is appended to Logs/<prefix>-yyyyMMdd.log as it is written.
    log.SetPastaArquivo(logs);
    log.TextoErro(QStringLiteral("Ação"));
    const QString primeiro = QDir(logs).filePath(QStringLiteral("TeskVado-20240205.log"));
    EXPECT_EQ(log.ArquivoDoDia(TDateTime::Now()), primeiro);
    {
        QFile f(primeiro);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "|Erro   : A\xE7\xE3o" + QByteArray(66, ' ') + "|\r\n");
    }

    // After midnight the blank line goes to the new day's file. Removing the folder takes that
    // file and the first one with it, and the next line creates both the folder and the file
    // again.
    agora = QDateTime(QDate(2024, 2, 6), QTime(0, 0, 1));
    log.Branco();
    ASSERT_TRUE(QDir(logs).removeRecursively());
    log.TextoSimples(QStringLiteral("depois"));
    TDateTime::RelogioDeTeste({});
    QFile f(QDir(logs).filePath(QStringLiteral("TeskVado-20240206.log")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "|depois" + QByteArray(73, ' ') + "|\r\n");
    EXPECT_FALSE(QFile::exists(primeiro));
}

TEST_F(LogTest, TextoEmMemoriaGuardaAsUltimasCemMilLinhas)
{
    // With the screen detached, Erro lines still fill the text copy. Past MaximoLinhasMemoria the
    // oldest are dropped, so the copy starts at "5".
    log.RichEdit(nullptr);
    for (int i = 0; i < TLog::MaximoLinhasMemoria + 5; ++i)
        log.Erro(QString::number(i));
    ASSERT_EQ(log.LtLog().size(), TLog::MaximoLinhasMemoria);
    EXPECT_EQ(log.LtLog().first(), QStringLiteral("5"));
    EXPECT_EQ(log.LtLog().last(), QString::number(TLog::MaximoLinhasMemoria + 4));
}

namespace {
// Flushes and rewinds first, because the log writes through the same FILE and its buffered bytes
// would otherwise be missed.
QByteArray LeTudo(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        r.append(buf, qsizetype(n));
    return r;
}
}  // namespace

TEST_F(LogTest, SaidaConsoleSoColoreEmTerminal)
{
    std::FILE* arquivo = std::tmpfile();
    ASSERT_NE(arquivo, nullptr);
    {
        // On a non-terminal file there are no colours. The stream gets every line in UTF-8 with
        // '\n', all 123 of them, while the line count stops at 101 like the screen.
        TSaidaConsole saida(arquivo);  // a file is no terminal
        EXPECT_FALSE(saida.Cores());
        TLog l;
        l.RichEdit(&saida);
        l.TextoErro(QStringLiteral("falhou"));
        l.Corpo(QStringLiteral("reg"), toInserido);
        l.Branco();
        for (int i = 0; i < 120; ++i)
            l.TextoSimples(QStringLiteral("x"));
        EXPECT_EQ(saida.QuantidadeLinhas(), 101);
        QByteArray esperado = l.LtLog().join(u'\n').toUtf8() + '\n';
        EXPECT_EQ(LeTudo(arquivo), esperado);
    }
    std::fclose(arquivo);

    arquivo = std::tmpfile();
    ASSERT_NE(arquivo, nullptr);
    {
        // The second argument forces colours. Each coloured piece is wrapped in a 24-bit SGR
        // sequence carrying the OK colour as decimal RGB and a reset, while the '|' frame stays
        // plain.
        TSaidaConsole saida(arquivo, true);
        TLog l;
        l.RichEdit(&saida);
        l.TextoOK(QStringLiteral("feito"));
        QByteArray escrito = LeTudo(arquivo);
        EXPECT_TRUE(escrito.startsWith("|\x1b[38;2;0;128;0mOk     : feito com sucesso \x1b[0m ")) << escrito.constData();
        EXPECT_TRUE(escrito.endsWith("|\n"));
    }
    std::fclose(arquivo);
}

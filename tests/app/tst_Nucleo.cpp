// The session core against the in-memory window, on a temporary data drive holding the demo
// company: creation, activation and parameter loading, "Ativar", the monitoring cycle (with a
// recorder in place of the import task) and the day-closing check.
#include "support/uBibliot.h"
#include "data/uController.h"
#include "support/uErros.h"
#include "engine/uEsquemaERP.h"
#include "coupon/uExecCMD.h"
#include "coupon/uLoteImportacao.h"
#include "support/uIni.h"
#include "app/uInicio.h"
#include "support/uLog.h"
#include "engine/uMemTable.h"
#include "app/uNucleoTeskVado.h"
#include "engine/uSessao.h"
#include "support/uSys.h"
#include "support/uTelaMemoria.h"
#include "support/uUIConsole.h"
#include "app/uVisaoMemoria.h"
#include "support/uGuardaEventos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A fixed day for the test clock; the day-closing rows and the checks for "today" are built
// relative to it.
const QDate Hoje(2026, 3, 10);
using TLista = IVisaoTeskVado::TLista;
using TCampoTela = IVisaoTeskVado::TCampo;

// What the recording executor saw of one import task. ComLista tells whether the task was given
// the core's own file-list table.
struct TTarefaVista
{
    QString Arquivo, Empresa, CGC, Usuario, Nome, Diretorio;
    bool ComLista = false;
};

class Nucleo : public ::testing::Test
{
protected:
    // The order matters. The clock and a fresh Sys_ come first. The silent console port is
    // installed before anything can ask or show. The drive folders exist before TInicioPrograma is
    // given the drive. The demo company is created before the INI that names its codes is written.
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        // Now() then reads 10:00 on Hoje, so the demo data and the day-closing checks share one
        // date.
        TDateTime::RelogioDeTeste([] { return QDateTime(Hoje, QTime(10, 0, 0)); });
        Sys_ = TSys{};
        Ui.Silencioso = true;
        DefinirUI(&Ui);
        Raiz = FPasta.path() + QStringLiteral("/drive");
        for (const char* p : {"VENDAS", "CADASTRO", "CTACOR", "CTAREC", "CTAPAG", "ESTOQUE", "ICMS_IPI", "CHEQREC",
                              "COMPRAS", "UTILITAR"})
            QDir().mkpath(Raiz + QStringLiteral("/Sistemas/") + QString::fromLatin1(p));
        Inicio = std::make_unique<TInicioPrograma>(QStringList{Raiz});
        // A data drive that is found leaves Fechar false;
        // MissingDataDriveClosesTheWindowAtActivation sets it by hand to take the other path.
        ASSERT_FALSE(Sys_.Fechar);
        // Caps the default session's wait at 100 ms, so a blocked statement gives up quickly.
        TSessao::Padrao().SetTempoEsperaMs(100);
        CriarDemoERP(TSessao::Padrao(), TDateTime::Now());

        // The monitored directory, with its ONLINE subfolder where the tests create coupon files.
        Mon = FPasta.path() + QStringLiteral("/ruxo/");
        QDir().mkpath(Mon + QStringLiteral("ONLINE"));
        Ini = FPasta.path() + QStringLiteral("/teskvado.ini");
        DefinirArquivoIni(Ini);
        // The keys are written in this order; CloseWritesTheSixKeysInOrderAndTheyRestoreTheWindow
        // expects a close to keep it.
        Grava("MONITORAR", Mon);
        Grava("INTERVALO", QStringLiteral("500"));
        // "-1" reads as checked (see BooleanOfTheCheckBox), so the first activation starts
        // monitoring.
        Grava("AUTOMATICO", QStringLiteral("-1"));
        Grava("EMPRESA", QStringLiteral("0001"));
        Grava("USUARIO", QStringLiteral("0001"));
        Grava("ECF", QStringLiteral("01"));
    }

    // The core is closed and destroyed before the program start-up object. Then every global the
    // setup changed is undone (INI path, UI port, clock and Sys_), so each test starts from the
    // same state.
    void TearDown() override
    {
        if (N)
            N->FormClose(false);
        N.reset();
        Inicio.reset();
        DefinirArquivoIni(QString());
        DefinirUI(nullptr);
        TDateTime::RelogioDeTeste({});
        Sys_ = TSys{};
    }

    void Grava(const char* chave, const QString& valor)
    {
        GravarValorIni(Ini, QStringLiteral("PARAMETROS"), QString::fromLatin1(chave), valor);
    }

    // Creation and first activation, as the window's start does; the task is a recorder.
    void Inicia()
    {
        // The executor replaces the import. It records each task of the batch, stops early once a
        // stop is requested, and lets a test act in the middle of a task through AoExecutar.
        N = std::make_unique<TNucleoTeskVado>(Visao);
        N->DefinirExecutor([this](TLoteImportacao& lote) {
            for (const auto& tarefa : lote.Tarefas()) {
                // Checked before each task, so a stop asked for during one task ends the batch
                // before the next one starts.
                if (lote.PedidoParada())
                    return;
                const TExecCmd& t = *tarefa;
                // ComLista compares the task's table pointer with the core's: it is true only when
                // the task got the list the core keeps.
                Tarefas.push_back({t.Nome_Arquivo(), t.Codigo_da_Empresa(), t.CGC_Empresa(), t.Codigo_do_Usuario(),
                                   t.Nome_do_Usuario(), t.Diretorio(), t.FCDS == N->cdsArquivos()});
                if (AoExecutar)
                    AoExecutar(*tarefa);
            }
        });
        // FormCreate reads the INI and fills the lists; FormActivate loads the parameters and,
        // with AUTOMATICO checked, starts monitoring.
        ASSERT_TRUE(N->FormCreate());
        ASSERT_TRUE(N->FormActivate());
    }

    // The whole log as one text, for failure messages; it is empty while no log exists.
    QString Log() const { return Log_ ? Log_->LtLog().join(u'\n') : QString(); }
    // Counts the lines that contain the text, not exact matches, so a prefix such as "Erro   :
    // 'talvez'" also matches a line with more after it.
    int ContaLog(const QString& texto) const
    {
        int n = 0;
        for (const QString& l : Log_->LtLog())
            n += l.contains(texto) ? 1 : 0;
        return n;
    }

    // Creates an empty file in ONLINE; the recorder never reads it, so its content does not
    // matter.
    void Arquivo(const QString& nome)
    {
        QFile f(Mon + QStringLiteral("ONLINE/") + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The coupon files in the order the folder search gives them, which is the file system's.
    QStringList OrdemDaPasta() const
    {
        // Hidden and system files are included, so the comparison leaves out no file the folder
        // holds.
        return QDir(Mon + QStringLiteral("ONLINE/"))
            .entryList({QStringLiteral("*.S*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    }
    // Appends a row marked PROCESSADO, with INDICE taken from the record count, so that the named
    // file looks already handled to the tick.
    void Lista(const QString& nome)
    {
        TMemTable& l = *N->cdsArquivos();
        l.Append();
        l.FieldByName(QStringLiteral("INDICE")).SetAsInteger(l.RecordCount() + 1);
        l.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
        l.FieldByName(QStringLiteral("PROCESSADO")).SetAsBoolean(true);
        l.Post();
    }
    QStringList Nomes() const
    {
        QStringList r;
        for (const TTarefaVista& t : Tarefas)
            r << t.Arquivo;
        return r;
    }

    // Inserts one day-closing row for a company and date. The series is "X01" followed by the
    // counter, so rows with different counters get different series.
    void DiaDeFechamento(const QString& empresa, QDate dia, const QString& cro)
    {
        TVEN_ECF_C linha;
        linha.Codigo_da_Empresa = empresa;
        linha.Data = TDateTime::FromDate(dia);
        linha.Serie_do_Documento = QStringLiteral("X01") + cro;
        linha.Reinicio_Operacao = cro;
        TVEN_ECF_CController c;
        ASSERT_TRUE(c.daoECF_C->Inserir(linha));
    }
    void SemFechamentos()
    {
        TVEN_ECF_CController c;
        // With empty arguments this removes every day-closing row, as the tests use it.
        ASSERT_TRUE(c.daoECF_C->Excluir({}, {}));
    }

    QTemporaryDir FPasta;
    QString Raiz, Mon, Ini;
    TUIConsole Ui;
    TTelaMemoria Tela;
    // Tela is declared before Visao, so it already exists when Visao is built with its address.
    TVisaoMemoria Visao{&Tela};
    std::unique_ptr<TInicioPrograma> Inicio;
    // Declared after Inicio, so even without TearDown the core is destroyed first.
    std::unique_ptr<TNucleoTeskVado> N;
    std::vector<TTarefaVista> Tarefas;
    std::function<void(TExecCmd&)> AoExecutar;
};

// --- Creation and activation ---------------------------------------------------------------

TEST_F(Nucleo, StartOnTheDemoCompanyFillsTheListsLoadsTheParametersAndStartsMonitoring)
{
    Inicia();
    // The company name is padded to twenty columns so that the CGC lines up; ItemEmpresa's own
    // test shows the cut.
    EXPECT_EQ(Visao.Listas[int(TLista::Empresas)],
              QStringList{QStringLiteral("0001 - LOJA DEMO            - 12345678000195")});
    EXPECT_EQ(Visao.Listas[int(TLista::Usuarios)], QStringList{QStringLiteral("0001 - OPERADOR DEMO")});
    EXPECT_EQ(Visao.Listas[int(TLista::ECF)], QStringList{QStringLiteral("01 - BE091010100011223344")});
    // Each of the three lists has its first item selected, matching the codes "0001", "0001" and
    // "01" in the INI.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Visao.Selecao[i], 0) << "list " << i;
    EXPECT_EQ(Visao.Dir, Mon);
    // INTERVALO=500 from the INI reaches the timer.
    EXPECT_EQ(N->IntervaloTimer(), 500);

    EXPECT_EQ(Sys_.Codigo_da_Empresa, QStringLiteral("0001"));
    EXPECT_EQ(Sys_.Nome_Fantasia_Empresa, QStringLiteral("LOJA DEMO"));
    EXPECT_EQ(Sys_.Codigo_do_Usuario, QStringLiteral("0001"));
    EXPECT_EQ(Sys_.Nome_Usuario, QStringLiteral("OPERADOR DEMO"));
    EXPECT_EQ(Sys_.Numero_do_ECF, QStringLiteral("01"));
    EXPECT_FALSE(Sys_.Numero_Controle_Dia.isEmpty());
    EXPECT_EQ(Sys_.CGC_da_Empresa, QStringLiteral("12345678000195"));
    EXPECT_EQ(Sys_.Codigo_da_Destinacao, QStringLiteral("001"));
    EXPECT_EQ(Sys_.Nome_Fantasia_Transport, QStringLiteral("PROPRIO"));

    EXPECT_TRUE(N->Controladores().Completo());
    EXPECT_TRUE(Visao.AtivarHabilitado && Visao.ImportaZHabilitado && Visao.FecharHabilitado);
    EXPECT_TRUE(Visao.Monitoramento.Ativo);
    EXPECT_EQ(Visao.Monitoramento.Titulo, QStringLiteral("Tesk - Vado (Monitorando)"));
    EXPECT_EQ(Visao.Monitoramento.TituloAcao, QStringLiteral("Desativar"));
    EXPECT_EQ(Visao.Monitoramento.IntervaloMs, 500);
    // Exactly one load message each: activation loaded the data once.
    EXPECT_EQ(ContaLog(QStringLiteral("Aguarde carregando dados")), 1);
    EXPECT_EQ(ContaLog(QStringLiteral("Ok     : Dados carregados com sucesso")), 1);
    // The busy cursor and the progress bar are both left off after start-up.
    EXPECT_FALSE(Ui.FOcupado);
    EXPECT_FALSE(Ui.FVisivel);
}

TEST_F(Nucleo, CompanyNameIsCutOrPaddedToTwentySoTheTaxNumberStaysInItsColumn)
{
    // "NOME FANTASIA MUITO COMPRIDO" is cut to its first 20 characters, "NOME FANTASIA MUITO "
    // (the space is the 20th), which gives two spaces before the dash; "CURTO" is padded with 15
    // spaces; a user name only loses its trailing spaces.
    EXPECT_EQ(TNucleoTeskVado::ItemEmpresa("0002", "NOME FANTASIA MUITO COMPRIDO", "1"),
              QStringLiteral("0002 - NOME FANTASIA MUITO  - 1"));
    EXPECT_EQ(TNucleoTeskVado::ItemEmpresa("0003", "CURTO", "2"), QStringLiteral("0003 - CURTO                - 2"));
    EXPECT_EQ(TNucleoTeskVado::ItemUsuario("0004", "ANA   "), QStringLiteral("0004 - ANA"));
}

TEST_F(Nucleo, MissingAutomaticReadsUncheckedAndCreationStillFillsTheLists)
{
    // An empty AUTOMATICO reads as unchecked, so activation leaves monitoring off, but Ativar
    // stays available.
    Grava("AUTOMATICO", QString());
    Inicia();
    EXPECT_FALSE(Visao.Automatico);
    EXPECT_EQ(Visao.Selecao[int(TLista::ECF)], 0);
    EXPECT_FALSE(Visao.Monitoramento.Ativo);
    EXPECT_EQ(Visao.Monitoramento.Titulo, QStringLiteral("Tesk - Vado (Não Monitorando)"));
    EXPECT_EQ(Visao.Monitoramento.TituloAcao, QStringLiteral("Ativar"));
    EXPECT_TRUE(Visao.AtivarHabilitado);
}

TEST(NucleoIni, BooleanOfTheCheckBox)
{
    const struct
    {
        const char* texto;
        bool marcado;
    } casos[] = {{"", false}, {"0", false}, {"-1", true}, {"1", true}, {"2.5", true},
                 {"True", true}, {"true", true}, {"FALSE", false}, {"False", false}};
    // Numbers read as true when they are not zero, 2.5 included; "true" and "false" are read in
    // any case; "sim" is neither, so it throws.
    for (const auto& c : casos)
        EXPECT_EQ(TNucleoTeskVado::LerBooleano(QString::fromLatin1(c.texto)), c.marcado) << c.texto;
    EXPECT_THROW(TNucleoTeskVado::LerBooleano(QStringLiteral("sim")), EConvertError);
}

TEST(NucleoIni, SavedValueSelectsItsItem)
{
    const QStringList itens{QStringLiteral("0001 - LOJA A               - 1"),
                            QStringLiteral("0010 - LOJA B               - 2"), QStringLiteral("01 -")};
    const struct
    {
        const char* valor;
        int indice;
    } casos[] = {
        {"0010 - LOJA B               - 2", 1},  // the whole text a close wrote
        {"0010", 1},                             // only the code, written by hand
        {"0001", 0},
        {"001", -1},                             // a code is matched whole, not as a prefix
        {"0010 - LOJA VELHA           - 2", -1}, // a stale text picks nothing
        {"0099", -1},
        {"", -1},
        {"01", 2},                               // an item whose second half is empty
    };
    // -1 means that no item is selected.
    for (const auto& c : casos)
        EXPECT_EQ(TNucleoTeskVado::IndiceParaValor(itens, QString::fromLatin1(c.valor)), c.indice) << c.valor;
}

TEST_F(Nucleo, GarbageInAutomaticStopsCreationWithAnErrorLineAndTheLoadFails)
{
    // Neither a number nor a boolean word, so creation stops at this key.
    Grava("AUTOMATICO", QStringLiteral("talvez"));
    N = std::make_unique<TNucleoTeskVado>(Visao);
    EXPECT_FALSE(N->FormCreate());
    EXPECT_EQ(ContaLog(QStringLiteral("Erro   : 'talvez'")), 1);
    EXPECT_TRUE(Visao.Listas[0].isEmpty());
    // The lists were never filled, so activation still returns true, but it finds no company, logs
    // that, and leaves Ativar off.
    EXPECT_TRUE(N->FormActivate());
    EXPECT_EQ(ContaLog(QStringLiteral("Empresa não Cadastrada !")), 1);
    EXPECT_FALSE(Visao.AtivarHabilitado);
}

TEST_F(Nucleo, CloseWritesTheSixKeysInOrderAndTheyRestoreTheWindow)
{
    Inicia();
    // Changes made in the window after start-up; the close must write these, not what was loaded.
    Visao.Automatico = false;
    Visao.IntervaloMs = 750;
    N->FormClose();
    N.reset();
    QFile f(Ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(f.readAll());
    QStringList chaves;
    // Collects the key names in file order and skips section headers; the file uses CRLF line
    // ends.
    for (const QString& l : texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (!l.startsWith(u'['))
            chaves << l.section(u'=', 0, 0);
    EXPECT_EQ(chaves, (QStringList{"MONITORAR", "INTERVALO", "AUTOMATICO", "EMPRESA", "USUARIO", "ECF"}))
        << "the test wrote its keys in this order first; a close rewrites them in place";
    EXPECT_EQ(LerIni("PARAMETROS", "EMPRESA", ""), QStringLiteral("0001 - LOJA DEMO            - 12345678000195"));
    // Unchecked is written as "0", while the setup had written "-1".
    EXPECT_EQ(LerIni("PARAMETROS", "AUTOMATICO", ""), QStringLiteral("0"));
    EXPECT_EQ(LerIni("PARAMETROS", "INTERVALO", ""), QStringLiteral("750"));

    // A second core on a new window shows that the written values restore it: the full company
    // text selects item 0 again.
    TVisaoMemoria outra;
    TNucleoTeskVado segundo(outra);
    ASSERT_TRUE(segundo.FormCreate());
    EXPECT_EQ(outra.Dir, Mon);
    EXPECT_EQ(outra.IntervaloMs, 750);
    EXPECT_FALSE(outra.Automatico);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(outra.Selecao[i], 0);
    segundo.FormClose(false);
}

// An INI edited by hand: the keys still load, the lines that are not key=value are named in one
// attention line, and the close writes them back where they were.
TEST_F(Nucleo, HandEditedIniLoadsItsKeysNamesTheOtherLinesAndKeepsThem)
{
    QFile f(Ini);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Two lines that are not key=value: free text, and a section header without its closing
    // bracket.
    f.write("anotado pelo tecnico\r\n[PARAMETROS\r\n");
    f.close();
    Inicia();
    EXPECT_EQ(Visao.Dir, Mon);
    EXPECT_EQ(Visao.IntervaloMs, 500);
    QStringList atencoes = Log_->LtLog().filter(QStringLiteral("Linhas ignoradas"));
    ASSERT_EQ(atencoes.size(), 1) << Log().toStdString();
    EXPECT_TRUE(atencoes[0].contains(QStringLiteral("8 \"anotado pelo tecnico\", 9 \"[PARAMETROS\""))) << atencoes[0].toStdString();
    N->FormClose();
    N.reset();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray depois = f.readAll();
    EXPECT_TRUE(depois.endsWith("\r\nanotado pelo tecnico\r\n[PARAMETROS\r\n")) << depois.toStdString();
    // Nine line ends: one header, six keys and the two kept lines, so nothing was added or
    // dropped.
    EXPECT_EQ(depois.count("\r\n"), 9) << depois.toStdString();
}

TEST_F(Nucleo, FreshIniGetsItsKeysInTheCloseOrder)
{
    // Without the file, the close uses its own order, which differs from the setup's: INTERVALO
    // and AUTOMATICO come before MONITORAR.
    QFile::remove(Ini);
    Inicia();
    N->FormClose();
    N.reset();
    QFile f(Ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList chaves;
    for (const QString& l : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        if (!l.startsWith(u'['))
            chaves << l.section(u'=', 0, 0);
    EXPECT_EQ(chaves, (QStringList{"INTERVALO", "AUTOMATICO", "MONITORAR", "EMPRESA", "USUARIO", "ECF"}));
}

TEST_F(Nucleo, MissingDataDriveClosesTheWindowAtActivation)
{
    // The flag that a missing data drive sets, raised by hand, so activation closes the window
    // before loading anything.
    Sys_.Fechar = true;
    N = std::make_unique<TNucleoTeskVado>(Visao);
    N->FormCreate();
    EXPECT_FALSE(N->FormActivate());
    EXPECT_TRUE(Visao.Fechada);
    EXPECT_EQ(ContaLog(QStringLiteral("Aguarde carregando dados")), 0);
    EXPECT_FALSE(N->Controladores().Completo());
}

// --- Parameter loading -------------------------------------------------------------------------

TEST_F(Nucleo, ParameterLoadFailuresNameWhatIsMissingAndKeepAtivarOff)
{
    // Each case deletes one table that the parameter load needs, after creation and before the
    // second activation.
    const struct
    {
        const char* caso;
        std::function<void()> estraga;
        const char* linha;
    } casos[] = {
        {"no coupon parameters",
         [] {
             TVEN_P_CUPOMController c;
             ASSERT_TRUE(c.daoP_CUPOM->Excluir({}, {}));
         },
         "Erro   : Parametros não Cadastrado para esta Empresa !"},
        {"destination unknown",
         [] {
             TVEN_DESTINController c;
             ASSERT_TRUE(c.daoDESTIN->Excluir({}, {}));
         },
         "Erro   : Codigo da destinação da P_Cupom está incorreto !"},
        {"company unknown",
         [] {
             TCAD_EMPRESASController c;
             ASSERT_TRUE(c.daoEMPRESAS->Excluir({}, {}));
         },
         "Erro   : Empresa não Cadastrada !"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A new core each round; the one before was closed and its removed rows were restored at
        // the end of the loop.
        Inicia();
        c.estraga();
        ASSERT_TRUE(N->FormActivate());
        EXPECT_EQ(ContaLog(QString::fromUtf8(c.linha)), 1);
        // Besides its own line, each case logs the general failure line once.
        EXPECT_EQ(ContaLog(QStringLiteral("Erro   : Parametros não carregados verificar !")), 1);
        EXPECT_FALSE(Visao.Monitoramento.Ativo);
        EXPECT_EQ(Visao.Monitoramento.Titulo, QStringLiteral("Tesk - Vado (Não Monitorando)"));
        EXPECT_FALSE(Visao.AtivarHabilitado);
        EXPECT_TRUE(Visao.FecharHabilitado);
        N->FormClose(false);
        N.reset();
        CriarDemoERP(TSessao::Padrao(), TDateTime::Now());  // puts the removed rows back
    }
}

TEST_F(Nucleo, UnknownCarrierLoadsAndKeepsTheCarrierFieldsOfBefore)
{
    Inicia();
    // Values from before, set by hand, to see that a load with no carrier row leaves them as they
    // are.
    Sys_.Nome_Fantasia_Transport = QStringLiteral("DE OUTRA EMPRESA");
    Sys_.Placa_do_Veiculo = QStringLiteral("AAA0000");
    Sys_.Codigo_do_Cliente = QStringLiteral("999999");
    TVEN_TRANSPORController t;
    ASSERT_TRUE(t.daoTRANSPOR->Excluir({}, {}));
    EXPECT_TRUE(N->CarregarParametros());
    EXPECT_EQ(Sys_.Nome_Fantasia_Transport, QStringLiteral("DE OUTRA EMPRESA"));
    EXPECT_EQ(Sys_.Placa_do_Veiculo, QStringLiteral("AAA0000"));
    // The coupon parameters' client replaces the one of CAD_SYSTABLE taken at creation.
    EXPECT_EQ(Sys_.Codigo_do_Cliente, QStringLiteral("000001"));
}

// --- Ativar and the monitoring cycle ---------------------------------------------------------

TEST_F(Nucleo, AtivarTogglesAndTakesTheIntervalAndTheChosenItems)
{
    Grava("AUTOMATICO", QStringLiteral("0"));
    Inicia();
    // An interval of 0 is ignored, so the timer keeps its 500.
    Visao.IntervaloMs = 0;
    N->actAtivarExecute();
    EXPECT_TRUE(Visao.Monitoramento.Ativo);
    EXPECT_EQ(Visao.Monitoramento.TituloAcao, QStringLiteral("Desativar"));
    EXPECT_EQ(N->IntervaloTimer(), 500) << "an interval of 0 leaves the timer's";
    Visao.IntervaloMs = 2000;
    // -1 means no selection, so turning off puts an empty ECF into Sys_.
    Visao.Selecao[int(TLista::ECF)] = -1;
    N->actAtivarExecute();
    EXPECT_FALSE(Visao.Monitoramento.Ativo);
    EXPECT_EQ(Visao.Monitoramento.Titulo, QStringLiteral("Tesk - Vado (Não Monitorando)"));
    EXPECT_EQ(N->IntervaloTimer(), 2000);
    EXPECT_TRUE(Sys_.Numero_do_ECF.isEmpty());
}

TEST_F(Nucleo, FolderWithoutCouponFilesDoesNothingAndWritesNothing)
{
    Inicia();
    // Only a companion .A01 file, with no coupon file: the tick runs no task and adds no log line.
    Arquivo(QStringLiteral("00000001.A01"));
    const qsizetype linhas = Log_->LtLog().size();
    N->Timer1Timer();
    EXPECT_TRUE(Tarefas.empty());
    EXPECT_EQ(Log_->LtLog().size(), linhas);
    EXPECT_TRUE(Visao.Monitoramento.Ativo);
}

TEST_F(Nucleo, ThreeNewFilesRunThreeTasksInTheSearchOrderWithinOneTick)
{
    Inicia();
    for (const char* n : {"00000003.S01", "00000001.S01", "00000002.S01"})
        Arquivo(QString::fromLatin1(n));
    N->Timer1Timer();
    ASSERT_EQ(Tarefas.size(), 3u);
    // Tasks follow the folder's own listing order, neither the creation order nor the alphabetical
    // one.
    EXPECT_EQ(Nomes(), OrdemDaPasta());
    for (const TTarefaVista& t : Tarefas) {
        EXPECT_EQ(t.Empresa, QStringLiteral("0001"));
        EXPECT_EQ(t.CGC, QStringLiteral("12345678000195"));
        EXPECT_EQ(t.Usuario, QStringLiteral("0001"));
        EXPECT_EQ(t.Nome, QStringLiteral("OPERADOR DEMO"));
        EXPECT_EQ(t.Diretorio, Mon);
        // Every task carries the session's codes and the monitored directory, and gets the core's
        // file list.
        EXPECT_TRUE(t.ComLista);
    }
}

TEST_F(Nucleo, ListedFirstFileBlocksTheTickButAListedLaterFileDoesNot)
{
    Inicia();
    for (const char* n : {"00000001.S01", "00000002.S01", "00000003.S01"})
        Arquivo(QString::fromLatin1(n));
    const QStringList ordem = OrdemDaPasta();

    // When the first file found is marked as listed, the whole tick is skipped. When only the last
    // one is marked, no file is stopped, the listed one included.
    Lista(ordem.first());
    N->Timer1Timer();
    EXPECT_TRUE(Tarefas.empty()) << "the first file found is listed";

    N->cdsArquivos()->EmptyDataSet();
    Lista(ordem.last());
    N->Timer1Timer();
    EXPECT_EQ(Nomes(), ordem) << "later files are not looked up, the listed one gets its task too";
}

TEST_F(Nucleo, DirectoryWithoutTrailingSeparatorStillFindsItsFiles)
{
    // chopped(1) drops the trailing separator from the monitored directory.
    Grava("MONITORAR", Mon.chopped(1));
    Inicia();
    Arquivo(QStringLiteral("00000001.S01"));
    N->Timer1Timer();
    ASSERT_EQ(Tarefas.size(), 1u);
    EXPECT_EQ(Tarefas[0].Diretorio, Mon) << "the task gets the directory with its separator";
}

TEST_F(Nucleo, MissingOnlineFolderIsSilentAndMonitoringStaysOn)
{
    Inicia();
    // Only ONLINE is removed and the monitored directory stays: the tick finds nothing and says
    // nothing.
    QDir(Mon + QStringLiteral("ONLINE")).removeRecursively();
    const qsizetype linhas = Log_->LtLog().size();
    N->Timer1Timer();
    EXPECT_TRUE(Visao.Monitoramento.Ativo);
    EXPECT_EQ(Log_->LtLog().size(), linhas);
}

// A folder the session already monitored drops out (a share or drive gone, a folder moved, a file
// where the folder was): one error line naming it however many ticks it stays away, the timer on,
// no markers, and the next tick after it is back imports again and says so.
TEST_F(Nucleo, VanishedFolderOfAMonitoredSessionKeepsTheTimerOnAndResumesWhenBack)
{
    const struct
    {
        const char* caso;
        const char* pasta;  // under the monitored directory; "" is the directory itself
        bool arquivoNoLugar;
    } casos[] = {
        {"monitored directory moved away", "", false},
        {"ONLINE moved away", "ONLINE", false},
        {"a plain file where ONLINE was", "ONLINE", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Inicia();
        Arquivo(QStringLiteral("00000001.S01"));
        N->Timer1Timer();
        ASSERT_EQ(Nomes(), QStringList{QStringLiteral("00000001.S01")});
        // Removed as an import would remove it, so only the second file can produce a task after
        // the folder comes back.
        QFile::remove(Mon + QStringLiteral("ONLINE/00000001.S01"));

        const QString alvo = QDir::cleanPath(Mon + QString::fromLatin1(c.pasta));
        const QString fora = FPasta.path() + QStringLiteral("/fora");
        ASSERT_TRUE(QDir().rename(alvo, fora));
        if (c.arquivoNoLugar) {
            QFile f(alvo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The error names the folder in native separators, with a trailing separator.
        const QString linha = QStringLiteral("Erro   : Pasta inacessível: ") + QDir::toNativeSeparators(alvo + u'/');
        // Three ticks but one error line: the absence is reported once until the folder returns.
        for (int tick = 0; tick < 3; ++tick)
            N->Timer1Timer();
        EXPECT_EQ(ContaLog(linha), 1) << Log().toStdString();
        EXPECT_TRUE(Visao.Monitoramento.Ativo);
        EXPECT_TRUE(Visao.Marcadores.isEmpty());
        // A vanished folder does not count as a failed cycle.
        EXPECT_FALSE(N->UltimoCicloFalhou());

        if (c.arquivoNoLugar) {
            ASSERT_TRUE(QFile::remove(alvo));
        }
        ASSERT_TRUE(QDir().rename(fora, alvo));
        Arquivo(QStringLiteral("00000002.S01"));
        N->Timer1Timer();
        EXPECT_EQ(Nomes(), (QStringList{"00000001.S01", "00000002.S01"}));
        EXPECT_EQ(ContaLog(QStringLiteral("Pasta acessível de novo: ") + QDir::toNativeSeparators(alvo + u'/')), 1);
        // Still one: the folder's return does not repeat the error.
        EXPECT_EQ(ContaLog(linha), 1);

        QFile::remove(Mon + QStringLiteral("ONLINE/00000002.S01"));
        // Per-case cleanup, so the next round starts with no tasks and no open core.
        Tarefas.clear();
        N->FormClose(false);
        N.reset();
    }
}

// The rule of a setting to correct still holds for a directory that no cycle found complete.
TEST_F(Nucleo, DirectoryMissingBeforeAnyCompleteCycleStillStopsMonitoring)
{
    Inicia();
    Arquivo(QStringLiteral("00000001.S01"));
    N->Timer1Timer();
    ASSERT_EQ(Tarefas.size(), 1u);
    // Another directory typed in, which does not exist: not the one that was monitored.
    Visao.Dir = FPasta.path() + QStringLiteral("/outra/");
    // This directory was never found complete by a cycle, so it counts as a setting to correct:
    // monitoring stops, the field gets a marker, and no "Pasta inacessível" line is written.
    N->Timer1Timer();
    EXPECT_FALSE(Visao.Monitoramento.Ativo);
    ASSERT_EQ(Visao.Marcadores.size(), 1);
    EXPECT_EQ(Visao.Marcadores[0].first, TCampoTela::DirMonitorar);
    EXPECT_EQ(ContaLog(QStringLiteral("Pasta inacessível")), 0);
}

TEST_F(Nucleo, IncompleteSessionStopsMonitoringWithItsLinesAndMarkers)
{
    Inicia();
    Arquivo(QStringLiteral("00000001.S01"));
    Visao.Selecao[int(TLista::ECF)] = -1;
    N->actAtivarExecute();  // off, taking the empty ECF
    N->actAtivarExecute();  // on again
    ASSERT_TRUE(Visao.Monitoramento.Ativo);
    // Set to another page, to see that the failure brings the settings page back.
    Visao.Pagina = IVisaoTeskVado::TPagina::ListaArquivos;
    N->Timer1Timer();
    EXPECT_TRUE(Tarefas.empty());
    EXPECT_FALSE(Visao.Monitoramento.Ativo);
    EXPECT_EQ(Visao.Monitoramento.TituloAcao, QStringLiteral("Ativar"));
    EXPECT_EQ(Visao.Pagina, IVisaoTeskVado::TPagina::Configuracoes);
    ASSERT_EQ(Visao.Marcadores.size(), 1);
    EXPECT_EQ(Visao.Marcadores[0].first, TCampoTela::ECF);
    EXPECT_EQ(Visao.Marcadores[0].second, QStringLiteral("Informe o número do ECF"));
    EXPECT_EQ(ContaLog(QStringLiteral("Erro   : Falta o numero do ECF em Sys_.")), 1);
    // The only failure named is the missing ECF; nothing about the day closing is logged.
    EXPECT_EQ(ContaLog(QStringLiteral("redução Z")), 0);
}

TEST_F(Nucleo, EmptySessionReportsEveryMissingItemInOrderAndTheDayClosing)
{
    // No day-closing rows and, after creation, a blank Sys_: every check of the cycle fails.
    SemFechamentos();
    N = std::make_unique<TNucleoTeskVado>(Visao);
    N->FormCreate();
    // Cleared after FormCreate, which had filled Sys_.
    Sys_ = TSys{};
    Visao.Dir = FPasta.path() + QStringLiteral("/nao-existe/");
    N->Timer1Timer();
    const QList<QPair<TCampoTela, QString>> esperados{
        {TCampoTela::DirMonitorar, QStringLiteral("Diretório para monitoramento inexistente")},
        {TCampoTela::Empresas, QStringLiteral("Informe o código da Empresa")},
        {TCampoTela::Empresas, QStringLiteral("Informe o CGC da Empresa")},
        {TCampoTela::Usuarios, QStringLiteral("Informe o código do usuário")},
        {TCampoTela::Usuarios, QStringLiteral("Informe o nome do usuário")},
        {TCampoTela::ECF, QStringLiteral("Informe o número do ECF")}};
    EXPECT_EQ(Visao.Marcadores, esperados);
    // Focus goes to the ECF field, the last one marked.
    EXPECT_EQ(Visao.Foco, TCampoTela::ECF);
    QStringList erros;
    for (const QString& l : Log_->LtLog())
        if (l.contains(QStringLiteral("Erro   : ")))
            erros << l.mid(l.indexOf(QStringLiteral("Erro   : ")) + 9).trimmed().chopped(1).trimmed();
    EXPECT_EQ(erros, (QStringList{"Diretório para monitoramento inexistente", "Falta o código da empresa em Sys_.",
                                  "Falta o CGC da Empresa em Sys_.", "Falta o código do usuário em Sys_.",
                                  "Falta o nome do usuário em Sys_.", "Falta o numero do ECF em Sys_.",
                                  "Ainda não foi feita a importação da redução Z !"}));

    // A second incomplete cycle replaces the markers rather than adding to them.
    const int conjuntos = Visao.ConjuntosMarcadores;
    N->Timer1Timer();
    // ConjuntosMarcadores grows by one set shown, while the count of markers stays at 6.
    EXPECT_EQ(Visao.ConjuntosMarcadores, conjuntos + 1);
    EXPECT_EQ(Visao.Marcadores.size(), 6);
}

TEST_F(Nucleo, TickDuringACycleIsSkippedAndAStopRequestEndsBeforeTheNextFile)
{
    Inicia();
    for (const char* n : {"00000001.S01", "00000002.S01", "00000003.S01"})
        Arquivo(QString::fromLatin1(n));
    int aninhados = 0;
    AoExecutar = [&](TExecCmd&) {
        // Every task runs with the cycle flag raised.
        EXPECT_TRUE(N->EmCiclo());
        const size_t antes = Tarefas.size();
        N->Timer1Timer();  // the log's screen trim or the warm-up let a tick in
        aninhados += int(Tarefas.size() - antes);
    };
    N->Timer1Timer();
    EXPECT_EQ(Tarefas.size(), 3u);
    // The nested ticks added no task: a tick during a cycle is skipped.
    EXPECT_EQ(aninhados, 0);
    EXPECT_FALSE(N->EmCiclo());

    Tarefas.clear();
    AoExecutar = {};
    // A stop is requested once the first task is recorded; the executor checks before each task,
    // so exactly one runs.
    N->DefinirPedidoParada([this] { return !Tarefas.empty(); });
    N->Timer1Timer();
    EXPECT_EQ(Tarefas.size(), 1u);
}

// What reaches the core from an event place in the middle of a cycle: "Desativar" switches
// monitoring off at once and no further file is started; a close does the same. Either way the
// progress bar that counted the files goes away.
TEST_F(Nucleo, DesativarOrACloseDuringACycleStopsAfterTheFileInProgress)
{
    const struct
    {
        const char* caso;
        bool fechar;
        int primeiro;
    } casos[] = {{"Desativar", false, 1}, {"close", true, 11}};
    Inicia();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // No end request from an earlier round carries over into this one.
        GuardaEventos().Reinicia();
        N->cdsArquivos()->EmptyDataSet();
        for (const QString& n : OrdemDaPasta())
            QFile::remove(Mon + QStringLiteral("ONLINE/") + n);
        for (int i = c.primeiro; i < c.primeiro + 3; ++i)
            Arquivo(QStringLiteral("%1.S01").arg(i, 8, 10, QChar(u'0')));
        if (!N->Monitorando())
            N->actAtivarExecute();
        Tarefas.clear();
        int maximo = 0;
        AoExecutar = [&](TExecCmd&) {
            // Read during the first task: the progress maximum is the three files found.
            maximo = Ui.FMaximo;
            EXPECT_TRUE(Ui.FVisivel);
            if (c.fechar)
                GuardaEventos().PedirFim();
            else
                N->actAtivarExecute();
        };
        N->Timer1Timer();
        EXPECT_EQ(Tarefas.size(), 1u);
        EXPECT_EQ(maximo, 3) << "files found";
        EXPECT_FALSE(Ui.FVisivel);
        // Desativar turns monitoring off; a close ends the cycle but leaves the monitoring flag
        // on.
        EXPECT_EQ(N->Monitorando(), c.fechar);
        // A tick after a close starts nothing.
        if (c.fechar) {
            AoExecutar = {};
            N->Timer1Timer();
            EXPECT_EQ(Tarefas.size(), 1u);
        }
    }
    GuardaEventos().Reinicia();
}

TEST_F(Nucleo, ATickDuringOtherWorkDoesNothing)
{
    Inicia();
    Arquivo(QStringLiteral("00000001.S01"));
    // Each kind of other work in turn: a tick under any of them starts nothing, and once none runs
    // the next tick imports.
    for (auto trabalho : {TGuardaEventos::TTrabalho::ReducaoZ, TGuardaEventos::TTrabalho::Ativacao,
                          TGuardaEventos::TTrabalho::Atualizacao}) {
        const TGuardaEventos::TEmCurso emCurso(trabalho);
        N->Timer1Timer();
    }
    EXPECT_TRUE(Tarefas.empty());
    N->Timer1Timer();
    EXPECT_EQ(Tarefas.size(), 1u);
}

TEST_F(Nucleo, TaskExceptionEndsTheCycleAsAnErrorLineAndMonitoringStaysOn)
{
    Inicia();
    Arquivo(QStringLiteral("00000001.S01"));
    Arquivo(QStringLiteral("00000002.S01"));
    // Thrown in the first task, so the second file is never started.
    AoExecutar = [](TExecCmd&) { throw EInOutError(QStringLiteral("Erro ao apagar: X")); };
    N->Timer1Timer();
    EXPECT_EQ(Tarefas.size(), 1u);
    EXPECT_TRUE(N->UltimoCicloFalhou());
    EXPECT_EQ(ContaLog(QStringLiteral("Erro   : Erro ao apagar: X")), 1);
    EXPECT_TRUE(Visao.Monitoramento.Ativo);
    EXPECT_FALSE(N->EmCiclo());
}

TEST_F(Nucleo, ChosenFolderEmptiesTheFileList)
{
    Inicia();
    Lista(QStringLiteral("00000001.S01"));
    // Choosing a folder empties the list but keeps its table open.
    N->PastaEscolhida(QStringLiteral("/outra/pasta/"));
    EXPECT_TRUE(N->cdsArquivos()->IsEmpty());
    EXPECT_TRUE(N->cdsArquivos()->Active());
    EXPECT_EQ(Visao.Dir, QStringLiteral("/outra/pasta/"));
}

// --- Day-closing check ---------------------------------------------------------------------

TEST_F(Nucleo, DayClosingCheck)
{
    Inicia();
    // A known counter skips the table. Today's row of the company fills Sys_.Numero_do_CRO with
    // two digits ("5" becomes "05", "123" becomes "12"). Only yesterday's row, or another
    // company's, gives false and leaves the counter empty.
    const struct
    {
        const char* caso;
        const char* croAntes;
        const char* empresaDaLinha;  // nullptr: no row at all
        int diasAtras;
        const char* croDaLinha;
        bool resultado;
        const char* croDepois;
    } casos[] = {
        {"counter known: the table is not read", "07", nullptr, 0, "", true, "07"},
        {"today's row with 5", "", "0001", 0, "5", true, "05"},
        {"a longer counter keeps its first two digits", "", "0001", 0, "123", true, "12"},
        {"only yesterday's row", "", "0001", 1, "5", false, ""},
        {"another company's row of today", "", "0002", 0, "5", false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        SemFechamentos();
        if (c.empresaDaLinha)
            DiaDeFechamento(QString::fromLatin1(c.empresaDaLinha), Hoje.addDays(-c.diasAtras),
                            QString::fromLatin1(c.croDaLinha));
        Sys_.Numero_do_CRO = QString::fromLatin1(c.croAntes);
        EXPECT_EQ(N->VerificarReducaoZ(), c.resultado);
        EXPECT_EQ(Sys_.Numero_do_CRO, QString::fromLatin1(c.croDepois));
        // The controller the check used is released after each call.
        EXPECT_EQ(N->Controladores().VEN_ECF_C, nullptr);
    }

    SemFechamentos();
    DiaDeFechamento("0001", Hoje, "x");
    Sys_.Numero_do_CRO.clear();
    // A counter that is not a number raises EConvertError, and the controller is still released.
    EXPECT_THROW(N->VerificarReducaoZ(), EConvertError);
    EXPECT_EQ(N->Controladores().VEN_ECF_C, nullptr);
}

TEST_F(Nucleo, WithoutTodaysDayClosingTheCycleStopsAndImportsNothing)
{
    SemFechamentos();
    // Only yesterday's row, so the day-closing check fails at the first tick.
    DiaDeFechamento("0001", Hoje.addDays(-1), "5");
    Inicia();
    Arquivo(QStringLiteral("00000001.S01"));
    N->Timer1Timer();
    EXPECT_TRUE(Tarefas.empty());
    EXPECT_FALSE(Visao.Monitoramento.Ativo);
    // A day-closing failure marks no field.
    EXPECT_TRUE(Visao.Marcadores.isEmpty());
    EXPECT_EQ(ContaLog(QStringLiteral("Erro   : Ainda não foi feita a importação da redução Z !")), 1);

    // The import of yesterday's reduction fills the counter: the next cycle goes on without a row of today.
    Sys_.Numero_do_CRO = QStringLiteral("05");
    // Ativar again once the counter is set; the check now passes on the counter alone.
    N->actAtivarExecute();
    N->Timer1Timer();
    EXPECT_EQ(Tarefas.size(), 1u);
}

}  // namespace

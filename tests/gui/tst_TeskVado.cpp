// The main window over the session core, offscreen: configuration file, actions and captions,
// the cycle's markers, the tray, the log box, the exception handler and the program's start.
#include <QProgressBar>  // before uUIDesktop.h, whose inline setter needs the whole type

#include "AuxGui.h"

#include "gui/uAplicacao.h"
#include "support/uBibliot.h"
#include "engine/uEsquemaERP.h"
#include "support/uErros.h"
#include "app/uInicio.h"
#include "support/uLog.h"
#include "engine/uMemTable.h"
#include "engine/uQuery.h"
#include "gui/uSplash.h"
#include "support/uSys.h"
#include "gui/uTeskVado.h"
#include "gui/uUIDesktop.h"
#include "support/uGuardaEventos.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSpinBox>
#include <QCheckBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs one statement that returns no rows against the database named by the alias. Tests use it to
// change the demo data before a window is made.
void Executa(const QString& alias, const QString& sql)
{
    TQuery q;
    q.SetDatabaseName(alias);
    q.SQL().Add(sql);
    q.ExecSQL();
}

// These are the two captions the window shows. Tests read the monitoring state by comparing the
// title and the tray tool tip with them.
const QString Monitorando = QStringLiteral("Tesk - Vado (Monitorando)");
const QString Parado = QStringLiteral("Tesk - Vado (Não Monitorando)");

// A demo data drive (company 0001, user 0001, ECF 01, today's day-closing row), a fixed clock,
// the INI in the temporary folder and the desktop's UI port.
class JanelaTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        // The clock is fixed before the demo data is built, so today's day-closing row is written
        // for the fixed day and not the machine's.
        TDateTime::RelogioDeTeste([] { return QDateTime(QDate(2026, 3, 20), QTime(10, 0)); });
        // The session is emptied so that nothing from an earlier test carries over into the
        // program start.
        Sys_ = TSys{};
        DefinirUI(&Ui);
        Raiz = FPasta.path() + QStringLiteral("/drive");
        QDir().mkpath(Raiz + QStringLiteral("/Sistemas"));
        // The program starts on the new drive root. If it asks to close here, the start failed and
        // every check after it would mean nothing.
        FInicio = std::make_unique<TInicioPrograma>(QStringList{Raiz});
        ASSERT_FALSE(Sys_.Fechar);
        CriarDemoERP(TSessao::Padrao(), TDateTime::Date());
        // Monitorada ends in a separator, as a chosen folder does, and gets an ONLINE subfolder
        // inside it.
        Monitorada = FPasta.path() + QStringLiteral("/ruxo/");
        QDir().mkpath(Monitorada + QStringLiteral("ONLINE"));
        Ini = FPasta.path() + QStringLiteral("/teskvado.ini");
        DefinirArquivoIni(Ini);
    }

    void TearDown() override
    {
        // Teardown runs in reverse order: the window goes before the program start object. Then
        // the INI path, the UI port and the clock are cleared, because tests without this fixture
        // must not see them.
        Janela.reset();
        FInicio.reset();
        DefinirArquivoIni(QString());
        DefinirUI(nullptr);
        TDateTime::RelogioDeTeste({});
        Sys_ = TSys{};
    }

    // Writes a fresh INI with a single section and CRLF line ends, replacing any earlier file. For
    // example, {"AUTOMATICO=0"} becomes "[PARAMETROS]\r\nAUTOMATICO=0\r\n".
    void EscreveIni(const QStringList& linhas)
    {
        QFile f(Ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((QStringLiteral("[PARAMETROS]\r\n") + linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    // Reads the INI back as Latin-1 and splits it on CRLF, dropping empty lines. A missing file
    // gives an empty list, which the close tests use to tell that nothing has been saved yet.
    QStringList LinhasIni() const
    {
        QFile f(Ini);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // The window as the program makes it: the UI port bound to its progress bar, the update
    // check replaced by a counter.
    TfrmTeskVado& Cria()
    {
        Janela = std::make_unique<TfrmTeskVado>();
        // The bar and the window are bound to the port before the window is shown, so progress and
        // dialogs from the first load reach this window.
        Ui.DefinirBarraProgresso(Janela->cxProgressBar1);
        Ui.DefinirJanela(Janela.get());
        // Counting calls instead of running the real check keeps the tests off the network. Each
        // activation that reloads adds one.
        Janela->VerificarAtualizacao = [this] { ++Verificacoes; };
        return *Janela;
    }

    // True when any line of the global log contains the fragment. False when there is no log at
    // all, as after the window has closed.
    bool NoLog(const QString& trecho) const
    {
        if (!Log_)
            return false;
        for (const QString& l : Log_->LtLog())
            if (l.contains(trecho))
                return true;
        return false;
    }

    QString Raiz;
    QString Monitorada;
    QString Ini;
    TUIDesktop Ui;
    std::unique_ptr<TfrmTeskVado> Janela;
    int Verificacoes = 0;

private:
    // The temporary folder and all its contents are removed when the fixture is destroyed, after
    // TearDown has released everything that uses them.
    QTemporaryDir FPasta;
    std::unique_ptr<TInicioPrograma> FInicio;
};

TEST_F(JanelaTeste, ConfiguracaoVoltaIgualEGravaAsChavesNaOrdem)
{
    // First run: no file; the user fills the window and closes it.
    QString empresa, usuario, ecf;
    {
        TfrmTeskVado& w = Cria();
        EXPECT_TRUE(w.edtDirMonitorar->text().isEmpty());
        EXPECT_FALSE(w.ckbIniciarAutomatico->isChecked());
        EXPECT_EQ(w.lkbEmpresas->currentIndex(), -1);
        w.edtDirMonitorar->setText(Monitorada);
        w.edtIntervalo->setValue(2500);
        w.ckbIniciarAutomatico->setChecked(true);
        // The demo data has one company, one user and one ECF, so each combo box has exactly one
        // row to pick.
        for (QComboBox* c : {w.lkbEmpresas, w.lkbUsuarios, w.lkbECF}) {
            ASSERT_EQ(c->count(), 1);
            c->setCurrentIndex(0);
        }
        empresa = w.lkbEmpresas->currentText();
        usuario = w.lkbUsuarios->currentText();
        ecf = w.lkbECF->currentText();
        // What is saved is the combo box's full text, not only the code, and the next run restores
        // it.
        EXPECT_TRUE(empresa.startsWith(QStringLiteral("0001 - LOJA DEMO            - ")));
        // Closing the window saves its settings to the INI.
        w.close();
    }
    // The keys are written in this fixed order under one section, and a checked box is written as
    // -1.
    EXPECT_EQ(LinhasIni(), (QStringList{QStringLiteral("[PARAMETROS]"), QStringLiteral("INTERVALO=2500"),
                                        QStringLiteral("AUTOMATICO=-1"), QStringLiteral("MONITORAR=") + Monitorada,
                                        QStringLiteral("EMPRESA=") + empresa, QStringLiteral("USUARIO=") + usuario,
                                        QStringLiteral("ECF=") + ecf}));

    // The next run shows exactly that; an unchecked box and an interval of 0 read back too.
    Janela.reset();
    {
        TfrmTeskVado& w = Cria();
        EXPECT_EQ(w.edtDirMonitorar->text(), Monitorada);
        EXPECT_EQ(w.edtIntervalo->value(), 2500);
        // The saved interval reaches the timer as soon as the window is made. The timer does not
        // run until an activation starts it.
        EXPECT_EQ(w.Timer1->interval(), 2500);
        EXPECT_FALSE(w.Timer1->isActive());
        EXPECT_TRUE(w.ckbIniciarAutomatico->isChecked());
        EXPECT_EQ(w.lkbEmpresas->currentText(), empresa);
        EXPECT_EQ(w.lkbUsuarios->currentText(), usuario);
        EXPECT_EQ(w.lkbECF->currentText(), ecf);
        w.ckbIniciarAutomatico->setChecked(false);
        w.edtIntervalo->setValue(0);
        w.close();
    }
    const QStringList linhas = LinhasIni();
    EXPECT_TRUE(linhas.contains(QStringLiteral("AUTOMATICO=0")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("INTERVALO=0")));
    Janela.reset();
    // An interval of 0 leaves the timer at its own 1000 ms.
    TfrmTeskVado& w = Cria();
    EXPECT_FALSE(w.ckbIniciarAutomatico->isChecked());
    EXPECT_EQ(w.Timer1->interval(), 1000);
}

TEST_F(JanelaTeste, AcoesECaptionsDaCargaQueDaCertoEDaQueFalha)
{
    struct Caso
    {
        const char* nome;
        bool automatico;
        bool semParametrosCupom;
        bool ativarHabilitado;
        QString titulo;
        const char* acao;
    };
    // Each case writes the INI and changes the data as needed, then compares the window before and
    // after its first activation.
    const Caso casos[] = {
        {"automático e parâmetros", true, false, true, Monitorando, "Desativar"},
        {"sem automático", false, false, true, Parado, "Ativar"},
        {"parâmetros do cupom faltando", true, true, false, Parado, "Ativar"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Janela.reset();
        Verificacoes = 0;
        Sys_ = TSys{};
        // Deleting every P_CUPOM row leaves the company without parameters, so the load logs it
        // and Ativar stays disabled.
        if (c.semParametrosCupom)
            Executa(QStringLiteral("N_VENDAS"), QStringLiteral("DELETE FROM \"P_CUPOM\""));
        EscreveIni({QStringLiteral("AUTOMATICO=") + (c.automatico ? QStringLiteral("-1") : QStringLiteral("0")),
                    QStringLiteral("INTERVALO=3000"), QStringLiteral("MONITORAR=") + Monitorada,
                    QStringLiteral("EMPRESA=0001"), QStringLiteral("USUARIO=0001"), QStringLiteral("ECF=01")});
        TfrmTeskVado& w = Cria();
        // Before the first activation loads the data, all three actions are disabled and the
        // caption says not monitoring.
        EXPECT_FALSE(w.actAtivar->isEnabled());
        EXPECT_FALSE(w.actImportaZ->isEnabled());
        EXPECT_FALSE(w.actFechar->isEnabled());
        EXPECT_EQ(w.windowTitle(), Parado);

        // Showing the window activates it, as the program's first showing does.
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // A short wait gives the event loop time after activation before the log and the actions
        // are read.
        QTest::qWait(20);
        EXPECT_TRUE(NoLog(QStringLiteral("Ok     : Dados carregados com sucesso")));
        EXPECT_EQ(w.actAtivar->isEnabled(), c.ativarHabilitado);
        EXPECT_TRUE(w.actImportaZ->isEnabled());
        EXPECT_TRUE(w.actFechar->isEnabled());
        EXPECT_EQ(w.windowTitle(), c.titulo);
        EXPECT_EQ(w.TrayIcon1->toolTip(), c.titulo);
        EXPECT_EQ(w.actAtivar->text(), QString::fromUtf8(c.acao));
        // The timer runs only when the caption says monitoring, that is, only for the automatic
        // case with parameters.
        EXPECT_EQ(w.Timer1->isActive(), c.titulo == Monitorando);
        EXPECT_EQ(w.Timer1->interval(), 3000);
        EXPECT_FALSE(w.cxProgressBar1->isVisible());
        // The load sets the bar's maximum and hides the bar again when it ends.
        EXPECT_EQ(w.cxProgressBar1->maximum(), 13);
        EXPECT_EQ(NoLog(QStringLiteral("Parametros não Cadastrado para esta Empresa !")), c.semParametrosCupom);
        EXPECT_EQ(NoLog(QStringLiteral("Parametros não carregados verificar !")), c.semParametrosCupom);
        // One activation means exactly one update check.
        EXPECT_EQ(Verificacoes, 1);

        // Only a case with Ativar enabled can toggle, and it starts from whichever state the load
        // left.
        if (c.ativarHabilitado) {
            // "Ativar"/"Desativar" flips all three places together.
            const bool antes = w.Timer1->isActive();
            w.actAtivar->trigger();
            EXPECT_EQ(w.Timer1->isActive(), !antes);
            EXPECT_EQ(w.windowTitle(), antes ? Parado : Monitorando);
            EXPECT_EQ(w.actAtivar->text(), antes ? QStringLiteral("Ativar") : QStringLiteral("Desativar"));
        }
        w.close();
    }
}

TEST_F(JanelaTeste, FocoQueVoltaDeOutraJanelaDoProgramaAtivaDeNovo)
{
    EscreveIni({QStringLiteral("AUTOMATICO=0"), QStringLiteral("EMPRESA=0001"), QStringLiteral("USUARIO=0001"),
                QStringLiteral("ECF=01")});
    TfrmTeskVado& w = Cria();
    // Each reload writes this line once, so the count is the number of activations that reloaded;
    // it is -1 when there is no log.
    const auto ativacoes = [] {
        return Log_ ? int(Log_->LtLog().filter(QStringLiteral("Aguarde carregando dados")).size()) : -1;
    };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ativacoes() == 1; })) << ativacoes();

    // Activating one of the program's own dialogs takes the focus away from the window but must
    // not reload.
    QDialog dialogo(&w);
    dialogo.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    EXPECT_EQ(ativacoes(), 1);
    dialogo.close();
    // A window manager gives the focus back to the dialog's parent; the offscreen platform
    // does not, so the test does it.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ativacoes() == 2; })) << ativacoes();
    // The second reload also ran the update check a second time.
    EXPECT_EQ(Verificacoes, 2);
}

TEST_F(JanelaTeste, CicloComSessaoIncompletaMarcaEDesliga)
{
    // The folder is gone and no ECF was ever chosen.
    EscreveIni({QStringLiteral("AUTOMATICO=-1"), QStringLiteral("MONITORAR=") + Monitorada + QStringLiteral("sumiu/"),
                QStringLiteral("EMPRESA=0001"), QStringLiteral("USUARIO=0001")});
    TfrmTeskVado& w = Cria();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.lkbECF->currentIndex(), -1);
    // With AUTOMATICO=-1, activation started the timer even though the session is incomplete.
    ASSERT_TRUE(w.Timer1->isActive());
    // Moving to the second tab and focusing another field lets the test see that the cycle brings
    // the first tab forward and moves the focus itself.
    w.cxPageControl1->setCurrentWidget(w.cxTabSheet2);
    w.edtIntervalo->setFocus();

    // Calling the tick handler directly runs one cycle without waiting for the timer.
    w.Timer1Timer();
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.windowTitle(), Parado);
    EXPECT_EQ(w.actAtivar->text(), QStringLiteral("Ativar"));
    EXPECT_EQ(w.cxPageControl1->currentWidget(), w.cxTabSheet1);
    // There are two problems, the folder and the ECF, so there are two markers. The company is
    // complete, so it gets none and logs no error.
    EXPECT_EQ(w.Marcas(), 2);
    EXPECT_EQ(w.focusWidget(), w.lkbECF);
    EXPECT_TRUE(NoLog(QStringLiteral("Erro   : Diretório para monitoramento inexistente")));
    EXPECT_TRUE(NoLog(QStringLiteral("Erro   : Falta o numero do ECF em Sys_.")));
    EXPECT_FALSE(NoLog(QStringLiteral("Falta o código da empresa")));
    // The marker icons sit beside their controls with the message as tool tip.
    const QList<QLabel*> icones = w.cxTabSheet1->findChildren<QLabel*>();
    QStringList dicas;
    for (QLabel* l : icones)
        if (!l->toolTip().isEmpty() && l->isVisible())
            dicas << l->toolTip();
    dicas.sort();
    EXPECT_EQ(dicas, (QStringList{QStringLiteral("Diretório para monitoramento inexistente"),
                                  QStringLiteral("Informe o número do ECF")}));
    // The folder's marker leaves the folder button whole, also after the window grows.
    for (const QSize tamanho : {w.size(), w.size() + QSize(180, 0)}) {
        w.resize(tamanho);
        QTest::qWait(20);
        for (QLabel* l : icones) {
            if (l->toolTip() != QStringLiteral("Diretório para monitoramento inexistente"))
                continue;
            EXPECT_TRUE(l->isVisible());
            EXPECT_EQ(l->parentWidget(), w.btnDirMonitora->parentWidget());
            EXPECT_FALSE(l->geometry().intersects(w.btnDirMonitora->geometry()))
                << l->geometry().x() << " vs button " << w.btnDirMonitora->geometry().x();
            // Nothing covers the button's centre, so a click there still reaches the button.
            EXPECT_EQ(w.btnDirMonitora->childAt(w.btnDirMonitora->rect().center()), nullptr);
        }
    }

    // The next incomplete cycle replaces the markers instead of piling them up.
    w.Timer1Timer();
    EXPECT_EQ(w.Marcas(), 2);
}

TEST_F(JanelaTeste, SelecaoSalvaQueNaoExisteMaisFicaVaziaEOCicloAponta)
{
    // Company 0009 is not in the demo data. The user, saved with its full text, is found.
    EscreveIni({QStringLiteral("AUTOMATICO=0"), QStringLiteral("MONITORAR=") + Monitorada,
                QStringLiteral("EMPRESA=0009 - LOJA QUE FECHOU       - 99999999000199"),
                QStringLiteral("USUARIO=0001 - OPERADOR DEMO"), QStringLiteral("ECF=01")});
    TfrmTeskVado& w = Cria();
    // An unknown saved company leaves the combo box unselected and empty. It does not add a row.
    EXPECT_EQ(w.lkbEmpresas->count(), 1);
    EXPECT_EQ(w.lkbEmpresas->currentIndex(), -1);
    EXPECT_TRUE(w.lkbEmpresas->currentText().isEmpty());
    EXPECT_EQ(w.lkbUsuarios->currentIndex(), 0);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The load logs the missing company and leaves Ativar disabled.
    EXPECT_TRUE(NoLog(QStringLiteral("Erro   : Empresa não Cadastrada !")));
    EXPECT_FALSE(w.actAtivar->isEnabled());

    // The cycle logs two errors for the company, for the code and for the CGC.
    w.Timer1Timer();
    EXPECT_TRUE(NoLog(QStringLiteral("Erro   : Falta o código da empresa em Sys_.")));
    EXPECT_TRUE(NoLog(QStringLiteral("Erro   : Falta o CGC da Empresa em Sys_.")));
    // Both company lines, one icon on the combo box carrying the last message.
    EXPECT_EQ(w.Marcas(), 1);
    EXPECT_EQ(w.focusWidget(), w.lkbEmpresas);
    bool dica = false;
    for (QLabel* l : w.cxTabSheet1->findChildren<QLabel*>())
        dica = dica || l->toolTip() == QStringLiteral("Informe o CGC da Empresa");
    EXPECT_TRUE(dica);
}

TEST_F(JanelaTeste, MinimizarVaiParaABandejaEAbrirVolta)
{
    EscreveIni({QStringLiteral("AUTOMATICO=0"), QStringLiteral("EMPRESA=0001"), QStringLiteral("USUARIO=0001"),
                QStringLiteral("ECF=01")});
    TfrmTeskVado& w = Cria();
    // The test decides whether a notification area exists, instead of relying on the offscreen
    // platform.
    w.BandejaDisponivel = [] { return true; };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The tray icon is shown only while the window is hidden.
    EXPECT_FALSE(w.TrayIcon1->isVisible());

    w.setWindowState(Qt::WindowMinimized);
    // With a tray available, minimising hides the window instead of leaving it minimised on
    // screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
    EXPECT_TRUE(w.NaBandeja());
    EXPECT_TRUE(w.TrayIcon1->isVisible());

    // Emitting activated with Trigger acts as a single click on the icon. The window comes back
    // shown and not minimised, and the icon goes away.
    emit w.TrayIcon1->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w.TrayIcon1->isVisible());

    // Through the tray menu as well.
    w.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
    w.mnAbrir->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.TrayIcon1->isVisible());

    // With no notification area to come back from, minimising only minimises.
    w.BandejaDisponivel = [] { return false; };
    w.setWindowState(Qt::WindowMinimized);
    // The wait gives any queued hide a chance to happen before the window is checked.
    QTest::qWait(20);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.TrayIcon1->isVisible());
}

TEST_F(JanelaTeste, PastaEscolhidaEsvaziaAListaETerminaComSeparador)
{
    EscreveIni({QStringLiteral("AUTOMATICO=0")});
    TfrmTeskVado& w = Cria();
    // The file grid shows the core's memory table, so a row appended here appears in the grid's
    // model.
    TMemTable* lista = w.Nucleo().cdsArquivos();
    ASSERT_NE(lista, nullptr);
    lista->Append();
    lista->FieldByName(QStringLiteral("INDICE")).SetAsInteger(1);
    lista->FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("00012345.S07"));
    lista->FieldByName(QStringLiteral("EXECUTANDO")).SetAsBoolean(true);
    lista->FieldByName(QStringLiteral("PROCESSADO")).SetAsBoolean(false);
    lista->Post();
    QAbstractItemModel* grade = w.gdArquivos->model();
    ASSERT_EQ(grade->rowCount(), 1);
    // The boolean fields show as check states, and the name column cannot be edited.
    EXPECT_EQ(grade->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Seq."));
    EXPECT_EQ(grade->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Processado"));
    EXPECT_EQ(grade->data(grade->index(0, 1)).toString(), QStringLiteral("00012345.S07"));
    EXPECT_EQ(grade->data(grade->index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(grade->data(grade->index(0, 3), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(grade->flags(grade->index(0, 1)) & Qt::ItemIsEditable);

    QStringList pedidos;
    // The folder chooser is replaced. Returning no value acts as a cancelled dialog, and the
    // request's title and message are kept for checking.
    w.Seletor = [&](const QString& titulo, const QString& mensagem, const QString&) -> std::optional<QString> {
        pedidos << titulo << mensagem;
        return std::nullopt;
    };
    w.btnDirMonitora->click();
    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("Selecione a Pasta"), QStringLiteral("Teste")}));
    EXPECT_EQ(grade->rowCount(), 1);  // cancelled: nothing changes

    w.Seletor = [&](const QString&, const QString&, const QString&) -> std::optional<QString> {
        return Monitorada;
    };
    w.btnDirMonitora->click();
    // Choosing a folder clears the file list, and the edit shows the folder with its trailing
    // separator.
    EXPECT_EQ(grade->rowCount(), 0);
    EXPECT_EQ(w.edtDirMonitorar->text(), Monitorada);
    EXPECT_TRUE(w.edtDirMonitorar->text().endsWith(u'/'));
}

// --- Log box, exception handler, splash: no data drive needed --------------------------------

// A close that arrives in the middle of work (here: from inside the log's screen trim, as a
// click on the close box does) only asks the work to stop; the log and the controllers stay
// until the work has returned, then the window closes and saves. A second close is ignored.
TEST_F(JanelaTeste, FechamentoNoMeioDoTrabalhoEsperaEleVoltar)
{
    TfrmTeskVado& w = Cria();
    // Calling FormActivate directly runs the first load without showing the window.
    w.FormActivate();
    ASSERT_TRUE(w.actImportaZ->isEnabled());
    TLog* log = Log_;
    ASSERT_NE(log, nullptr);
    int fechamentos = 0;
    {
        // While this guard exists, a cycle counts as work in progress, and the window disables its
        // actions and its folder button.
        const TGuardaEventos::TEmCurso trabalho(TGuardaEventos::TTrabalho::Ciclo);
        EXPECT_FALSE(w.actImportaZ->isEnabled());
        EXPECT_FALSE(w.btnDirMonitora->isEnabled());
        // The queued close runs inside the next log write, which lets events through. The second
        // close in the same call must do nothing.
        QTimer::singleShot(0, &w, [&] {
            ++fechamentos;
            w.close();
            w.close();
        });
        log->TextoSimples(QStringLiteral("linha de uma importação"));
        // The close ran during that write, exactly once, and only asked the work to stop.
        EXPECT_EQ(fechamentos, 1);
        EXPECT_TRUE(GuardaEventos().FimPedido());
        EXPECT_EQ(Log_, log) << "the log was freed under the work that writes to it";
        log->TextoSimples(QStringLiteral("a linha seguinte"));
        QTest::qWait(200);
        EXPECT_EQ(Log_, log);
        // Nothing is saved while the work is still in hand.
        EXPECT_TRUE(LinhasIni().isEmpty());
    }
    // Leaving the block ended the work. The deferred close then frees the log and saves the INI.
    EXPECT_TRUE(QTest::qWaitFor([] { return Log_ == nullptr; }, 2000));
    EXPECT_TRUE(LinhasIni().contains(QStringLiteral("AUTOMATICO=0")));
}

// A close while one of the program's dialogs is open: the dialog is answered as cancelled and
// the close goes on once the dialog's caller has returned.
TEST_F(JanelaTeste, FechamentoComDialogoAbertoCancelaODialogo)
{
    TfrmTeskVado& w = Cria();
    w.FormActivate();
    // Inside an event loop of its own, as the program's handlers run inside its main loop.
    QEventLoop principal;
    bool resposta = true;
    TLog* logDepois = nullptr;
    QTimer::singleShot(0, &w, [&] {
        // The close is asked for 100 ms after the question opens, while the dialog's own loop is
        // running.
        QTimer::singleShot(100, &w, [&w] { w.PedirFechamento(); });
        resposta = Ui.Pergunta(QStringLiteral("Importar redução Z ?"));
        // Log_ is read just after Pergunta returns, to show that the window had not yet been torn
        // down under its caller.
        logDepois = Log_;
        principal.quit();
    });
    principal.exec();
    EXPECT_FALSE(resposta);
    EXPECT_NE(logDepois, nullptr) << "closed before the dialog's caller had returned";
    EXPECT_TRUE(QTest::qWaitFor([] { return Log_ == nullptr; }, 2000));
    EXPECT_FALSE(LinhasIni().isEmpty());
}

TEST(TelaRichEdit, CoresCorteDaTelaFimDoTextoELimpar)
{
    QTextEdit edit;
    TTelaRichEdit tela;
    // Binding the edit makes it read-only, in an 11 point fixed font.
    tela.Edit(&edit);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(edit.font().pointSize(), 11);
    TLog log;
    log.RichEdit(&tela);

    // An error line is written in pure red on the screen.
    log.TextoErro(QStringLiteral("falhou"));
    ASSERT_EQ(tela.QuantidadeLinhas(), 1);
    // The screen line is exactly the plain log's line, prefix included.
    EXPECT_EQ(edit.document()->firstBlock().text(), log.LtLog().at(0));
    QColor corErro;
    for (auto it = edit.document()->firstBlock().begin(); !it.atEnd(); ++it)
        if (it.fragment().text().contains(QStringLiteral("Erro   : falhou")))
            corErro = it.fragment().charFormat().foreground().color();
    EXPECT_EQ(corErro, QColor(255, 0, 0));

    // The user clicks into the box: the next line still goes to the end.
    QTextCursor inicio(edit.document());
    inicio.movePosition(QTextCursor::Start);
    edit.setTextCursor(inicio);
    log.TextoSimples(QStringLiteral("segunda"));
    EXPECT_EQ(edit.document()->blockCount(), 2);
    EXPECT_EQ(edit.document()->lastBlock().text(), log.LtLog().at(1));
    EXPECT_EQ(edit.textCursor().position(), QTextCursor(edit.document()->lastBlock()).position() +
                                                edit.document()->lastBlock().length() - 1);

    // These 150 lines make 152 in all, past the screen's limit, so the trim starts.
    for (int i = 0; i < 150; ++i)
        log.TextoSimples(QStringLiteral("linha %1").arg(i));
    // The screen keeps its last lines (one over the trim's limit, the line just written); the
    // plain copy keeps all.
    EXPECT_EQ(tela.QuantidadeLinhas(), TLog::MaximoLinhasTela + 1);
    EXPECT_EQ(edit.document()->blockCount(), tela.QuantidadeLinhas());
    EXPECT_EQ(edit.document()->lastBlock().text(), log.LtLog().last());
    // The screen keeps the newest lines: its first block is the plain log's line at size minus the
    // screen's count.
    EXPECT_EQ(edit.document()->firstBlock().text(), log.LtLog().at(log.LtLog().size() - tela.QuantidadeLinhas()));
    EXPECT_EQ(log.LtLog().size(), 152);

    log.Clear();
    EXPECT_EQ(tela.QuantidadeLinhas(), 0);
    EXPECT_TRUE(edit.document()->isEmpty());
    // After a clear, a blank line keeps the screen's line count in step with the document's
    // blocks.
    log.Espaco();
    EXPECT_EQ(edit.document()->blockCount(), tela.QuantidadeLinhas());
}

TEST(Aplicacao, ExcecaoDeUmEventoVaiParaOLogEOProgramaSegue)
{
    TLog log;
    // The handler writes to the global log, so Log_ points at this log until the test ends.
    Log_ = &log;
    // Whatever is thrown, whether a database error, a standard exception or a plain value, the
    // handler returns false. A normal return passes its value through.
    EXPECT_FALSE(EntregaProtegida([]() -> bool { throw EDatabaseError(QStringLiteral("tabela travada")); }));
    EXPECT_FALSE(EntregaProtegida([]() -> bool { throw std::runtime_error("sem memoria"); }));
    EXPECT_FALSE(EntregaProtegida([]() -> bool { throw 42; }));
    EXPECT_TRUE(EntregaProtegida([] { return true; }));
    // Three failures write three lines. Only the first two texts are checked.
    ASSERT_EQ(log.LtLog().size(), 3);
    EXPECT_TRUE(log.LtLog().at(0).startsWith(QStringLiteral("|Erro   : tabela travada")));
    EXPECT_TRUE(log.LtLog().at(1).startsWith(QStringLiteral("|Erro   : sem memoria")));
    Log_ = nullptr;
    // No log yet (or any more): swallowed.
    EXPECT_FALSE(EntregaProtegida([]() -> bool { throw EInOutError(QStringLiteral("x")); }));
}

TEST(Splash, TituloImagemEVersao)
{
    QTemporaryDir dir;
    const QString logo = dir.path() + QStringLiteral("/Logo.png");
    // A 10 by 10 image saved as PNG gives a logo that can be loaded.
    QImage figura(10, 10, QImage::Format_RGB32);
    figura.fill(Qt::blue);
    ASSERT_TRUE(figura.save(logo));

    TfrmSplash splash;
    EXPECT_EQ(splash.size(), QSize(494, 273));
    splash.SetTitulo(QStringLiteral("Tesk - Vado Integrador Ruxo"));
    EXPECT_EQ(splash.lbTitulo->text(), QStringLiteral("Tesk - Vado Integrador Ruxo"));
    // A missing file leaves the image empty instead of failing.
    splash.SetImagem(dir.path() + QStringLiteral("/NaoExiste.png"));
    EXPECT_TRUE(splash.cxImage1->pixmap().isNull());
    splash.SetImagem(logo);
    EXPECT_FALSE(splash.cxImage1->pixmap().isNull());
    EXPECT_TRUE(splash.cxlbVersao->text().contains(VersaoPrograma()));
}

// --- The program itself ------------------------------------------------------------------------

QString Programa()
{
    // The path of the built program comes from TV_BIN_DIR, a compile-time definition.
    return QStringLiteral(TV_BIN_DIR "/teskvado");
}

TEST(Programa, VersaoESemAreaDeTrabalho)
{
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // With the display variables and the platform override removed, the process has no desktop to
    // open.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        ambiente.remove(QString::fromLatin1(v));
    p.setProcessEnvironment(ambiente);

    // --version prints only the version, four dot-separated parts, and exits with 0 even without a
    // desktop.
    p.start(Programa(), {QStringLiteral("--version")});
    ASSERT_TRUE(p.waitForFinished(10000)) << qPrintable(Programa() + u' ' + p.errorString());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString versao = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    EXPECT_EQ(versao, VersaoPrograma());
    EXPECT_EQ(versao.split(u'.').size(), 4);

    // With no arguments and no desktop, the program exits with an error code and names the
    // command-line tool on standard error.
    p.start(Programa(), {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("teskvado-cli monitorar")));
}

}  // namespace

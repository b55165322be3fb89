/*
 * Tests the desktop form of the UI port. Questions and messages go through the program's own
 * message window. The date range dialog changes the dates only when confirmed. The progress bar
 * and busy cursor cope with a missing bar and with nested busy spans. The folder chooser returns a
 * path ending in a separator. A wait lets events run while counting as work in hand. Each
 * TQuandoModal is given the modal window that opens and acts on it, so no test needs a user.
 */
#include "AuxGui.h"
#include "gui/uBibliotGui.h"
#include "gui/uIntervaloData.h"
#include "gui/uMensagensTesk.h"
#include "gui/uUIDesktop.h"
#include "support/uGuardaEventos.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(TUIDesktop, PerguntasEMensagensUsamAsJanelasDoPrograma)
{
    TUIDesktop ui;
    QString texto, botoes;
    // The handler reads the message label and clicks the button named Sim, and Pergunta then
    // returns true.
    TQuandoModal sim([&](QWidget* w) {
        texto = w->findChild<QLabel*>(QStringLiteral("lbl_Texto_Mensagem"))->text();
        w->findChild<QPushButton*>(QStringLiteral("Sim"))->click();
    });
    EXPECT_TRUE(ui.Pergunta(QStringLiteral("Importar a redução Z?")));
    EXPECT_EQ(texto, QStringLiteral("Importar a redução Z?"));

    TTipoMensagem tipo{};
    TQuandoModal ok([&](QWidget* w) {
        // The window here is a TMensagens. The port's error type becomes MsErro, with Ok as the
        // only button.
        tipo = static_cast<TMensagens*>(w)->CaracteristicasDaMensagem();
        for (auto* b : w->findChildren<QPushButton*>())
            botoes += b->objectName();
        w->findChild<QPushButton*>(QStringLiteral("Ok"))->click();
    });
    ui.Mensagem(IUIPort::TTipoMensagem::Erro, QStringLiteral("Drive V: não encontrado"));
    EXPECT_EQ(tipo, TTipoMensagem::MsErro);
    EXPECT_EQ(botoes, QStringLiteral("Ok"));
}

TEST(TUIDesktop, IntervaloDevolveSoOQueFoiConfirmado)
{
    TUIDesktop ui;
    // The range goes in as a and b, and the dialog only edits its start date.
    const TDateTime inicio = TDateTime::Encode(2024, 5, 1), fim = TDateTime::Encode(2024, 5, 31, 23, 59, 0);
    const TDateTime escolhido = TDateTime::Encode(2024, 4, 20);
    TDateTime a = inicio, b = fim;
    TQuandoModal cancela([&](QWidget* w) {
        static_cast<TfrmIntervaloData*>(w)->edtDataInicial->setDateTime(escolhido.ToDateTime());
        static_cast<TfrmIntervaloData*>(w)->btnCancelar->click();
    });
    // Cancelling returns false and leaves a unchanged, even though the dialog's start had been
    // edited.
    EXPECT_FALSE(ui.PedeIntervalo(a, b));
    EXPECT_EQ(a, inicio);

    TQuandoModal confirma([&](QWidget* w) {
        static_cast<TfrmIntervaloData*>(w)->edtDataInicial->setDateTime(escolhido.ToDateTime());
        static_cast<TfrmIntervaloData*>(w)->btnOk->click();
    });
    // Confirming writes the edited start back into a and keeps the end that was not touched.
    EXPECT_TRUE(ui.PedeIntervalo(a, b));
    EXPECT_EQ(a, escolhido);
    EXPECT_EQ(b, fim);
}

TEST(TUIDesktop, BarraDeProgressoECursor)
{
    TUIDesktop ui;
    ui.ProgressoMaximo(10);  // no bar yet: nothing to move, nothing breaks
    {
        QWidget janela;
        auto* barra = new QProgressBar(&janela);
        janela.show();
        ui.DefinirBarraProgresso(barra);
        ui.ProgressoMaximo(40);
        ui.ProgressoPosicao(12);
        EXPECT_EQ(barra->maximum(), 40);
        EXPECT_EQ(barra->value(), 12);
        ui.ProgressoVisivel(false);
        EXPECT_FALSE(barra->isVisible());
    }
    // The window and its bar are destroyed at the end of the block, so this call runs with no bar.
    ui.ProgressoPosicao(3);  // the bar is gone with its window

    // Busy spans nest: two starts need two ends before the override cursor is removed.
    ui.CursorOcupado(true);
    ui.CursorOcupado(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.CursorOcupado(false);
    EXPECT_NE(QApplication::overrideCursor(), nullptr) << "the outer busy span is still running";
    ui.CursorOcupado(false);
    ui.CursorOcupado(false);  // one end too many restores nothing of anyone else's
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(SeletorPastaDesktop, PastaEscolhidaTerminaComSeparador)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(QDir(raiz.path()).mkdir(QStringLiteral("Ruxo")));
    const QString alvo = QDir(raiz.path()).filePath(QStringLiteral("Ruxo"));

    QString titulo;
    TQuandoModal escolhe([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        titulo = dlg->windowTitle();
        dlg->setDirectory(alvo);
        dlg->selectFile(alvo);
        static_cast<QDialog*>(dlg)->accept();
    });
    QString pasta;
    // The chosen path comes back with native separators and one separator at the end. The dialog's
    // title is fixed whatever message is passed.
    EXPECT_TRUE(SelecionaPasta(pasta, raiz.path(), QStringLiteral("Diretório do Ruxo"), SeletorPastaDesktop()));
    EXPECT_EQ(titulo, QStringLiteral("Selecione a Pasta"));
    EXPECT_EQ(pasta, QDir::toNativeSeparators(alvo) + QDir::separator());

    TQuandoModal cancela([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // On a cancel, SelecionaPasta returns false and writes the text False into the output string.
    EXPECT_FALSE(SelecionaPasta(pasta, raiz.path(), QString(), SeletorPastaDesktop()));
    EXPECT_EQ(pasta, QStringLiteral("False"));
}

// A statement waiting on a lock waits through the port: events run meanwhile (a click, a repaint),
// each inside the guard's count of event places, and a close cuts the wait short.
TEST(TUIDesktop, AguardarDeixaOsEventosPassarEParaNoFechamento)
{
    // The guard is reset first, so a request to end left by an earlier test cannot end this wait
    // at once.
    GuardaEventos().Reinicia();
    TUIDesktop ui;
    QElapsedTimer relogio;
    relogio.start();
    bool livreNoEvento = true;
    qint64 quando = -1;
    // The timer fires 30 ms into a 200 ms pause. It must run during the pause, not after it, and
    // at that point the guard must not report itself free.
    QTimer::singleShot(30, [&] {
        livreNoEvento = GuardaEventos().Livre();
        quando = relogio.elapsed();
    });
    EXPECT_TRUE(ui.Aguardar(200));
    EXPECT_GE(relogio.elapsed(), 200);
    EXPECT_GE(quando, 30);
    EXPECT_LT(quando, 100) << "the event waited for the end of the pause";
    EXPECT_FALSE(livreNoEvento);
    EXPECT_TRUE(GuardaEventos().Livre());

    // A request to end arrives 30 ms in. Aguardar then returns false well before its 5000 ms would
    // be up.
    QTimer::singleShot(30, [] { GuardaEventos().PedirFim(); });
    relogio.restart();
    EXPECT_FALSE(ui.Aguardar(5000));
    EXPECT_LT(relogio.elapsed(), 1000);
    // The end request stays set until reset, so it is cleared here for the tests that follow.
    GuardaEventos().Reinicia();
}

/*
 * Builds the main window and acts as the view for FNucleo. It offers getters and setters for the
 * configuration fields and combo lists, shows the monitoring state and which actions are allowed,
 * and passes clicks, timer ticks and activations on to FNucleo. The busy state of GuardaEventos()
 * is shared with the work code: it disables the import and folder actions, postpones activation
 * until the work returns, and holds back the close. A close that arrives during work becomes a 50
 * ms retry that keeps dismissing dialogs until nothing is on the stack. TTelaRichEdit keeps a line
 * count beside a read-only text box, so the log can append lines and drop the oldest ones.
 */
#include "gui/uTeskVado.h"

#include "gui/uBibliotGui.h"
#include "gui/uAbaConferencia.h"
#include "gui/uAbaImportados.h"
#include "gui/uAbaRejeitados.h"
#include "dayclose/uImportaReducaoZ.h"
#include "engine/uMemTable.h"
#include "engine/uMemTableModel.h"
#include "gui/uUpdate.h"
#include "gui/uValida.h"
#include "support/uGuardaEventos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <climits>

// Compared against this in the destructor and in closeEvent: only the instance stored here clears
// it and quits the application when it closes.
TfrmTeskVado* frmTeskVado = nullptr;

const QString TfrmTeskVado::TituloPrograma = QStringLiteral("Tesk - Vado Integrador Ruxo");

namespace {

// The maker's update server; the descriptor and the installer sit in the same folder.
const QString PastaAtualizacao =
    QStringLiteral("https://atualizacao.teskvado.com.br/suporte/Pacotes%20de%20Atualizacao/TeskVado/");

// --- Log screen ------------------------------------------------------------------------------

}  // namespace

// Binds the log screen to a box and resets the line count. Binding to nullptr is allowed, and from
// then on every writer returns at once.
void TTelaRichEdit::Edit(QTextEdit* edit)
{
    FEdit = edit;
    FLinhas = 0;
    if (!edit)
        return;
    edit->clear();
    edit->setReadOnly(true);
    edit->setAcceptRichText(false);
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fonte(QStringLiteral("Courier New"), 11);
    fonte.setStyleHint(QFont::Monospace);
    fonte.setFixedPitch(true);
    edit->setFont(fonte);
    QPalette p = edit->palette();
    // Padrao is the text colour used for anything written without an explicit one.
    p.setColor(QPalette::Text, QColor(QRgb(Padrao)));
    // The selection stays visible while the box has no focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    edit->setPalette(p);
}

// Callers make sure FEdit is not null before calling this.
void TTelaRichEdit::VaiParaOFim()
{
    // A click into the box moves its cursor; the next line must still go below the last one.
    QTextCursor fim(FEdit->document());
    fim.movePosition(QTextCursor::End);
    FEdit->setTextCursor(fim);
    FEdit->ensureCursorVisible();
    // The cursor sits at the end of a long framed line; the reader wants its start.
    FEdit->horizontalScrollBar()->setValue(0);
}

// FLinhas counts the document's blocks. An empty document already holds one block, so the first
// call only records it and later calls append a new block. Three calls on a fresh box give FLinhas
// 3 and three blocks: the original one plus two inserted.
void TTelaRichEdit::NovaLinha()
{
    if (!FEdit)
        return;
    if (FLinhas == 0) {
        FLinhas = 1;  // the document's first, empty block is that line
        return;
    }
    QTextCursor c(FEdit->document());
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    ++FLinhas;
    VaiParaOFim();
}

void TTelaRichEdit::Insere(const QString& texto, uint cor)
{
    if (!FEdit)
        return;
    if (FLinhas == 0)
        FLinhas = 1;
    QTextCursor c(FEdit->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat formato;
    formato.setForeground(QColor(QRgb(cor)));
    c.insertText(texto, formato);
    VaiParaOFim();
}

// Drops the oldest line together with its separator by selecting from the start of the first block
// to the start of the second. With only one line left, the whole box is cleared and the count goes
// back to 0.
void TTelaRichEdit::ApagaPrimeiraLinha()
{
    if (!FEdit || FLinhas == 0)
        return;
    if (FLinhas == 1) {
        Limpa();
        return;
    }
    QTextCursor c(FEdit->document()->firstBlock());
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    --FLinhas;
    VaiParaOFim();
}

void TTelaRichEdit::Limpa()
{
    if (FEdit)
        FEdit->clear();
    FLinhas = 0;
}

namespace {

// --- File list grid --------------------------------------------------------------------------

// The grid's face over the plain table model: the captions, check boxes for the two flags and
// the row colours the grid always had.
class TGradeArquivos : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Columns 2 and 3 hold the two flags that are shown as check boxes.
    static bool Logico(int coluna) { return coluna == 2 || coluna == 3; }

    // Only the first four horizontal captions are replaced; other sections and the vertical header
    // come from the source model.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const Titulos[] = {"Seq.", "Nome", "Executando", "Processado"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromLatin1(Titulos[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    // For the flag columns, the text is hidden and the check state comes from the source's
    // EditRole converted to bool. Even rows (0, 2, 4…) get CorLinhaPar and odd rows white.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        if (Logico(index.column())) {
            if (role == Qt::DisplayRole)
                return QVariant();
            if (role == Qt::CheckStateRole)
                return QIdentityProxyModel::data(index, Qt::EditRole).toBool() ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::BackgroundRole)
            return index.row() % 2 == 0 ? CorLinhaPar() : QColor(Qt::white);
        return QIdentityProxyModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // No user-checkable or editable flag is set, so the check boxes only display values.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // The inactive caption's gradient colour of the Windows desktop.
    static QColor CorLinhaPar() { return QColor(215, 228, 242); }
};

// --- Drawn pictures --------------------------------------------------------------------------

QPixmap Faixa(int largura, int altura)
{
    // Draws the banner: a left-to-right blue gradient, three receipts near the right edge, and the
    // title drawn twice. The first pass is translucent dark and offset by one pixel, and the
    // second is white on top, which gives a drop shadow. The font's pixel size is altura - 11, so
    // the 35 px banner uses 24 px letters.
    QPixmap figura(largura, altura);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(0, 0, largura, 0);
    fundo.setColorAt(0, QColor(22, 58, 120));
    fundo.setColorAt(0.6, QColor(46, 104, 178));
    fundo.setColorAt(1, QColor(120, 170, 225));
    p.fillRect(figura.rect(), fundo);
    // Three till receipts sliding towards the ERP's stack of sheets.
    for (int i = 0; i < 3; ++i) {
        // Receipts start 150 px from the right edge in 34 px steps. For a width of 600 they sit at
        // x 450, 484 and 518, each 20 px wide, with opacity falling 200, 160, 120.
        const QRectF cupom(largura - 150 + i * 34, 6, 20, altura - 12);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200 - i * 40));
        p.drawRect(cupom);
        p.setPen(QPen(QColor(46, 104, 178), 1));
        // Rules every 4 px from y 11 while y < altura - 9; at height 35 that means y = 11, 15, 19
        // and 23.
        for (int y = 11; y < altura - 9; y += 4)
            p.drawLine(QPointF(cupom.left() + 3, y), QPointF(cupom.right() - 3, y));
    }
    QFont fonte(QStringLiteral("Times New Roman"));
    fonte.setPixelSize(altura - 11);
    fonte.setBold(true);
    fonte.setItalic(true);
    p.setFont(fonte);
    p.setPen(QColor(0, 0, 60, 120));
    p.drawText(QRect(13, 1, largura, altura), Qt::AlignVCenter | Qt::AlignLeft, TfrmTeskVado::TituloPrograma);
    p.setPen(Qt::white);
    p.drawText(QRect(12, 0, largura, altura), Qt::AlignVCenter | Qt::AlignLeft, TfrmTeskVado::TituloPrograma);
    return figura;
}

// A 32 px icon: a rounded blue square, a white sheet ruled every 3 px from y 10 to 22, and a
// yellow arrow pointing right.
QIcon IconePrograma()
{
    QPixmap figura(32, 32);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(22, 58, 120), 1.5));
    p.setBrush(QColor(46, 104, 178));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 6, 11, 20));
    p.setPen(QPen(QColor(46, 104, 178), 1.2));
    for (int y = 10; y < 24; y += 3)
        p.drawLine(QPointF(8, y), QPointF(15, y));
    // The arrow into the ERP.
    QPainterPath seta;
    seta.moveTo(18, 13);
    seta.lineTo(23, 13);
    seta.lineTo(23, 9);
    seta.lineTo(29, 16);
    seta.lineTo(23, 23);
    seta.lineTo(23, 19);
    seta.lineTo(18, 19);
    seta.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 60));
    p.drawPath(seta);
    return QIcon(figura);
}

QIcon IconePasta()
{
    QPixmap figura(16, 16);
    figura.fill(Qt::transparent);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    QPainterPath pasta;
    pasta.moveTo(1.5, 3.5);
    pasta.lineTo(6, 3.5);
    pasta.lineTo(7.5, 5);
    pasta.lineTo(14.5, 5);
    pasta.lineTo(14.5, 13.5);
    pasta.lineTo(1.5, 13.5);
    pasta.closeSubpath();
    p.drawPath(pasta);
    p.setBrush(QColor(252, 225, 130));
    p.drawRect(QRectF(1.5, 7, 13, 6.5));
    return QIcon(figura);
}

// A bold red asterisk placed beside each required field's label.
QLabel* Obrigatorio(QWidget* pai)
{
    auto* l = new QLabel(QStringLiteral("*"), pai);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

// --- Window ------------------------------------------------------------------------------------

TfrmTeskVado::TfrmTeskVado(QWidget* parent) : QMainWindow(parent), FNucleo(*this)
{
    // Kept as callable members rather than direct calls, so the folder picker, the tray check and
    // the update check can be replaced on the instance after construction.
    Seletor = SeletorPastaDesktop(this);
    BandejaDisponivel = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    VerificarAtualizacao = [] {
        // A test or a shop's own mirror names another folder; an empty one turns the check off.
        const QString pasta = qEnvironmentVariableIsSet("TESKVADO_ATUALIZACAO")
                                  ? qEnvironmentVariable("TESKVADO_ATUALIZACAO")
                                  : PastaAtualizacao;
        if (pasta.isEmpty())
            return;
        // The descriptor and installer names are appended by concatenation, so the folder,
        // including one from the environment, must end with a slash.
        VerificaAtualizacao(pasta + QStringLiteral("update.ini"), pasta + QStringLiteral("TeskImpNFeUpdate.exe"),
                            TituloPrograma);
    };
    // Must come first: the callbacks given to FChegada below read edtDirMonitorar, and FTela is
    // bound to the log box, both of which MontaJanela creates.
    MontaJanela();
    // One main window per program: whatever a window before it asked (tests make several) is gone.
    GuardaEventos().Reinicia();
    // Each change of the busy state re-evaluates the actions. The destructor clears this hook so
    // the global guard never calls into a destroyed window.
    GuardaEventos().AoMudar = [this](bool ocupado) { MudouTrabalho(ocupado); };
    // The watcher gets three callbacks: whether to watch (monitoring is on and no close is under
    // way), the folder to watch, and the same tick that Timer1 runs.
    FChegada = std::make_unique<TCicloPorChegada>(
        TCicloPorChegada::TLigacoes{[this] { return FNucleo.Monitorando() && !FFechando; },
                                    [this] { return edtDirMonitorar->text(); }, [this] { Timer1Timer(); }},
        FNucleo.Vigia());
    // Runs before LigaGrade so the grid binds to the table FNucleo holds once creation is done.
    FNucleo.FormCreate();
    LigaGrade();
}

TfrmTeskVado::~TfrmTeskVado()
{
    GuardaEventos().AoMudar = nullptr;
    // Reached when closeEvent never finished, so FNucleo still gets its close call, with false
    // instead of true.
    if (!FFechado)
        FNucleo.FormClose(false);
    if (frmTeskVado == this)
        frmTeskVado = nullptr;
}

void TfrmTeskVado::MontaJanela()
{
    // No maximise button is requested, matching the fixed layout.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Tesk - Vado"));
    setWindowIcon(IconePrograma());
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    // The bar is not closable: no menu that would hide it.
    setContextMenuPolicy(Qt::NoContextMenu);

    actAtivar = new QAction(QStringLiteral("Ativar"), this);
    actImportaZ = new QAction(QStringLiteral("Importar Redução"), this);
    actFechar = new QAction(QStringLiteral("Fechar"), this);
    // All three stay disabled until HabilitaAcoes reports what is allowed.
    for (QAction* a : {actAtivar, actImportaZ, actFechar})
        a->setEnabled(false);
    connect(actAtivar, &QAction::triggered, this, &TfrmTeskVado::actAtivarExecute);
    connect(actImportaZ, &QAction::triggered, this, &TfrmTeskVado::actImportaZExecute);
    connect(actFechar, &QAction::triggered, this, &TfrmTeskVado::actFecharExecute);

    BarMenu = new QToolBar(QStringLiteral("BarMenu"), this);
    BarMenu->setMovable(false);
    BarMenu->setFloatable(false);
    BarMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BarMenu->toggleViewAction()->setVisible(false);
    BarMenu->addAction(actAtivar);
    BarMenu->addAction(actImportaZ);
    BarMenu->addSeparator();
    BarMenu->addAction(actFechar);
    addToolBar(Qt::TopToolBarArea, BarMenu);

    auto* centro = new QWidget(this);
    auto* coluna = new QVBoxLayout(centro);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);

    dxRibbon1 = new QFrame(centro);
    dxRibbon1->setFixedHeight(24);
    dxRibbon1->setAutoFillBackground(true);
    {
        QLinearGradient azul(0, 0, 0, 24);
        azul.setColorAt(0, QColor(227, 239, 255));
        azul.setColorAt(1, QColor(175, 210, 250));
        QPalette p = dxRibbon1->palette();
        p.setBrush(QPalette::Window, QBrush(azul));
        dxRibbon1->setPalette(p);
    }
    coluna->addWidget(dxRibbon1);

    cxImage1 = new QLabel(centro);
    cxImage1->setFixedHeight(35);
    cxImage1->setScaledContents(true);
    // The banner is drawn at the window's client width and scaled to the label. The minimum width
    // of 1 stops the pixmap's width from setting the label's minimum.
    cxImage1->setPixmap(Faixa(LarguraCliente, 35));
    cxImage1->setMinimumWidth(1);
    coluna->addWidget(cxImage1);

    // The stretch pushes the tab control down to the status bar when the window grows.
    coluna->addStretch(1);

    cxPageControl1 = new QTabWidget(centro);
    cxPageControl1->setFixedHeight(251);
    cxTabSheet1 = MontaConfiguracoes();
    cxTabSheet2 = MontaListaArquivos();
    cxPageControl1->addTab(cxTabSheet1, QStringLiteral("Configurações"));
    cxPageControl1->addTab(cxTabSheet2, QStringLiteral("Lista de Arquivos"));
    // The tab reads the folder field through this callback each time it needs it, so later edits
    // are seen.
    cxPageControl1->addTab(new TAbaRejeitados([this] { return edtDirMonitorar->text(); }, cxPageControl1), QStringLiteral("Rejeitados"));
    cxPageControl1->addTab(new TAbaImportados(cxPageControl1), QStringLiteral("Importados"));
    cxPageControl1->addTab(new TAbaConferencia(cxPageControl1), QStringLiteral("Conferência"));
    cxPageControl1->setCurrentWidget(cxTabSheet1);
    coluna->addWidget(cxPageControl1);
    setCentralWidget(centro);

    dxRibbonStatusBar1 = new QStatusBar(this);
    dxRibbonStatusBar1->setFixedHeight(23);
    dxRibbonStatusBar1->setSizeGripEnabled(false);
    lbVersao = new QLabel(dxRibbonStatusBar1);
    lbVersao->setFixedWidth(100);
    // An empty fixed-width panel that keeps the progress bar clear of the version label.
    auto* painel1 = new QLabel(dxRibbonStatusBar1);
    painel1->setFixedWidth(150);
    cxProgressBar1 = new QProgressBar(dxRibbonStatusBar1);
    cxProgressBar1->setTextVisible(false);
    cxProgressBar1->setMaximumHeight(16);
    cxProgressBar1->setVisible(false);
    dxRibbonStatusBar1->addWidget(lbVersao);
    dxRibbonStatusBar1->addWidget(painel1);
    dxRibbonStatusBar1->addWidget(cxProgressBar1, 1);
    setStatusBar(dxRibbonStatusBar1);

    // Not started here. MostraMonitoramento starts and stops it and replaces the 1 s default with
    // the configured interval.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmTeskVado::Timer1Timer);
    // Looks, while a close waits, for the moment the work has returned.
    FTimerFechamento = new QTimer(this);
    FTimerFechamento->setInterval(50);
    connect(FTimerFechamento, &QTimer::timeout, this, &TfrmTeskVado::TentaFechar);

    MontaBandeja();

    // rcLog was created by MontaConfiguracoes earlier in this method; binding it before then would
    // bind to nullptr.
    FTela.Edit(rcLog);
    resize(LarguraCliente, AlturaCliente);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

QWidget* TfrmTeskVado::MontaConfiguracoes()
{
    auto* pagina = new QWidget;
    auto* coluna = new QVBoxLayout(pagina);
    coluna->setContentsMargins(4, 4, 4, 4);
    coluna->setSpacing(4);

    auto* grade = new QGridLayout;
    grade->setHorizontalSpacing(4);
    grade->setVerticalSpacing(3);
    // Columns: label, required mark, control, room for the validation marker; twice.
    const int marcador = 20;
    grade->setColumnMinimumWidth(3, marcador);
    grade->setColumnMinimumWidth(7, marcador);
    grade->setColumnStretch(2, 3);
    grade->setColumnStretch(6, 2);

    const auto rotulo = [pagina](const char* texto) { return new QLabel(QString::fromUtf8(texto), pagina); };

    edtDirMonitorar = new QLineEdit(pagina);
    btnDirMonitora = new QToolButton(pagina);
    btnDirMonitora->setIcon(IconePasta());
    btnDirMonitora->setToolTip(QStringLiteral("Selecione a Pasta"));
    connect(btnDirMonitora, &QToolButton::clicked, this, &TfrmTeskVado::btnDirMonitoraClick);
    auto* dir = new QHBoxLayout;
    dir->setSpacing(2);
    dir->addWidget(edtDirMonitorar, 1);
    dir->addWidget(btnDirMonitora);
    grade->addWidget(rotulo("Diretório da Pasta (Monitora)"), 0, 0);
    grade->addWidget(Obrigatorio(pagina), 0, 1);
    // The folder row spans columns 2 to 6, so it lines up with the full-width company box below.
    grade->addLayout(dir, 0, 2, 1, 5);

    lkbEmpresas = new QComboBox(pagina);
    lkbUsuarios = new QComboBox(pagina);
    lkbECF = new QComboBox(pagina);
    for (QComboBox* c : {lkbEmpresas, lkbUsuarios, lkbECF}) {
        c->setEditable(false);
        c->setMinimumContentsLength(8);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    edtIntervalo = new QSpinBox(pagina);
    // Any non-negative interval is accepted here; MostraMonitoramento ignores a value of 0.
    edtIntervalo->setRange(0, INT_MAX);
    edtIntervalo->setSingleStep(1000);
    ckbIniciarAutomatico = new QCheckBox(QStringLiteral("Iniciar automático"), pagina);

    grade->addWidget(rotulo("Empresa"), 1, 0);
    grade->addWidget(Obrigatorio(pagina), 1, 1);
    grade->addWidget(lkbEmpresas, 1, 2, 1, 5);

    grade->addWidget(rotulo("Usuário"), 2, 0);
    grade->addWidget(Obrigatorio(pagina), 2, 1);
    grade->addWidget(lkbUsuarios, 2, 2);
    grade->addWidget(rotulo("ECF"), 2, 4);
    grade->addWidget(Obrigatorio(pagina), 2, 5);
    grade->addWidget(lkbECF, 2, 6);

    grade->addWidget(rotulo("Intervalo (milesegundos)"), 3, 0);
    grade->addWidget(edtIntervalo, 3, 2);
    grade->addWidget(ckbIniciarAutomatico, 3, 4, 1, 3);
    coluna->addLayout(grade);

    rcLog = new QTextEdit(pagina);
    rcLog->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu2 = new QMenu(this);
    LimparLog1 = PopupMenu2->addAction(QStringLiteral("Limpar Log"));
    connect(LimparLog1, &QAction::triggered, this, &TfrmTeskVado::LimparLog1Click);
    // For a text box the signal gives viewport coordinates, so the point is mapped from the
    // viewport, not from rcLog itself.
    connect(rcLog, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(rcLog->viewport()->mapToGlobal(p)); });
    coluna->addWidget(rcLog, 1);
    return pagina;
}

QWidget* TfrmTeskVado::MontaListaArquivos()
{
    auto* pagina = new QWidget;
    auto* coluna = new QVBoxLayout(pagina);
    coluna->setContentsMargins(2, 2, 2, 2);
    gdArquivos = new QTableView(pagina);
    gdArquivos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdArquivos->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdArquivos->setSelectionMode(QAbstractItemView::SingleSelection);
    gdArquivos->verticalHeader()->setVisible(false);
    gdArquivos->verticalHeader()->setDefaultSectionSize(20);
    coluna->addWidget(gdArquivos);
    return pagina;
}

void TfrmTeskVado::MontaBandeja()
{
    // Created hidden; it only appears when the window is minimised to the tray.
    TrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
    PopupMenu1 = new QMenu(this);
    mnAbrir = PopupMenu1->addAction(QStringLiteral("Abrir"));
    PopupMenu1->addSeparator();
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    TrayIcon1->setContextMenu(PopupMenu1);
    TrayIcon1->setToolTip(windowTitle());
    connect(mnAbrir, &QAction::triggered, this, &TfrmTeskVado::ApplicationEvents1Restore);
    connect(Fechar1, &QAction::triggered, this, &TfrmTeskVado::actFecharExecute);
    // A single or double click restores the window; a context click shows PopupMenu1 instead.
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason motivo) {
        if (motivo == QSystemTrayIcon::Trigger || motivo == QSystemTrayIcon::DoubleClick)
            ApplicationEvents1Restore();
    });
}

// Rebinds the grid only when FNucleo has swapped its table, which Timer1Timer checks on every
// tick. The old proxy and its source model are deleted after setModel, once the view no longer
// points at them. Column widths are set again because a new model resets them.
void TfrmTeskVado::LigaGrade()
{
    TMemTable* tabela = FNucleo.cdsArquivos();
    if (FModelo && FModelo->Tabela() == tabela)
        return;
    QAbstractItemModel* antigo = gdArquivos->model();
    auto* modelo = new TMemTableModel(tabela, this);
    auto* grade = new TGradeArquivos(this);
    grade->setSourceModel(modelo);
    gdArquivos->setModel(grade);
    if (antigo) {
        if (auto* proxy = qobject_cast<QIdentityProxyModel*>(antigo))
            delete proxy->sourceModel();
        delete antigo;
    }
    FModelo = modelo;
    static const int Larguras[] = {40, 200, 65, 65};
    for (int i = 0; i < 4; ++i)
        gdArquivos->setColumnWidth(i, Larguras[i]);
}

// --- View interface ------------------------------------------------------------------------------

QString TfrmTeskVado::DirMonitorar() const
{
    return edtDirMonitorar->text();
}

void TfrmTeskVado::SetDirMonitorar(const QString& texto)
{
    edtDirMonitorar->setText(texto);
}

int TfrmTeskVado::Intervalo() const
{
    // A value typed but not yet confirmed with Enter counts, as the user sees it.
    edtIntervalo->interpretText();
    return edtIntervalo->value();
}

void TfrmTeskVado::SetIntervalo(int ms)
{
    edtIntervalo->setValue(ms);
}

bool TfrmTeskVado::IniciarAutomatico() const
{
    return ckbIniciarAutomatico->isChecked();
}

void TfrmTeskVado::SetIniciarAutomatico(bool marcado)
{
    ckbIniciarAutomatico->setChecked(marcado);
}

// Maps the enum to its combo box; a value outside the three listed cases gives nullptr.
QComboBox* TfrmTeskVado::Lista(TLista lista) const
{
    switch (lista) {
    case TLista::Empresas: return lkbEmpresas;
    case TLista::Usuarios: return lkbUsuarios;
    case TLista::ECF: return lkbECF;
    }
    return nullptr;
}

QWidget* TfrmTeskVado::Controle(TCampo campo) const
{
    switch (campo) {
    case TCampo::DirMonitorar: return edtDirMonitorar;
    case TCampo::Empresas: return lkbEmpresas;
    case TCampo::Usuarios: return lkbUsuarios;
    case TCampo::ECF: return lkbECF;
    }
    return nullptr;
}

void TfrmTeskVado::PreencheLista(TLista lista, const QStringList& itens)
{
    QComboBox* c = Lista(lista);
    c->clear();
    c->addItems(itens);
    // Index -1 leaves no entry chosen after a refill, so the user has to pick again.
    c->setCurrentIndex(-1);
}

int TfrmTeskVado::IndiceSelecionado(TLista lista) const
{
    return Lista(lista)->currentIndex();
}

void TfrmTeskVado::Seleciona(TLista lista, int indice)
{
    QComboBox* c = Lista(lista);
    // Any index outside the list, negative or too large, clears the selection: with 3 items, index
    // 3 gives -1.
    c->setCurrentIndex(indice >= 0 && indice < c->count() ? indice : -1);
}

void TfrmTeskVado::MostraMonitoramento(const TMonitoramento& estado)
{
    // A zero or negative interval keeps the current one. The timer is only started when idle, so
    // repeated calls while active do not restart its countdown.
    if (estado.IntervaloMs > 0 && Timer1->interval() != estado.IntervaloMs)
        Timer1->setInterval(estado.IntervaloMs);
    if (estado.Ativo && !Timer1->isActive())
        Timer1->start();
    else if (!estado.Ativo)
        Timer1->stop();
    // With a long interval the first tick is far away: the watch starts with the monitoring.
    if (estado.Ativo && FChegada)
        FChegada->Acompanhar();
    setWindowTitle(estado.Titulo);
    TrayIcon1->setToolTip(estado.Titulo);
    actAtivar->setText(estado.TituloAcao);
}

void TfrmTeskVado::HabilitaAcoes(bool ativar, bool importaZ, bool fechar)
{
    // Remembers what FNucleo wants; the actual enabled state also depends on the busy and closing
    // flags and is recomputed whenever either changes.
    FQuerAtivar = ativar;
    FQuerImportaZ = importaZ;
    FQuerFechar = fechar;
    AtualizaHabilitacao();
}

void TfrmTeskVado::AtualizaHabilitacao()
{
    // Activating and closing stay available during work; the import and the folder button need the
    // guard to be idle as well.
    const bool livre = !GuardaEventos().Ocupado() && !FFechando;
    actAtivar->setEnabled(FQuerAtivar && !FFechando);
    actImportaZ->setEnabled(FQuerImportaZ && livre);
    actFechar->setEnabled(FQuerFechar && !FFechando);
    btnDirMonitora->setEnabled(livre);
}

void TfrmTeskVado::MudouTrabalho(bool ocupado)
{
    AtualizaHabilitacao();
    if (!ocupado && FChegada)
        FChegada->TrabalhoTerminou();
    // An activation postponed by FormActivate runs from the event loop once the work has finished.
    if (!ocupado && FAtivacaoPendente)
        QMetaObject::invokeMethod(this, &TfrmTeskVado::FormActivate, Qt::QueuedConnection);
}

void TfrmTeskVado::NovosMarcadores()
{
    FValida = std::make_unique<TValida>();
}

void TfrmTeskVado::MarcaCampo(TCampo campo, const QString& mensagem)
{
    // Markers can be placed without NovosMarcadores; the set is created on first use.
    if (!FValida)
        FValida = std::make_unique<TValida>();
    FValida->ValidaParametos(Controle(campo), mensagem);
}

void TfrmTeskVado::LiberaMarcadores()
{
    FValida.reset();
}

int TfrmTeskVado::Marcas() const
{
    // 0 when no marker set exists.
    return FValida ? FValida->Marcas() : 0;
}

void TfrmTeskVado::MostraPagina(TPagina pagina)
{
    // Any value other than Configuracoes shows the file list.
    cxPageControl1->setCurrentWidget(pagina == TPagina::Configuracoes ? cxTabSheet1 : cxTabSheet2);
}

void TfrmTeskVado::FecharJanela()
{
    // Called from inside the activation; the window closes once that handler has returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// --- Handlers ------------------------------------------------------------------------------------

void TfrmTeskVado::showEvent(QShowEvent* e)
{
    // Set on each showing, so the status bar always reflects VersaoPrograma.
    lbVersao->setText(VersaoPrograma());
    QMainWindow::showEvent(e);
    // The first showing is the first activation, whether or not the window manager hands the
    // window the focus (some never do for a program started from a terminal).
    if (!FAtivouAlgumaVez) {
        FAtivouAlgumaVez = true;
        QMetaObject::invokeMethod(this, &TfrmTeskVado::FormActivate, Qt::QueuedConnection);
    }
}

bool TfrmTeskVado::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowDeactivate:
        // The new active window is already known here: one of ours (a dialog), or none when the
        // user went to another program.
        FFocoEmJanelaDoPrograma = QApplication::activeWindow() != nullptr && QApplication::activeWindow() != this;
        break;
    case QEvent::WindowActivate:
        // Only a return from another window of the program activates the window again (a dialog
        // closing, above all); coming back from another program does not, and the first
        // showing is handled when the window is shown.
        if (FFocoEmJanelaDoPrograma && FAtivouAlgumaVez) {
            FFocoEmJanelaDoPrograma = false;
            QMetaObject::invokeMethod(this, &TfrmTeskVado::FormActivate, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

void TfrmTeskVado::FormActivate()
{
    // Also reached through queued calls, which may arrive after a close has started or finished.
    if (FFechado || FFechando)
        return;
    FAtivouAlgumaVez = true;
    // A dialog closed in the middle of work: the activation's warm-up and reload wait for it.
    if (GuardaEventos().Ocupado()) {
        FAtivacaoPendente = true;
        return;
    }
    FAtivacaoPendente = false;
    // The update check runs only when FNucleo's activation succeeds, and FFechando is read again
    // because that activation may itself have started a close.
    if (FNucleo.FormActivate() && VerificarAtualizacao && !FFechando)
        VerificarAtualizacao();
}

void TfrmTeskVado::actAtivarExecute()
{
    if (FFechando)
        return;
    FNucleo.actAtivarExecute();
}

void TfrmTeskVado::actImportaZExecute()
{
    if (GuardaEventos().Ocupado() || FFechando)
        return;
    // This object lives until the function returns, which covers the whole import; the check above
    // keeps a second import from starting while the guard reports busy.
    const TGuardaEventos::TEmCurso trabalho(TGuardaEventos::TTrabalho::ReducaoZ);
    ImportarReducaoZ(edtDirMonitorar->text());
}

void TfrmTeskVado::actFecharExecute()
{
    close();
}

void TfrmTeskVado::btnDirMonitoraClick()
{
    if (GuardaEventos().Ocupado() || FFechando)
        return;
    QString pasta;
    // The picker runs its own loop, so a close may have been requested while it was open; the
    // chosen folder is then dropped.
    if (SelecionaPasta(pasta, QString(), QStringLiteral("Teste"), Seletor) && !FFechando)
        FNucleo.PastaEscolhida(pasta);
}

void TfrmTeskVado::LimparLog1Click()
{
    FNucleo.LimparLog();
}

// Runs on each Timer1 tick and on each watcher tick. The grid is rebound in case the table was
// replaced, and the watcher is re-armed for the next arrival.
void TfrmTeskVado::Timer1Timer()
{
    FNucleo.Timer1Timer();
    LigaGrade();
    FChegada->Acompanhar();
}

void TfrmTeskVado::ApplicationEvents1Minimize()
{
    // Without a notification area a hidden window could never be brought back.
    if (!BandejaDisponivel || !BandejaDisponivel())
        return;
    // Set before the deferred hide so a restore that happens in between cancels it.
    FNaBandeja = true;
    TrayIcon1->show();
    // Hiding inside the state change itself leaves some window managers with a ghost entry.
    QTimer::singleShot(0, this, [this] {
        if (FNaBandeja)
            hide();
    });
}

void TfrmTeskVado::ApplicationEvents1Restore()
{
    FNaBandeja = false;
    // Clears only the minimised bit and keeps the other state bits, such as maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    TrayIcon1->hide();
}

void TfrmTeskVado::changeEvent(QEvent* e)
{
    // FNaBandeja stops the state changes caused by going to the tray from triggering a second
    // minimise.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && !FNaBandeja)
        ApplicationEvents1Minimize();
    QMainWindow::changeEvent(e);
}

// A loop level of at most 1 means only the main event loop is running. No modal widget or popup
// may be open either.
bool TfrmTeskVado::PodeConcluirFechamento() const
{
    // A nested loop (a dialog, the update check's wait) is still on the stack even when no work
    // is counted: whatever called it goes on once it returns.
    return GuardaEventos().Livre() && QThread::currentThread()->loopLevel() <= 1 &&
           !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

// Closes the open popup and rejects every visible modal dialog, so their nested loops return and
// PodeConcluirFechamento can become true.
void TfrmTeskVado::CancelaDialogos()
{
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialogo = qobject_cast<QDialog*>(w);
        if (dialogo && dialogo->isVisible() && dialogo->isModal())
            dialogo->reject();
    }
}

// Can be called more than once: it stops ticks, asks the guard to end the work, disables the
// actions, dismisses dialogs, then polls every 50 ms through TentaFechar.
void TfrmTeskVado::PedirFechamento()
{
    if (FFechando || FFechado)
        return;
    FFechando = true;
    GuardaEventos().PedirFim();
    Timer1->stop();
    AtualizaHabilitacao();
    CancelaDialogos();
    FTimerFechamento->start();
}

void TfrmTeskVado::TentaFechar()
{
    if (FFechado) {
        FTimerFechamento->stop();
        return;
    }
    // A question the work asked after the close came in is answered as the first ones were.
    CancelaDialogos();
    if (!PodeConcluirFechamento())
        return;
    FTimerFechamento->stop();
    close();
}

void TfrmTeskVado::closeEvent(QCloseEvent* e)
{
    if (!FFechado) {
        // Sending close again from here is how TentaFechar finishes; until then the event is
        // refused and the close is turned into a request.
        if (!PodeConcluirFechamento()) {
            // Delivered in the middle of work: freeing the log and the controllers now would
            // pull them from under it. The close happens once the work has returned.
            e->ignore();
            PedirFechamento();
            return;
        }
        // Setting FFechado before FormClose(true) keeps the destructor from calling FormClose a
        // second time, and makes any later closeEvent simply accept.
        FFechado = true;
        FFechando = true;
        FTimerFechamento->stop();
        Timer1->stop();
        FNucleo.FormClose(true);
        TrayIcon1->hide();
    }
    e->accept();
    // The program ends with its main window, even while the splash is still up.
    if (frmTeskVado == this)
        QApplication::quit();
}

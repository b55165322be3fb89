/*
 * Checks once per run whether the server offers a newer version and, if it does, shows a modal
 * notice with a download button. TVerificaAtualizacao::Executa fetches a text with two time
 * limits. The first covers reaching the server; the second covers silence between pieces of the
 * answer. It polls the event guard so that a pending close aborts the request. It then compares
 * the answer as text with the current version. TfrmUpdate builds its whole layout in code, and its
 * setters fill the labels. VerificaAtualizacao keeps one static checker and swallows any
 * exception, so a failed check never reaches the caller.
 */
#include "gui/uUpdate.h"

#include "support/uBibliot.h"
#include "support/uGuardaEventos.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Builds a label parented to pai, with the font size given in pixels rather than points and the
// colour set through the palette's WindowText role.
QLabel* Rotulo(QWidget* pai, const char* nome, const QString& familia, int pixels, bool negrito, const QColor& cor)
{
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    // Version texts come from the server: shown as text, never as markup.
    l->setTextFormat(Qt::PlainText);
    QFont f(familia);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, cor);
    l->setPalette(pal);
    return l;
}

// A label that only shows a pixmap from a resource path; a path that does not load gives a null
// pixmap and an empty label.
QLabel* Figura(QWidget* pai, const char* nome, const QString& recurso)
{
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setPixmap(QPixmap(recurso));
    return l;
}

}  // namespace

// Lays out, top to bottom: a picture–title–picture row, a banner, the headline, the two version
// labels, the download button, two notes, a stretch, and a status bar holding Cancelar. The size
// is fixed, and the dialog is centred on the primary screen.
TfrmUpdate::TfrmUpdate(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Update"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setModal(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);
    // Without auto-fill, the white Window colour set just above would not be painted behind the
    // child widgets.
    setAutoFillBackground(true);

    const QColor marinho(0, 0, 128);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 8, 0, 0);
    raiz->setSpacing(4);

    auto* topo = new QHBoxLayout;
    topo->setContentsMargins(12, 0, 12, 0);
    topo->addWidget(Figura(this, "cxImage1", QStringLiteral(":/imagens/Pacote.png")));
    lbTitulo = Rotulo(this, "lbTitulo", QStringLiteral("Times New Roman"), 24, true, marinho);
    // Rotulo sets only bold, so italic is added here on the label's own font.
    QFont ft = lbTitulo->font();
    ft.setItalic(true);
    lbTitulo->setFont(ft);
    lbTitulo->setAlignment(Qt::AlignCenter);
    lbTitulo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    lbTitulo->setWordWrap(true);
    topo->addWidget(lbTitulo, 1);
    topo->addWidget(Figura(this, "cxImage2", QStringLiteral(":/imagens/Globo.png")));
    raiz->addLayout(topo);

    auto* faixa = Figura(this, "cxImage4", QStringLiteral(":/imagens/Faixa.png"));
    faixa->setAlignment(Qt::AlignCenter);
    raiz->addWidget(faixa);

    cxLabel3 = Rotulo(this, "cxLabel3", QStringLiteral("Tahoma"), 15, true, marinho);
    cxLabel3->setText(QStringLiteral("Uma nova versão está disponível."));
    cxLabel3->setAlignment(Qt::AlignCenter);
    raiz->addWidget(cxLabel3);

    // Iterating over the members' addresses lets one body create both labels; comparing an address
    // against &lbVerAtual picks the object name.
    for (QLabel** l : {&lbVerAtual, &lbNovaVersao}) {
        *l = Rotulo(this, l == &lbVerAtual ? "lbVerAtual" : "lbNovaVersao", QStringLiteral("Tahoma"), 12, true, marinho);
        (*l)->setAlignment(Qt::AlignCenter);
        (*l)->setFixedWidth(250);
        raiz->addWidget(*l, 0, Qt::AlignHCenter);
    }

    // A flat tool button serves as a clickable picture: a 137x45 icon inside a 141x49 button
    // leaves 2 px on each side.
    cxImage3 = new QToolButton(this);
    cxImage3->setObjectName(QStringLiteral("cxImage3"));
    cxImage3->setIcon(QIcon(QStringLiteral(":/imagens/Download.png")));
    cxImage3->setIconSize(QSize(137, 45));
    cxImage3->setFixedSize(141, 49);
    cxImage3->setAutoRaise(true);
    cxImage3->setCursor(Qt::PointingHandCursor);
    cxImage3->setToolTip(QStringLiteral("Download"));
    raiz->addWidget(cxImage3, 0, Qt::AlignHCenter);

    cxLabel5 = Rotulo(this, "cxLabel5", QStringLiteral("Tahoma"), 9, true, Qt::black);
    cxLabel5->setText(QStringLiteral(">> O programa dererá estar fechado quando executar o update."));
    cxLabel4 = Rotulo(this, "cxLabel4", QStringLiteral("Tahoma"), 9, true, Qt::black);
    cxLabel4->setText(QStringLiteral(">> Caso o downloado não inicie automaticamente após clicar, baixe pelo site"));
    for (QLabel* l : {cxLabel5, cxLabel4}) {
        l->setContentsMargins(12, 0, 12, 0);
        raiz->addWidget(l);
    }
    raiz->addStretch();

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    cxbtnCancel = new QPushButton(QStringLiteral("&Cancelar"), status);
    cxbtnCancel->setObjectName(QStringLiteral("cxbtnCancel"));
    cxbtnCancel->setToolTip(QStringLiteral("Cancelar"));
    status->addPermanentWidget(cxbtnCancel);
    raiz->addWidget(status);

    connect(cxImage3, &QToolButton::clicked, this, &TfrmUpdate::cxImage3Click);
    connect(cxbtnCancel, &QPushButton::clicked, this, &TfrmUpdate::cxbtnCancelClick);

    // The size must be fixed before centring, because move() subtracts rect().center();
    // availableGeometry leaves out the taskbar. With no primary screen, the dialog stays where Qt
    // places it.
    setFixedSize(505, 272);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfrmUpdate::SetTitulo(const QString& valor)
{
    FTitulo = valor;
    lbTitulo->setText(valor);
}

// Each setter keeps the raw value and shows it in its label after a fixed prefix.
void TfrmUpdate::SetVesaoAtual(const QString& valor)
{
    FVersaoAtual = valor;
    lbVerAtual->setText(QStringLiteral("Vesão Atual: ") + valor);
}

void TfrmUpdate::SetNovaVersao(const QString& valor)
{
    FNovaVersao = valor;
    lbNovaVersao->setText(QStringLiteral("Nova Versão: ") + valor);
}

// The installer URL goes to the desktop's default handler, and the dialog closes whatever openUrl
// returns; the second note tells the user to fetch the file from the site if nothing starts.
void TfrmUpdate::cxImage3Click()
{
    QDesktopServices::openUrl(QUrl(FUrlUpdate));
    close();
}

void TfrmUpdate::cxbtnCancelClick()
{
    close();
}

// Answers false only when a reachability backend can be loaded and it reports Disconnected. If no
// backend loads, the answer is true, so the check goes ahead and the request itself decides. The
// backend is loaded on the first call and reused afterwards.
bool ConectadoInternet()
{
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return true;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return false;
    default:
        // Unknown, local or site reach may still get to the update server (a proxy, an
        // intranet mirror); the request decides.
        return true;
    }
}

// JaVerificou is set before any other test, so a check that ends in Falhou or SemConexao is not
// retried during the same run. Conectado is an optional hook; when it is empty, the connectivity
// test is skipped.
TVerificaAtualizacao::TResultado TVerificaAtualizacao::Executa(const QString& UrlIni, const QString& UrlInstalador,
                                                                const QString& Titulo)
{
    if (JaVerificou)
        return TResultado::JaVerificado;
    JaVerificou = true;
    if (GuardaEventos().FimPedido())
        return TResultado::Falhou;
    if (Conectado && !Conectado())
        return TResultado::SemConexao;
    // Registers update work with the event guard for the length of the network wait. It is held in
    // an optional so that reset() ends it before the notice dialog opens.
    std::optional<TGuardaEventos::TEmCurso> trabalho(std::in_place, TGuardaEventos::TTrabalho::Atualizacao);

    QNetworkAccessManager rede;
    QNetworkRequest pedido{QUrl(UrlIni)};
    // AlwaysNetwork bypasses the HTTP cache, so a stale version text is never reused.
    pedido.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // resposta is declared after rede, so the reply is destroyed before the manager that created
    // it.
    std::unique_ptr<QNetworkReply> resposta(rede.get(pedido));

    // Two bounds: reaching the server, then silence between pieces of the answer.
    QEventLoop espera;
    // The limit starts at TempoConexaoMs. requestSent and each readyRead restart it with
    // TempoLeituraMs, so a slow but steady answer is not cut off, only silence longer than that.
    // On timeout it marks estourou and aborts; abort emits finished, which ends the loop.
    QTimer limite;
    limite.setSingleShot(true);
    bool estourou = false;
    QObject::connect(&limite, &QTimer::timeout, &espera, [&] {
        estourou = true;
        resposta->abort();
    });
    QObject::connect(resposta.get(), &QNetworkReply::requestSent, &limite, [&] { limite.start(TempoLeituraMs); });
    QObject::connect(resposta.get(), &QNetworkReply::readyRead, &limite, [&] { limite.start(TempoLeituraMs); });
    QObject::connect(resposta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // A close that comes in during the wait ends it at once; the check is not worth a delay.
    QTimer fim;
    // Polls the guard every 50 ms, because the loop otherwise waits only on the reply's own
    // signals.
    QObject::connect(&fim, &QTimer::timeout, &espera, [&] {
        if (GuardaEventos().FimPedido())
            resposta->abort();
    });
    fim.start(50);
    limite.start(TempoConexaoMs);
    // User input is let through like everything else: what it may do here is guarded
    // (uGuardaEventos.h). Held back instead, Qt keeps it, a close from the title bar included,
    // until some later event comes, which on an idle desktop may be never.
    if (!resposta->isFinished())
        espera.exec();
    limite.stop();
    fim.stop();
    trabalho.reset();

    // Abort leaves an error on the reply, so timeouts and closes both fail here. The FimPedido
    // test also catches a close asked for after the reply ended normally.
    if (estourou || resposta->error() != QNetworkReply::NoError || GuardaEventos().FimPedido())
        return TResultado::Falhou;
    // The whole body, decoded as UTF-8 and untrimmed, is taken as the server's version text.
    const QString novaVersao = QString::fromUtf8(resposta->readAll());
    // A non-empty VersaoAtual takes the place of the program's own version in the comparison.
    const QString versaoAtual = VersaoAtual.isEmpty() ? VersaoPrograma() : VersaoAtual;

    // Textual on purpose: the server's text is compared as it comes, code unit by code unit.
    if (!(QString::compare(novaVersao, versaoAtual, Qt::CaseSensitive) > 0))
        return TResultado::EmDia;

    // The notice has no parent; exec() blocks until it closes. NovaVersao is returned whether or
    // not the user chose to download.
    TfrmUpdate aviso;
    aviso.SetTitulo(Titulo);
    aviso.SetVesaoAtual(versaoAtual);
    aviso.SetNovaVersao(novaVersao);
    aviso.SetUrlUpdate(UrlInstalador);
    aviso.exec();
    return TResultado::NovaVersao;
}

void VerificaAtualizacao(const QString& UrlIni, const QString& UrlInstalador, const QString& Titulo)
{
    // A function-local static, created on the first call, carries JaVerificou across every later
    // call.
    static TVerificaAtualizacao verificacao;
    try {
        verificacao.Executa(UrlIni, UrlInstalador, Titulo);
    } catch (...) {
        // A failing check stays silent; the program goes on.
    }
}

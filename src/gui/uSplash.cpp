/*
 * Builds a fixed-size splash window that is frameless, stays on top and never takes the focus, and
 * centres it on the primary screen. Every child is placed at absolute pixel positions, with no
 * layout. The title text and the large picture stay empty until SetTitulo and SetImagem are
 * called. The two small pictures are loaded from an Imagens folder under the application directory
 * each time the window is shown. The blue gradient background and the border are drawn on each
 * paint event.
 */
#include "gui/uSplash.h"

#include "support/uBibliot.h"

#include <QFile>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

// Creates a label owned by pai at the fixed rectangle onde. Plain-text format shows any markup in
// texto literally, and the colour goes through the palette's WindowText role.
QLabel* Rotulo(QWidget* pai, const QString& texto, const QRect& onde, const QFont& fonte, const QColor& cor,
               Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(onde);
    l->setFont(fonte);
    l->setAlignment(alinhamento);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    return l;
}

// An empty picture slot: a pixmap set later is stretched to fill onde, whatever its own size.
QLabel* Figura(QWidget* pai, const QRect& onde)
{
    auto* l = new QLabel(pai);
    l->setGeometry(onde);
    l->setScaledContents(true);
    return l;
}

// A missing or undecodable file leaves the label untouched, so the slot stays blank instead of
// raising an error.
void Carrega(QLabel* imagem, const QString& caminho)
{
    QPixmap figura;
    if (QFile::exists(caminho) && figura.load(caminho))
        imagem->setPixmap(figura);
}

}  // namespace

TfrmSplash::TfrmSplash(QWidget* AOwner)
    : QWidget(AOwner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus)
{
    // The splash must never take the focus: the main window's activation is what loads the
    // session, and a splash closing on top of it would count as focus coming back.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(Largura, Altura);

    QFont titulo(QStringLiteral("Times New Roman"));
    titulo.setPixelSize(29);
    titulo.setBold(true);
    titulo.setItalic(true);
    // Left empty here and filled by SetTitulo.
    lbTitulo = Rotulo(this, QString(), QRect(8, 14, Largura - 16, 37), titulo, QColor(0, 0, 128), Qt::AlignCenter);
    // The raised look: a light edge below and to the right of the letters.
    auto* relevo = new QGraphicsDropShadowEffect(lbTitulo);
    relevo->setOffset(1.5, 1.5);
    // A zero blur radius makes the shadow a hard-edged copy of the letters rather than a soft
    // glow.
    relevo->setBlurRadius(0);
    relevo->setColor(QColor(255, 255, 255));
    lbTitulo->setGraphicsEffect(relevo);

    cxImage1 = Figura(this, QRect(16, 70, 143, 143));
    // Right-aligned with the same 16 px margin as the left side: its x is Largura - 119.
    cxImage2 = Figura(this, QRect(Largura - 103 - 16, 74, 103, 64));

    QFont normal(QStringLiteral("Tahoma"));
    normal.setPixelSize(13);
    QFont negrito = normal;
    negrito.setBold(true);
    Rotulo(this, QStringLiteral("Integração de cupons fiscais com o ERP"), QRect(176, 150, 300, 18), negrito,
           QColor(0, 0, 128));
    Rotulo(this, QStringLiteral("Cupons, estoque e reduções Z"), QRect(176, 170, 300, 18), normal, QColor(0, 0, 128));

    auto* regua = new QFrame(this);
    regua->setFrameShape(QFrame::HLine);
    regua->setFrameShadow(QFrame::Sunken);
    regua->setGeometry(16, 224, Largura - 32, 4);

    cxImage3 = Figura(this, QRect(16, 236, 32, 26));
    Rotulo(this, QStringLiteral("Windows"), QRect(54, 236, 120, 26), negrito, QColor(0, 0, 128));
    // Its right edge sits at Largura - 16, in line with the picture above.
    cxlbVersao = Rotulo(this, QStringLiteral("Versão ") + VersaoPrograma(), QRect(Largura - 216, 236, 200, 26),
                        negrito, QColor(0, 0, 128), Qt::AlignRight | Qt::AlignVCenter);

    // Moves the window's centre onto the centre of the screen's free area; with no primary screen
    // the window keeps its default position.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfrmSplash::SetTitulo(const QString& valor)
{
    FTitulo = valor;
    lbTitulo->setText(valor);
}

void TfrmSplash::SetImagem(const QString& valor)
{
    FImagem = valor;
    // FImagem keeps the path even when loading fails.
    Carrega(cxImage1, valor);
}

void TfrmSplash::showEvent(QShowEvent* e)
{
    // The path is built by plain concatenation, so the application directory string must end in a
    // separator.
    const QString pasta = DiretorioAplicacao() + QStringLiteral("Imagens/");
    Carrega(cxImage2, pasta + QStringLiteral("TESK_ Logo.png"));
    Carrega(cxImage3, pasta + QStringLiteral("Windows Flag.png"));
    QWidget::showEvent(e);
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    // The ribbon's blue, light at the top and deeper towards the foot.
    QPainter p(this);
    QLinearGradient fundo(0, 0, 0, height());
    fundo.setColorAt(0, QColor(227, 239, 255));
    fundo.setColorAt(0.55, QColor(199, 220, 246));
    fundo.setColorAt(1, QColor(164, 195, 235));
    p.fillRect(rect(), fundo);
    p.setPen(QColor(101, 147, 207));
    // Shrinking by one pixel keeps the 1 px pen's right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

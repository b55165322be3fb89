/*
 * Draws a frameless modal message box with a coloured top band carrying an icon, a centred
 * plain-text message and a bottom band that holds the buttons. The whole palette is derived from
 * one start colour chosen by the message type. MSG_DLG creates the box and calls Prepara. Prepara
 * sets the text first, because AplicaTipo sizes the window from it. CriaBotoes comes next, because
 * it places the buttons using the width that AplicaTipo set. The box is then centred and shown
 * with exec, whose result is returned. The MSG_ wrappers fix the type and the buttons for common
 * cases.
 */
#include "gui/uMensagensTesk.h"

#include "support/uErros.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// The design size of the window (client area plus the border on each side); the size rules
// grow it from there.
constexpr int LarguraProjeto = 275 + 2 * TMensagens::LarguraBorda;
// The design height is the 129-pixel client area plus one border above and one below.
constexpr int AlturaProjeto = 129 + 2 * TMensagens::LarguraBorda;
constexpr int AlturaFaixa = 41;
constexpr int BordaInternaFundo = 4;
constexpr int LarguraAjuda = 30;

// Qt knows no desktop colour; this is the classic one the shops' workstations show.
const QColor CorDaAreaDeTrabalho(58, 110, 165);

// One entry per button: its flag, a caption whose & marks the mnemonic, its object name, the
// result passed to done, and the name of its resource image.
struct TDefBotao
{
    TBotoesMensagem botao;
    const char* legenda;
    const char* nome;
    int resultado;
    const char* imagem;
};

// The table's order is the left-to-right order of the buttons in the row. Ajuda has an empty
// caption and is placed separately.
const std::array<TDefBotao, 11> DefBotoes{{
    {BtSim, "&Sim", "Sim", TResultado::Sim, "BtSim"},
    {BtNao, "&Não", "Nao", TResultado::Nao, "BtNao"},
    {BtOk, "&Ok", "Ok", TResultado::Nenhum, "BtOk"},
    {BtCancelar, "&Cancelar", "Cancelar", TResultado::Cancelar, "BtCancelar"},
    {BtAborte, "&Abortar", "Abortar", TResultado::Abortar, "BtAborte"},
    {BtRepetir, "&Repetir", "Repetir", TResultado::Repetir, "BtRepetir"},
    {BtIgnorar, "&Ignorar", "Ignorar", TResultado::Ignorar, "BtIgnorar"},
    {BtTudo, "&Todos", "Todos", TResultado::Todos, "BtTudo"},
    {BtTudoNao, "T&udo Não", "Tudo_Nao", TResultado::TudoNao, "BtTudoNao"},
    {BtTudoSim, "Tu&do Sim", "Tudo_Sim", TResultado::TudoSim, "BtTudoSim"},
    {BtAjuda, "", "Ajuda", TResultado::Nenhum, "BtAjuda"},
}};

// Loads ":/imagens/NAME.png" from the Qt resources. A missing image throws EInOutError, which
// stops Prepara before the window is shown.
QPixmap CarregaImagem(const QString& nome)
{
    QPixmap img(QStringLiteral(":/imagens/%1.png").arg(nome));
    if (img.isNull())
        throw EInOutError(QStringLiteral("Recurso não encontrado: %1").arg(nome));
    return img;
}

// A percentage interpolation rounded to the nearest integer. For example, from 58 to 255 at step
// 10: 58 + 10*197/100 = 77.7, which gives 78.
int CanalNoPasso(int inicio, int fim, int passo)
{
    return static_cast<int>(std::nearbyint(inicio + passo * (fim - inicio) / 100.0));
}

// A horizontal run from the band colour to white in 100 flat steps, as the message band is drawn.
class TGradiente : public QWidget
{
public:
    explicit TGradiente(QWidget* pai) : QWidget(pai) {}
    void DefineCor(const QColor& cor)
    {
        FCor = cor;
        update();
    }

protected:
    // The integer strip edges meet exactly, so together the 100 strips cover the whole width with
    // no gaps. The percentage i*100/99 runs from 0 (pure FCor) at the first strip to 100 (white)
    // at the last.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        constexpr int passos = 100;
        for (int i = 0; i < passos; ++i) {
            const int x0 = width() * i / passos;
            const int x1 = width() * (i + 1) / passos;
            p.fillRect(x0, 0, x1 - x0, height(), CorNoPasso(FCor, Qt::white, i * 100 / (passos - 1)));
        }
    }

private:
    QColor FCor = Qt::white;
};

// Without auto-fill the widget would not paint its palette's Window colour, and the change would
// not show.
void Pinta(QWidget* w, const QColor& cor)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, cor);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

}  // namespace

QColor CorNoPasso(const QColor& inicio, const QColor& fim, int passo)
{
    // std::nearbyint under the default rounding mode rounds half to even.
    return QColor(CanalNoPasso(inicio.red(), fim.red(), passo), CanalNoPasso(inicio.green(), fim.green(), passo),
                  CanalNoPasso(inicio.blue(), fim.blue(), passo));
}

TMensagens::TMensagens(QWidget* AOwner) : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TMensagens"));
    setModal(true);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    Pinta(this, Qt::white);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(LarguraBorda, LarguraBorda, LarguraBorda, LarguraBorda);
    raiz->setSpacing(0);

    // The outer layout margins leave a border of LarguraBorda around this panel, in the dialog's
    // own white.
    FPnl_Fundo = new QWidget(this);
    FPnl_Fundo->setObjectName(QStringLiteral("Pnl_Fundo"));
    Pinta(FPnl_Fundo, Qt::white);
    raiz->addWidget(FPnl_Fundo);
    auto* fundo = new QVBoxLayout(FPnl_Fundo);
    fundo->setContentsMargins(BordaInternaFundo, BordaInternaFundo, BordaInternaFundo, BordaInternaFundo);
    fundo->setSpacing(0);

    auto* topo = new QWidget(FPnl_Fundo);
    topo->setObjectName(QStringLiteral("Pnl_Topo"));
    topo->setFixedHeight(AlturaFaixa);
    auto* camadaTopo = new QVBoxLayout(topo);
    camadaTopo->setContentsMargins(0, 0, 0, 0);
    auto* gradTopo = new TGradiente(topo);
    FGrad_Top = gradTopo;
    FGrad_Top->setObjectName(QStringLiteral("Grad_Top"));
    camadaTopo->addWidget(FGrad_Top);
    // The stretch pushes the 43x41 icon to the right end of the top band.
    auto* camadaImagem = new QHBoxLayout(FGrad_Top);
    camadaImagem->setContentsMargins(0, 0, 0, 0);
    camadaImagem->addStretch();
    FImg_Mensagem = new QLabel(FGrad_Top);
    FImg_Mensagem->setObjectName(QStringLiteral("Img_Mensagem"));
    FImg_Mensagem->setFixedSize(43, 41);
    FImg_Mensagem->setAlignment(Qt::AlignCenter);
    camadaImagem->addWidget(FImg_Mensagem);
    fundo->addWidget(topo);

    // Each rule is a one-pixel line; AplicaTipo repaints it later in the type's colour.
    auto regua = [this](const char* nome) {
        auto* r = new QWidget(FPnl_Fundo);
        r->setObjectName(QString::fromLatin1(nome));
        r->setFixedHeight(1);
        Pinta(r, Qt::black);
        return r;
    };
    FShape1 = regua("Shape1");
    fundo->addWidget(FShape1);

    FPnl_Central = new QWidget(FPnl_Fundo);
    FPnl_Central->setObjectName(QStringLiteral("Pnl_Central"));
    auto* central = new QVBoxLayout(FPnl_Central);
    central->setContentsMargins(0, 0, 0, 0);
    Flbl_Texto_Mensagem = new QLabel(FPnl_Central);
    Flbl_Texto_Mensagem->setObjectName(QStringLiteral("lbl_Texto_Mensagem"));
    // The text comes from wherever the caller got it (file names, server errors): never markup.
    Flbl_Texto_Mensagem->setTextFormat(Qt::PlainText);
    Flbl_Texto_Mensagem->setAlignment(Qt::AlignCenter);
    QFont fonteTexto(QStringLiteral("Courier New"));
    fonteTexto.setStyleHint(QFont::TypeWriter);
    fonteTexto.setBold(true);
    fonteTexto.setPixelSize(16);
    Flbl_Texto_Mensagem->setFont(fonteTexto);
    central->addWidget(Flbl_Texto_Mensagem, 0, Qt::AlignCenter);
    // Stretch factor 1 gives all spare height to the message panel, so the two bands keep their
    // fixed height.
    fundo->addWidget(FPnl_Central, 1);

    FShape2 = regua("Shape2");
    fundo->addWidget(FShape2);

    FPnl_Botao = new QWidget(FPnl_Fundo);
    FPnl_Botao->setObjectName(QStringLiteral("Pnl_Botao"));
    FPnl_Botao->setFixedHeight(AlturaFaixa);
    auto* camadaBotao = new QVBoxLayout(FPnl_Botao);
    camadaBotao->setContentsMargins(0, 0, 0, 0);
    // No member holds this gradient; AplicaTipo finds it by the object name "Grad_Botao", so that
    // name must stay the same.
    auto* gradBotao = new TGradiente(FPnl_Botao);
    gradBotao->setObjectName(QStringLiteral("Grad_Botao"));
    camadaBotao->addWidget(gradBotao);
    fundo->addWidget(FPnl_Botao);

    // This size lasts only until AplicaTipo, which fixes the final size from the text.
    resize(LarguraProjeto, AlturaProjeto);
}

// The caller owns the box through the unique_ptr, and it is deleted when that pointer goes out of
// scope.
std::unique_ptr<TMensagens> TMensagens::CreateMSG(QWidget* AOwner)
{
    return std::unique_ptr<TMensagens>(new TMensagens(AOwner));
}

// Must run after the label has its text, because the window size is taken from the label's
// sizeHint.
void TMensagens::AplicaTipo(TTipoMensagem tipo)
{
    switch (tipo) {
    case TTipoMensagem::MsAtencao:
        FCorInicial = QColor(255, 128, 64);
        FImg_Mensagem->setPixmap(CarregaImagem(QStringLiteral("ATENCAO")));
        break;
    case TTipoMensagem::MsErro:
        FCorInicial = QColor(210, 0, 0);
        FImg_Mensagem->setPixmap(CarregaImagem(QStringLiteral("ERRO")));
        break;
    case TTipoMensagem::MsInformacao:
        FCorInicial = QColor(0, 128, 0);
        FImg_Mensagem->setPixmap(CarregaImagem(QStringLiteral("INFORMA")));
        break;
    case TTipoMensagem::MsConfirmacao:
        FCorInicial = CorDaAreaDeTrabalho;
        FImg_Mensagem->setPixmap(CarregaImagem(QStringLiteral("CONFIRMA")));
        break;
    case TTipoMensagem::MsSimples:
        FCorInicial = QApplication::palette().color(QPalette::Shadow);
        FImg_Mensagem->clear();
        break;
    }
    FCaracteristicasDaMensagem = tipo;

    const QSize texto = Flbl_Texto_Mensagem->sizeHint();
    // A text up to 30 pixels tall keeps the window at 145. A taller one grows it: a 40-pixel text
    // gives 40 + AlturaProjeto - 27.
    const int altura = texto.height() > 30 ? texto.height() + AlturaProjeto - 27 : 145;
    // A text up to 261 pixels wide keeps 297. A wider one gives its width + LarguraProjeto - 251,
    // so the window grows pixel for pixel with the text.
    const int largura = texto.width() > 261 ? texto.width() + LarguraProjeto - 251 : 297;
    setFixedSize(largura, altura);

    static_cast<TGradiente*>(FGrad_Top)->DefineCor(FCorInicial);
    static_cast<TGradiente*>(FPnl_Botao->findChild<QWidget*>(QStringLiteral("Grad_Botao")))->DefineCor(FCorInicial);
    // The background is the start colour moved 10% toward white, and the message panel is moved
    // 80%, so the text sits on a nearly white field.
    Pinta(FPnl_Fundo, CorNoPasso(FCorInicial, Qt::white, 10));
    Pinta(FPnl_Central, CorNoPasso(FCorInicial, Qt::white, 80));
    Pinta(FShape1, FCorInicial);
    Pinta(FShape2, FCorInicial);
}

// Places the chosen buttons as one centred row in the bottom band and decides which button is the
// default and which one Esc clicks. Each button closes the box with its result, except Ok and
// Ajuda.
void TMensagens::CriaBotoes(TMsgBotoes botoes)
{
    int quantos = 0;
    for (const auto& d : DefBotoes)
        if (d.botao != BtAjuda && botoes.testFlag(d.botao))
            ++quantos;
    // For n buttons, the row is n button widths plus n-1 gaps; with no buttons it is 0.
    const int linha = quantos > 0 ? quantos * LarguraBotao + (quantos - 1) * EspacoBotoes : 0;
    // Measured on the window, not the laid-out panel: the size rules above have just changed it.
    const int larguraFundo = width() - 2 * LarguraBorda;
    int esquerda = (larguraFundo - 2 * LarguraBorda - linha) / 2;
    // Ajuda sits at the band's left edge; a wide row centred by the rule above would slide
    // under it and hide part of the first button.
    if (botoes.testFlag(BtAjuda))
        esquerda = std::max(esquerda, LarguraAjuda + EspacoBotoes);
    // Centres the buttons vertically in the band.
    const int topo = (AlturaFaixa - AlturaBotao) / 2;

    // The default is Ok if present, otherwise Sim, otherwise Repetir. It takes effect only if that
    // button is in the set.
    TBotoesMensagem padrao = BtRepetir;
    if (botoes.testFlag(BtOk))
        padrao = BtOk;
    else if (botoes.testFlag(BtSim))
        padrao = BtSim;
    // Esc clicks Cancelar if it is present, otherwise Não. If neither is in the set, FBotaoCancela
    // stays null.
    const TBotoesMensagem cancela = botoes.testFlag(BtCancelar) ? BtCancelar : BtNao;

    const QColor corBotao = CorNoPasso(FCorInicial, Qt::white, 80);
    // The button colours follow the type: the face is 80% toward white, the border is a darker
    // start colour, and the pressed face is a darker face.
    const QString estilo = QStringLiteral(
                               "QPushButton{background-color:%1;border:1px solid %2;border-radius:3px;padding:0 4px}"
                               "QPushButton:default{border-width:2px}"
                               "QPushButton:focus{border-style:dotted}"
                               "QPushButton:pressed{background-color:%3}")
                               .arg(corBotao.name(), FCorInicial.darker(130).name(), corBotao.darker(115).name());

    QPushButton* primeiroPadrao = nullptr;
    // Both pointers are cleared before the loop, so they never point at a button from an earlier
    // call.
    FBotaoCancela = nullptr;
    FBotaoOk = nullptr;
    for (const auto& d : DefBotoes) {
        if (!botoes.testFlag(d.botao))
            continue;
        auto* b = new QPushButton(QString::fromUtf8(d.legenda), FPnl_Botao);
        b->setObjectName(QString::fromLatin1(d.nome));
        b->setIcon(QIcon(CarregaImagem(QString::fromLatin1(d.imagem))));
        b->setStyleSheet(estilo);
        // The result code is also kept on the button as a "ModalResult" property.
        b->setProperty("ModalResult", d.resultado);
        b->setGeometry(esquerda, topo, LarguraBotao, AlturaBotao);
        esquerda += LarguraBotao + EspacoBotoes;
        // The default button gets the thicker border from the style and takes focus once all the
        // buttons exist.
        if (d.botao == padrao) {
            b->setDefault(true);
            primeiroPadrao = b;
        }
        if (d.botao == cancela)
            FBotaoCancela = b;

        if (d.botao == BtOk) {
            // The Ok answer is "none": the button closes the window itself, already on the
            // press, and a window closed that way answers Cancelar. Enter and Space, which the
            // old handlers ignored, close it too: a message the keyboard cannot dismiss is a trap.
            FBotaoOk = b;
            b->installEventFilter(this);
            connect(b, &QPushButton::clicked, this, [this] { done(TResultado::Cancelar); });
        } else if (d.botao == BtAjuda) {
            b->setText(QString());
            b->setGeometry(0, topo, LarguraAjuda, AlturaBotao);
            connect(b, &QPushButton::clicked, this, [this] {
                if (AbrirAjuda)
                    AbrirAjuda(FHelpContext);
            });
        } else {
            const int resultado = d.resultado;
            // resultado is captured by value, so each button closes the box with its own code.
            connect(b, &QPushButton::clicked, this, [this, resultado] { done(resultado); });
        }
    }
    if (primeiroPadrao)
        primeiroPadrao->setFocus();
}

void TMensagens::Prepara(const QString& texto, TTipoMensagem tipo, TMsgBotoes botoes, int ajuda)
{
    Flbl_Texto_Mensagem->setText(texto);
    AplicaTipo(tipo);
    FHelpContext = ajuda;
    CriaBotoes(botoes);
    // Centring comes after AplicaTipo has fixed the size, so rect() is already final.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

bool TMensagens::eventFilter(QObject* alvo, QEvent* e)
{
    // The Ok button closes the box when the mouse is pressed, before any release, and consumes the
    // press. Esc pressed while it has focus closes the box as well.
    if (alvo == FBotaoOk) {
        if (e->type() == QEvent::MouseButtonPress) {
            done(TResultado::Cancelar);
            return true;
        }
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            done(TResultado::Cancelar);
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TMensagens::keyPressEvent(QKeyEvent* e)
{
    // Only Esc with no modifiers is handled here; Esc with a modifier goes to QDialog's own
    // handling.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (FBotaoCancela)
            FBotaoCancela->click();
        else if (FBotaoOk)
            done(TResultado::Cancelar);
        // Without a cancel button Esc is not an answer: the window stays.
        return;
    }
    QDialog::keyPressEvent(e);
}

// Any other close that goes through reject answers Cancelar, the same as the Ok button.
void TMensagens::reject()
{
    done(TResultado::Cancelar);
}

// Creates the box without an owner and returns exec's result. Button results and Cancelar arrive
// through done, and the box is deleted when dlg goes out of scope. An exception from CarregaImagem
// escapes before exec, so no beep sounds.
int TMensagens::MSG_DLG(const QString& Texto_Mensagem, TTipoMensagem Tipo_Mensagem, TMsgBotoes Botoes, int Ajuda)
{
    auto dlg = CreateMSG(nullptr);
    dlg->Prepara(Texto_Mensagem, Tipo_Mensagem, Botoes, Ajuda);
    // A beep of a chosen frequency and length is not portable; the system's own beep serves.
    QApplication::beep();
    return dlg->exec();
}

// The result is ignored: with Ok as the only button, every way of closing the box answers
// Cancelar.
void TMensagens::MSG_Atencao(const QString& Texto_Mensagem)
{
    MSG_DLG(Texto_Mensagem, TTipoMensagem::MsAtencao, BtOk, 0);
}

void TMensagens::MSG_Erro(const QString& Texto_Mensagem)
{
    MSG_DLG(Texto_Mensagem, TTipoMensagem::MsErro, BtOk, 0);
}

void TMensagens::MSG_Informacao(const QString& Texto_Mensagem)
{
    MSG_DLG(Texto_Mensagem, TTipoMensagem::MsInformacao, BtOk, 0);
}

// True only for Sim. Não, and Esc (which clicks Não because there is no Cancelar button), give
// false.
bool TMensagens::MSG_Confirma()
{
    return MSG_DLG(QStringLiteral("Confirma ?"), TTipoMensagem::MsConfirmacao, BtSim | BtNao, 0) == TResultado::Sim;
}

// Same as MSG_Confirma with the caller's text, and Ajuda is passed on to Prepara as the help
// context.
bool TMensagens::MSG_Conf_Geral(const QString& Texto_Mensagem, int Ajuda)
{
    return MSG_DLG(Texto_Mensagem, TTipoMensagem::MsConfirmacao, BtSim | BtNao, Ajuda) == TResultado::Sim;
}

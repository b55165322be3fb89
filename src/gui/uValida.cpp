/*
 * Marks form controls whose value is missing with a small error icon and a tooltip, and moves
 * focus to the marked control. CampoAusente decides, by the variant's type, whether a value counts
 * as missing. ValidaCampo and ValidaParametos call Marca, which either updates the existing icon
 * of that control or creates one and installs this object as the control's event filter. The
 * filter then re-places the icon whenever the control moves, resizes, shows or hides. The
 * destructor removes the filters from controls still alive and deletes the icons it made.
 */
#include "gui/uValida.h"

#include "support/Currency.h"
#include "support/TDateTime.h"

#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

TValida::TValida(QObject* AOwner) : QObject(AOwner) {}

// The icons belong to the controls' parents, not to this object, so they are deleted here by hand.
TValida::~TValida()
{
    for (const TMarca& m : FMarcas) {
        if (m.controle)
            m.controle->removeEventFilter(this);
        delete m.icone.data();
    }
}

// Currency counts as missing when it is not above a default-constructed Currency, so negatives
// count too; TDateTime counts as missing at raw value 0. Strings, UShort and reals count as
// missing only when null or empty as text, so a Double 0.0 reads as "0" and is present. Signed
// integers count as missing at or below zero. Types not listed never count as missing.
bool TValida::CampoAusente(const QVariant& Campo)
{
    const int tipo = Campo.metaType().id();
    if (tipo == qMetaTypeId<Currency>())
        return Campo.value<Currency>() <= Currency();
    if (tipo == qMetaTypeId<TDateTime>())
        return Campo.value<TDateTime>().Valor() == 0;
    switch (tipo) {
    case QMetaType::QString:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return Campo.isNull() || Campo.toString().isEmpty();
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Campo.toLongLong() <= 0;
    case QMetaType::QDate:
        return !Campo.toDate().isValid();
    case QMetaType::QDateTime:
        return !Campo.toDateTime().isValid();
    default:
        return false;
    }
}

// The mark is always placed; focus moves only when the control can take it, since a disabled or
// hidden control cannot.
void TValida::ValidaParametos(QWidget* Controle, const QString& Mensagem)
{
    if (!Controle)
        return;
    Marca(Controle, Mensagem);
    if (Controle->isEnabled() && Controle->isVisible() && Controle->focusPolicy() != Qt::NoFocus)
        Controle->setFocus(Qt::OtherFocusReason);
}

bool TValida::ValidaCampo(QWidget* Controle, const QVariant& Campo, const QString& Mensagem)
{
    if (!CampoAusente(Campo))
        return true;
    ValidaParametos(Controle, Mensagem);
    return false;
}

// Counts only entries whose icon still exists, so icons destroyed along with their parent are not
// counted.
int TValida::Marcas() const
{
    int n = 0;
    for (const TMarca& m : FMarcas)
        n += m.icone ? 1 : 0;
    return n;
}

// Marking the same control again only replaces the tooltip text, so one control never gets two
// icons.
void TValida::Marca(QWidget* controle, const QString& mensagem)
{
    for (const TMarca& m : FMarcas) {
        if (m.controle == controle && m.icone) {
            m.icone->setToolTip(mensagem);
            return;
        }
    }
    // The icon lives beside the control, so it belongs to the control's parent; a top-level
    // control gets it inside itself, at its right edge.
    QWidget* pai = controle->parentWidget() ? controle->parentWidget() : controle;
    auto* icone = new QLabel(pai);
    icone->setObjectName(QStringLiteral("ErrorIndicator"));
    icone->setPixmap(QPixmap(QStringLiteral(":/imagens/ErroCampo.png")));
    icone->setFixedSize(14, 14);
    icone->setToolTip(mensagem);
    icone->setProperty("ControleMarcado", QVariant::fromValue(static_cast<QObject*>(controle)));
    TMarca m{controle, icone};
    FMarcas.append(m);
    controle->installEventFilter(this);
    Posiciona(m);
    icone->raise();
}

// An icon inside its own control sits 2 px from the right edge, vertically centred. Otherwise it
// starts 3 px right of the control. Passes repeat until none moves it, pushing it past any visible
// sibling that overlaps it and spans the control's vertical centre. For example, a control ending
// at x=200 puts the icon at 203; a button spanning 203–226 then moves it to 229.
void TValida::Posiciona(const TMarca& m)
{
    if (!m.controle || !m.icone)
        return;
    const QWidget* c = m.controle;
    if (m.icone->parentWidget() == c) {
        m.icone->move(c->width() - m.icone->width() - 2, (c->height() - m.icone->height()) / 2);
        m.icone->show();
        return;
    }
    const QRect g = c->geometry();
    QRect lugar(QPoint(g.right() + 3, g.top() + (g.height() - m.icone->height()) / 2), m.icone->size());
    // A button that belongs to the control sits right beside it (the folder button of an edit):
    // the marker goes past it, so the button stays whole and clickable.
    for (bool moveu = true; moveu;) {
        moveu = false;
        for (QObject* o : m.icone->parentWidget()->children()) {
            auto* vizinho = qobject_cast<QWidget*>(o);
            // Other error icons share the object name and are skipped, so marks never push one
            // another aside.
            if (!vizinho || vizinho == m.icone || vizinho == c || vizinho->isWindow() ||
                vizinho->objectName() == m.icone->objectName() || !vizinho->isVisibleTo(m.icone->parentWidget()))
                continue;
            const QRect v = vizinho->geometry();
            if (v.intersects(lugar) && v.top() <= g.center().y() && v.bottom() >= g.center().y()) {
                lugar.moveLeft(v.right() + 3);
                moveu = true;
            }
        }
    }
    m.icone->move(lugar.topLeft());
    // The icon follows the control's visibility within the shared parent.
    m.icone->setVisible(c->isVisibleTo(m.icone->parentWidget()));
}

// The filter only observes: every event still reaches the control through the base implementation.
bool TValida::eventFilter(QObject* alvo, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        for (const TMarca& m : FMarcas)
            if (m.controle == alvo)
                Posiciona(m);
        break;
    default:
        break;
    }
    return QObject::eventFilter(alvo, e);
}

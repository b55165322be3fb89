/*
 * Gives forms keyboard navigation by filtering the key events of every widget inside them.
 * TPreviaTeclas installs itself on the form and on each descendant widget, including those added
 * later, and passes Enter and Esc to TeclaFormulario. TeclaFormulario either clicks the focused
 * button or moves the focus with MoveFoco, which follows Qt's focus chain. The file also builds
 * the desktop folder chooser as a TSeletorPasta closure.
 */
#include "gui/uBibliotGui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Takes only widgets strictly inside the form that are enabled, visible relative to the form and
// reachable by Tab. A widget with a focus proxy is skipped, because its proxy is met in the chain
// on its own.
bool AceitaFocoTab(QWidget* w, QWidget* form)
{
    return w != form && form->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(form) &&
           (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// Walks the tab chain from the focused control, wrapping round, as the form's Tab key would.
void MoveFoco(QWidget* form, QWidget* atual, bool adiante)
{
    // With no focused widget, the walk starts from the form itself.
    QWidget* w = atual ? atual : form;
    // The cap of 1000 steps stops the walk even if the chain never comes back to where it started.
    for (int passos = 0; passos < 1000; ++passos) {
        w = adiante ? w->nextInFocusChain() : w->previousInFocusChain();
        // Getting back to the start means no other widget qualifies, so the focus stays where it
        // is.
        if (!w || w == atual)
            return;
        if (AceitaFocoTab(w, form)) {
            w->setFocus(adiante ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// The walk goes up from w, so the line edit inside a combo box also counts; the nearest combo box
// ancestor decides the answer.
bool ListaAberta(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* combo = qobject_cast<QComboBox*>(p))
            return combo->view() && combo->view()->isVisible();
    return false;
}

}  // namespace

bool TeclaFormulario(QWidget* Form, QKeyEvent* Key)
{
    if (!Form || !Key)
        return false;
    const bool enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
    const bool esc = Key->key() == Qt::Key_Escape;
    if (!enter && !esc)
        return false;

    QWidget* ativo = Form->focusWidget();
    if (ativo && ativo->focusProxy())
        ativo = ativo->focusProxy();
    // While a combo list is open, Enter and Esc belong to the list (Enter picks an item), so the
    // key is left to it.
    if (ativo && ListaAberta(ativo))
        return false;
    if (enter) {
        if (auto* botao = qobject_cast<QAbstractButton*>(ativo)) {
            botao->click();
            return true;
        }
        MoveFoco(Form, ativo, true);
        return true;
    }
    MoveFoco(Form, ativo, false);
    return true;
}

TPreviaTeclas::TPreviaTeclas(QWidget* form) : QObject(form), FForm(form)
{
    Observa(form);
}

void TPreviaTeclas::Observa(QObject* o)
{
    o->installEventFilter(this);
    for (QObject* filho : o->children())
        if (filho->isWidgetType())
            Observa(filho);
}

bool TPreviaTeclas::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::ChildAdded) {
        // Widgets created after the constructor are filtered from the moment they join, together
        // with any children they already have.
        QObject* filho = static_cast<QChildEvent*>(e)->child();
        if (filho->isWidgetType())
            Observa(filho);
    } else if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
        auto* tecla = static_cast<QKeyEvent*>(e);
        const int k = tecla->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            // Claim the key before the dialog's own Enter/Esc shortcuts can act on it.
            if (e->type() == QEvent::ShortcutOverride) {
                // Accepting ShortcutOverride makes Qt deliver the key to the widget as a KeyPress
                // instead of firing a shortcut. Returning false lets that KeyPress arrive here
                // next.
                e->accept();
                return false;
            }
            // Returning true consumes the KeyPress, so neither the widget nor the dialog acts on
            // it.
            if (TeclaFormulario(FForm, tecla))
                return true;
        }
    }
    return QObject::eventFilter(alvo, e);
}

TSeletorPasta SeletorPastaDesktop(QWidget* dono)
{
    return [dono](const QString& Titulo, const QString& Mensagem, const QString& Inicial) -> std::optional<QString> {
        QFileDialog dlg(dono, Titulo, Inicial);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        if (!Mensagem.isEmpty())
            dlg.setLabelText(QFileDialog::LookIn, Mensagem);
        // Cancelling the dialog, or accepting it with nothing chosen, gives nullopt.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        // For example "/home/ana" becomes "/home/ana/", and on Windows "C:/Dados" becomes
        // "C:\Dados\".
        QString pasta = QDir::toNativeSeparators(dlg.selectedFiles().constFirst());
        if (!pasta.endsWith(QDir::separator()))
            pasta += QDir::separator();
        return pasta;
    };
}

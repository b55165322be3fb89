/*
 * Checks TValida's error marks on a window of three line edits. Each ValidaParametos call should
 * add a label named ErrorIndicator beside the control, with the message as its tool tip, and move
 * focus to that control unless it is disabled. Destroying the TValida should take its labels away.
 * The fixture builds and activates the window before every test. ValidaCampo is tried against one
 * QVariant of each kind, to see which values count as missing.
 */
#include "support/Currency.h"
#include "support/TDateTime.h"
#include "gui/uValida.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

class Valida : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The vertical layout gives each edit its own height band, which is what the position
        // checks in the first test depend on.
        auto* l = new QVBoxLayout(&janela);
        for (QLineEdit** e : {&empresa, &usuario, &ecf}) {
            *e = new QLineEdit(&janela);
            l->addWidget(*e);
        }
        // Focus changes only take effect in an active window, so SetUp waits for activation; if
        // that never happens the ASSERT stops the test before its body runs.
        janela.show();
        janela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
    // Marks are found by object name anywhere under the window, so labels from every TValida alive
    // at that moment are counted together.
    QList<QLabel*> Icones() { return janela.findChildren<QLabel*>(QStringLiteral("ErrorIndicator")); }

    QWidget janela;
    QLineEdit* empresa = nullptr;
    QLineEdit* usuario = nullptr;
    QLineEdit* ecf = nullptr;
};

}  // namespace

TEST_F(Valida, MarcasSeSomamEOFocoFicaNaUltima)
{
    // Held by unique_ptr so the test can destroy it halfway through and check that its marks
    // disappear with it.
    auto v = std::make_unique<TValida>();
    v->ValidaParametos(empresa, QStringLiteral("Informe a empresa"));
    v->ValidaParametos(ecf, QStringLiteral("Informe o ECF"));
    const auto icones = Icones();
    ASSERT_EQ(icones.size(), 2);
    // The tool tips are sorted so the comparison does not depend on the order findChildren returns
    // them in.
    QStringList dicas{icones[0]->toolTip(), icones[1]->toolTip()};
    dicas.sort();
    EXPECT_EQ(dicas, (QStringList{"Informe a empresa", "Informe o ECF"}));
    EXPECT_EQ(QApplication::focusWidget(), ecf);
    for (QLabel* i : icones) {
        EXPECT_TRUE(i->isVisible());
        // Each icon is matched to its control by its text: only the ECF message contains "ECF", so
        // the other icon belongs to empresa.
        const QWidget* alvo = i->toolTip().contains("ECF") ? static_cast<QWidget*>(ecf) : empresa;
        // Beside the control, at its height.
        EXPECT_GT(i->x(), alvo->geometry().right());
        // The icon's vertical centre, tested at the control's right edge, must fall inside the
        // control's rectangle, so the icon lines up with that edit and not a neighbour.
        EXPECT_TRUE(alvo->geometry().contains(alvo->geometry().right(), i->geometry().center().y()));
    }

    // A control marked again keeps one icon with the newest message.
    v->ValidaParametos(empresa, QStringLiteral("Empresa inexistente"));
    EXPECT_EQ(Icones().size(), 2);

    v.reset();
    EXPECT_TRUE(Icones().isEmpty());
}

TEST_F(Valida, ControleDesabilitadoEMarcadoSemReceberFoco)
{
    // Focus starts on usuario so the test can tell that marking the disabled ecf did not take it
    // away.
    usuario->setFocus();
    ecf->setEnabled(false);
    // On the stack, so its mark lasts until the end of the test and is still there when counted.
    TValida v;
    v.ValidaParametos(ecf, QStringLiteral("Informe o ECF"));
    EXPECT_EQ(Icones().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), usuario);
}

TEST_F(Valida, ValidaCampoPeloTipoDoCampo)
{
    struct Caso
    {
        const char* nome;
        QVariant valor;
        bool valido;
    };
    // Each case pairs a value with whether ValidaCampo accepts it: integers must be positive,
    // strings non-empty, a null double fails while 0.0 passes, Currency must be non-zero, a
    // TDateTime must be set, and false still passes.
    const Caso casos[] = {
        {"inteiro -5", QVariant(-5), false},
        {"inteiro 0", QVariant(0), false},
        {"inteiro 7", QVariant(7), true},
        {"texto vazio", QVariant(QString()), false},
        {"texto", QVariant(QStringLiteral("001")), true},
        {"real nulo", QVariant(QMetaType::fromType<double>()), false},
        {"real 0", QVariant(0.0), true},  // floats count by their text, and "0" is a text
        {"moeda 0", QVariant::fromValue(Currency()), false},
        {"moeda 1,5", QVariant::fromValue(Currency::FromDouble(1.5)), true},
        {"data vazia", QVariant::fromValue(TDateTime()), false},
        {"data", QVariant::fromValue(TDateTime::Encode(2024, 1, 2)), true},
        {"lógico falso", QVariant(false), true},
    };
    for (const Caso& c : casos) {
        // A fresh TValida per case, destroyed at the end of the iteration, so the icon count
        // starts from zero for every case.
        TValida v;
        EXPECT_EQ(v.ValidaCampo(empresa, c.valor, QStringLiteral("falta")), c.valido) << c.nome;
        // A rejected value leaves exactly one mark on the control, and an accepted one leaves
        // none.
        EXPECT_EQ(Icones().size(), c.valido ? 0 : 1) << c.nome;
    }
}

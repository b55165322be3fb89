/*
 * Builds the "Conferência" tab and fills it on demand. Conferir asks Conferencia::Periodo for one
 * TConferenciaDia per printer and day in the chosen range and keeps them in FDias. It then writes
 * one grid row per entry, in the same order. Selecionou maps the selected row back to FDias by
 * that index to compose the detail sentence. That row-to-index match is the state both methods
 * share, so the grid must only ever be filled from FDias.
 */
#include "gui/uAbaConferencia.h"

#include "support/uErros.h"
#include "support/uLog.h"
#include "support/uSys.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Every amount on this tab goes through V, so the grid cells and the detail sentence show
// identical figures.
QString V(Currency c) { return c.ToString(2, u','); }

}  // namespace

TAbaConferencia::TAbaConferencia(QWidget* parent) : QWidget(parent)
{
    auto* coluna = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    const QDate hoje = QDate::currentDate();
    // The period opens on the first of the current month and ends today: on the 17th, it covers
    // the 1st to the 17th.
    edtInicio = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), this);
    edtFim = new QDateEdit(hoje, this);
    for (QDateEdit* e : {edtInicio, edtFim}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    btnConferir = new QPushButton(QStringLiteral("Conferir"), this);
    linha->addWidget(new QLabel(QStringLiteral("De"), this));
    linha->addWidget(edtInicio);
    linha->addWidget(new QLabel(QStringLiteral("até"), this));
    linha->addWidget(edtFim);
    linha->addWidget(btnConferir);
    linha->addStretch(1);
    coluna->addLayout(linha);

    // There are twelve columns, matching the twelve header labels and the twelve cells Conferir
    // builds for each row. Changing one means changing all three.
    gdConferencia = new QTableWidget(0, 12, this);
    gdConferencia->setHorizontalHeaderLabels(
        {QStringLiteral("Dia"), QStringLiteral("ECF"), QStringLiteral("COO"), QStringLiteral("Cupons Z"),
         QStringLiteral("Documentos"), QStringLiteral("Sem doc."), QStringLiteral("Outros docs"),
         QStringLiteral("Bruto Z"), QStringLiteral("Bruto ERP"),
         QStringLiteral("Dif. canc."), QStringLiteral("Dif. desc."), QStringLiteral("Situação")});
    gdConferencia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdConferencia->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With single selection, Selecionou, which reads only the first selected item's row, always
    // refers to exactly one day.
    gdConferencia->setSelectionMode(QAbstractItemView::SingleSelection);
    gdConferencia->verticalHeader()->hide();
    gdConferencia->horizontalHeader()->setStretchLastSection(true);
    coluna->addWidget(gdConferencia);

    lbDetalhe = new QLabel(this);
    lbDetalhe->setWordWrap(true);
    lbDetalhe->setTextInteractionFlags(Qt::TextSelectableByMouse);
    coluna->addWidget(lbDetalhe);

    connect(btnConferir, &QPushButton::clicked, this, &TAbaConferencia::Conferir);
    connect(gdConferencia, &QTableWidget::itemSelectionChanged, this, &TAbaConferencia::Selecionou);
}

void TAbaConferencia::Conferir()
{
    // Grid, label and FDias are all emptied first, so a rejected period or a failed query leaves
    // no stale rows or detail behind.
    gdConferencia->setRowCount(0);
    lbDetalhe->clear();
    FDias.clear();
    if (edtFim->date() < edtInicio->date()) {
        lbDetalhe->setText(QStringLiteral("O fim do período vem antes do início."));
        return;
    }
    try {
        FDias = Conferencia::Periodo(Sys_.Codigo_da_Empresa, edtInicio->date(), edtFim->date());
    } catch (const std::exception& e) {
        // Log_ is checked before use; the error text reaches the label either way.
        if (Log_)
            Log_->TextoErro(QStringLiteral("Conferência: ") + MensagemDe(e));
        lbDetalhe->setText(MensagemDe(e));
        return;
    }
    gdConferencia->setRowCount(int(FDias.size()));
    int diferem = 0;
    for (int i = 0; i < FDias.size(); ++i) {
        const TConferenciaDia& c = FDias[i];
        // When FaixaValida is false, the COO range, Cupons Z and Sem doc. cells show "-". Outros
        // docs additionally needs ListaCupons before a number appears.
        const QStringList celulas{
            c.Dia.toString(QStringLiteral("dd/MM/yyyy")),
            QString::number(c.ECF),
            c.FaixaValida ? QStringLiteral("%1-%2").arg(c.CooInicial).arg(c.CooFinal) : QStringLiteral("-"),
            c.FaixaValida ? QString::number(c.CuponsZ) : QStringLiteral("-"),
            QString::number(c.Documentos),
            c.FaixaValida ? QString::number(c.QtdFaltantes) : QStringLiteral("-"),
            c.FaixaValida && c.ListaCupons ? QString::number(c.QtdOutros) : QStringLiteral("-"),
            V(c.BrutoZ),
            V(c.BrutoERP),
            V(c.DiferencaCancelados()),
            V(c.DiferencaDescontos()),
            c.Difere() ? QStringLiteral("Difere") : QStringLiteral("Confere")};
        for (int col = 0; col < celulas.size(); ++col) {
            auto* item = new QTableWidgetItem(celulas[col]);
            if (c.Difere())
                item->setForeground(QColor(255, 0, 0));
            // Columns 3 to 10, from Cupons Z through Dif. desc., hold figures and are
            // right-aligned.
            if (col >= 3 && col <= 10)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gdConferencia->setItem(i, col, item);
        }
        // Counts the red rows for the summary: five days with two differing gives "2 dia(s)
        // diferem; selecione um para ver o detalhe."
        diferem += c.Difere() ? 1 : 0;
    }
    gdConferencia->resizeColumnsToContents();
    lbDetalhe->setText(FDias.isEmpty() ? QStringLiteral("Nenhuma redução Z no período.")
                       : diferem == 0 ? QStringLiteral("Todos os dias conferem.")
                                      : QStringLiteral("%1 dia(s) diferem; selecione um para ver o detalhe.").arg(diferem));
}

void TAbaConferencia::Selecionou()
{
    const QList<QTableWidgetItem*> itens = gdConferencia->selectedItems();
    // This guard keeps the row index inside FDias whenever a selection signal arrives while the
    // grid and the list do not match.
    if (itens.isEmpty() || itens.first()->row() >= FDias.size())
        return;
    const TConferenciaDia& c = FDias[itens.first()->row()];
    // The two single .arg calls fill %1 and then %2. The multi-argument call fills the seven
    // lowest remaining markers, %3 to %9, and the last .arg fills %10. Reordering any argument
    // changes which figure lands in which place.
    QString texto = QStringLiteral("%1, ECF %2, série %3: venda bruta Z %4, ERP %5 (diferença %6); cancelamentos Z %7, "
                                   "ERP %8; descontos Z %9, ERP %10.")
                        .arg(c.Dia.toString(QStringLiteral("dd/MM/yyyy")))
                        .arg(c.ECF)
                        .arg(c.Serie, V(c.BrutoZ), V(c.BrutoERP), V(c.DiferencaBruto()), V(c.CanceladosZ),
                             V(c.CanceladosERP), V(c.DescontosZ))
                        .arg(V(c.DescontosERP));
    const QString obs = c.Observacao();
    // Capitalises the observation's first letter and ends it with a period, so "abc def" is
    // appended as " Abc def.".
    if (!obs.isEmpty())
        texto += u' ' + obs.left(1).toUpper() + obs.mid(1) + u'.';
    lbDetalhe->setText(texto);
}

/*
 * Builds the "Importados" tab, a read-only list of the files imported on one chosen day. Atualizar
 * asks ResumoImportacao::DoDia for that day's TArquivoImportado entries and writes one row for
 * each. It runs on the button, on every date change and each time the tab is shown, so the list
 * reflects the data as of that moment.
 */
#include "gui/uAbaImportados.h"

#include "support/uErros.h"
#include "support/uLog.h"
#include "coupon/uResumoImportacao.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TAbaImportados::TAbaImportados(QWidget* parent) : QWidget(parent)
{
    auto* coluna = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    // The day starts as today, so opening the tab shows the current day's imports.
    edtDia = new QDateEdit(QDate::currentDate(), this);
    edtDia->setCalendarPopup(true);
    edtDia->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    linha->addWidget(new QLabel(QStringLiteral("Dia"), this));
    linha->addWidget(edtDia);
    linha->addWidget(btnAtualizar);
    linha->addStretch(1);
    coluna->addLayout(linha);

    gdImportados = new QTableWidget(0, 6, this);
    gdImportados->setHorizontalHeaderLabels({QStringLiteral("Hora"), QStringLiteral("Arquivo"), QStringLiteral("Cupons"),
                                             QStringLiteral("Documentos"), QStringLiteral("Total"),
                                             QStringLiteral("Estação")});
    gdImportados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdImportados->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdImportados->setAlternatingRowColors(true);
    gdImportados->verticalHeader()->hide();
    gdImportados->horizontalHeader()->setStretchLastSection(true);
    coluna->addWidget(gdImportados);

    connect(btnAtualizar, &QPushButton::clicked, this, &TAbaImportados::Atualizar);
    // Every date change reloads the list, including each step while the date is being scrolled.
    connect(edtDia, &QDateEdit::dateChanged, this, &TAbaImportados::Atualizar);
}

void TAbaImportados::Atualizar()
{
    // Clearing first is what makes the failure path below show an empty grid rather than the
    // previous day's rows.
    gdImportados->setRowCount(0);
    QList<TArquivoImportado> arquivos;
    try {
        arquivos = ResumoImportacao::DoDia(edtDia->date());
    } catch (const std::exception& e) {
        // Before a session is open, or with the data drive gone: the log says why, the list stays empty.
        if (Log_)
            Log_->TextoErro(QStringLiteral("Importados: ") + MensagemDe(e));
        return;
    }
    gdImportados->setRowCount(int(arquivos.size()));
    for (int i = 0; i < arquivos.size(); ++i) {
        const TArquivoImportado& a = arquivos[i];
        const TResumoImportacao& r = a.Resumo;
        QString cupons = QStringLiteral("-");
        // Shows "-" when there is no summary or no coupons. Otherwise the first and last numbers
        // are padded to six digits: three coupons from 42 to 44 give "3 (000042 a 000044)".
        if (a.TemResumo && r.Cupons > 0)
            cupons = QStringLiteral("%1 (%2 a %3)")
                         .arg(r.Cupons)
                         .arg(QString::number(r.CupomInicial).rightJustified(6, u'0'),
                              QString::number(r.CupomFinal).rightJustified(6, u'0'));
        const QStringList celulas{a.Quando.ToDateTime().toString(QStringLiteral("HH:mm:ss")), a.Nome, cupons,
                                  a.TemResumo ? QString::number(r.Documentos) : QStringLiteral("-"),
                                  a.TemResumo ? ResumoImportacao::Reais(r.Total) : QStringLiteral("-"), a.Estacao};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* item = new QTableWidgetItem(celulas[c]);
            // Only Documentos and Total are right-aligned; Cupons stays left-aligned because it
            // holds text.
            if (c == 3 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gdImportados->setItem(i, c, item);
        }
    }
    gdImportados->resizeColumnsToContents();
}

// Reloads each time the tab appears, so switching back to it picks up imports made in the
// meantime.
void TAbaImportados::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    Atualizar();
}

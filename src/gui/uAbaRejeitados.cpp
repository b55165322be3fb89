/*
 * Builds the "Rejeitados" tab: a read-only, four-column table of the rejected coupon files that
 * Rejeitados::Lista returns, with three buttons under it. Each action calls FDiretorio at that
 * moment, so a change of the monitored folder in the window counts from the next read. Reprocessar
 * takes the names from the table's first column, passes each to Rejeitados::Devolve and logs the
 * outcome. It then reads the folder again, so the files that went back leave the table. AbrirPasta
 * creates the folder if it is missing and then opens it.
 */
#include "gui/uAbaRejeitados.h"

#include "support/uErros.h"
#include "support/uLog.h"
#include "exchange/uRejeitados.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

TAbaRejeitados::TAbaRejeitados(std::function<QString()> diretorio, QWidget* parent)
    : QWidget(parent), FDiretorio(std::move(diretorio))
{
    auto* coluna = new QVBoxLayout(this);
    gdRejeitados = new QTableWidget(0, 4, this);
    gdRejeitados->setHorizontalHeaderLabels(
        {QStringLiteral("Nome"), QStringLiteral("Data"), QStringLiteral("Motivo"), QStringLiteral("Linha")});
    gdRejeitados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdRejeitados->setSelectionBehavior(QAbstractItemView::SelectRows);
    gdRejeitados->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gdRejeitados->setAlternatingRowColors(true);
    gdRejeitados->verticalHeader()->hide();
    gdRejeitados->horizontalHeader()->setStretchLastSection(true);
    coluna->addWidget(gdRejeitados);

    auto* linha = new QHBoxLayout;
    btnReprocessar = new QPushButton(QStringLiteral("Reprocessar"), this);
    btnReprocessar->setToolTip(QStringLiteral("Devolve os arquivos selecionados (ou todos, sem seleção) para ONLINE"));
    btnAbrirPasta = new QPushButton(QStringLiteral("Abrir pasta"), this);
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    linha->addWidget(btnReprocessar);
    linha->addWidget(btnAbrirPasta);
    linha->addStretch(1);
    linha->addWidget(btnAtualizar);
    coluna->addLayout(linha);

    // The lambda drops the count that Reprocessar returns; the click only needs the side effects.
    connect(btnReprocessar, &QPushButton::clicked, this, [this] { Reprocessar(); });
    connect(btnAbrirPasta, &QPushButton::clicked, this, &TAbaRejeitados::AbrirPasta);
    connect(btnAtualizar, &QPushButton::clicked, this, &TAbaRejeitados::Atualizar);
}

void TAbaRejeitados::Atualizar()
{
    const QList<TArquivoRejeitado> arquivos = Rejeitados::Lista(FDiretorio());
    // setRowCount trims or grows the table to the new list, and setItem replaces whatever item a
    // cell held, so the same table can be read again any number of times.
    gdRejeitados->setRowCount(int(arquivos.size()));
    for (int i = 0; i < arquivos.size(); ++i) {
        const TArquivoRejeitado& a = arquivos[i];
        const QStringList celulas{a.Nome, a.Data.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                  MotivoRejeicao::Descricao(a.Motivo.Tipo), a.Motivo.Linha};
        for (int c = 0; c < celulas.size(); ++c)
            gdRejeitados->setItem(i, c, new QTableWidgetItem(celulas[c]));
    }
    gdRejeitados->resizeColumnsToContents();
}

int TAbaRejeitados::Reprocessar()
{
    // selectedItems yields one item per selected cell, so a fully selected row comes back four
    // times; the set keeps each row number once.
    QSet<int> linhas;
    for (const QTableWidgetItem* item : gdRejeitados->selectedItems())
        linhas.insert(item->row());
    // With nothing selected every row is taken; on an empty table the loop below does nothing and
    // the method returns 0.
    if (linhas.isEmpty())
        for (int i = 0; i < gdRejeitados->rowCount(); ++i)
            linhas.insert(i);
    int devolvidos = 0;
    for (int i : linhas) {
        // The row numbers refer to the table as Atualizar last filled it, with the file name in
        // column 0.
        const QString nome = gdRejeitados->item(i, 0)->text();
        // Each file has its own try, so a file that cannot be moved is logged and the remaining
        // files are still tried.
        try {
            const QString original = Rejeitados::Devolve(FDiretorio(), nome);
            ++devolvidos;
            if (Log_)
                Log_->TextoAtencao(QStringLiteral("Arquivo %1 devolvido para ONLINE como %2").arg(nome, original));
        } catch (const std::exception& e) {
            if (Log_)
                Log_->TextoErro(MensagemDe(e));
        }
    }
    // The table is read again even when nothing was moved, so the rows always match the folder
    // afterwards.
    Atualizar();
    return devolvidos;
}

void TAbaRejeitados::AbrirPasta()
{
    const QString pasta = Rejeitados::Pasta(FDiretorio());
    // The folder is created first so that it can be opened even before any file has been rejected.
    QDir().mkpath(pasta);
    QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
}

void TAbaRejeitados::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    Atualizar();
}

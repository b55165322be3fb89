/*
 * Presents a TMemTable to Qt views as a flat grid: rows come from RecordCount, columns from
 * FieldCount, and every cell is read on demand through ValorEm and Fields. The model keeps no data
 * of its own. The table's Reiniciado and LinhaAlterada signals drive full resets or single-row
 * refreshes, and losing the table also resets the model so views ask again.
 */
#include "engine/uMemTableModel.h"

TMemTableModel::TMemTableModel(TMemTable* tabela, QObject* parent)
    : QAbstractTableModel(parent), FTabela(tabela)
{
    if (FTabela) {
        connect(FTabela, &TMemTable::Reiniciado, this, &TMemTableModel::Reinicia);
        connect(FTabela, &TMemTable::LinhaAlterada, this, &TMemTableModel::Linha);
        connect(FTabela, &QObject::destroyed, this, &TMemTableModel::Reinicia);
    }
}

int TMemTableModel::rowCount(const QModelIndex& parent) const
{
    // An inactive table shows no rows but still reports its columns, so the headers stay visible.
    if (parent.isValid() || !FTabela || !FTabela->Active())
        return 0;
    return FTabela->RecordCount();
}

int TMemTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !FTabela)
        return 0;
    return FTabela->FieldCount();
}

QVariant TMemTableModel::data(const QModelIndex& index, int role) const
{
    // Uses rowCount() with its default parent, so an index that outlived a close or shrink of the
    // table gets an empty value instead of a read past the end.
    if (!FTabela || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const QVariant valor = FTabela->ValorEm(index.row(), index.column());
    const TCampoMem& campo = FTabela->Fields(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A null cell shows as blank text whatever the field type; EditRole below still hands out
        // the raw null.
        if (valor.isNull())
            return QString();
        switch (campo.Tipo()) {
        case TTipoCampoMem::Data: return valor.value<TDateTime>().ToString();
        case TTipoCampoMem::Logico: return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        // Uses 15 significant digits, so 0.1 shows as 0.1 rather than 0.10000000000000001.
        case TTipoCampoMem::Real: return QString::number(valor.toDouble(), 'g', 15);
        default: return valor.toString();
        }
    case Qt::EditRole:
        return valor;
    case Qt::TextAlignmentRole:
        if (campo.Tipo() == TTipoCampoMem::Inteiro || campo.Tipo() == TTipoCampoMem::Real)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TMemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !FTabela)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < FTabela->FieldCount() ? QVariant(FTabela->Fields(section).Nome()) : QVariant();
    // Vertical headers number rows from 1, so row 0 is labelled 1.
    return section + 1;
}

void TMemTableModel::Reinicia()
{
    beginResetModel();
    endResetModel();
}

void TMemTableModel::Linha(int linha)
{
    // A row the model cannot place, such as one past the end after records were added, falls back
    // to a full reset.
    if (linha < 0 || linha >= rowCount())
        return Reinicia();
    emit dataChanged(index(linha, 0), index(linha, columnCount() - 1));
}

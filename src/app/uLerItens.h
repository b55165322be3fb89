#pragma once

#include "data/uDaoBDE.h"
#include "engine/uMemTable.h"

#include <QByteArray>
#include <QStringList>

// A walk over the staging rows of a look-up with no condition, one text per row: the choice lists
// of the window and the status read their tables this way.
template <class TController, class TFormata>
QStringList LerItens(TFormata formata)
{
    TController controlador;
    TDaoBDE& dao = *controlador.Dao();
    QByteArray dados;
    dao.BuscaValores({}, {}, dados, false);
    QStringList itens;
    TMemTable& rows = *dao.cdsTabela;
    for (rows.First(); !rows.Eof(); rows.Next())
        itens << formata(rows);
    return itens;
}

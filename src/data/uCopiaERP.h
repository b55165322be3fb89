#pragma once

#include "model/uTipos.h"

#include <QList>

#include <functional>

class TSessao;

// Copies every row of the ERP's tables from `origem` (an embedded ERP, say) to `destino` (the
// server it moves to), in one transaction of the destination (the program's unit of work), and returns how many rows each
// table had. Refuses, copying nothing, when any table of the destination already holds rows: a
// copy is for an empty ERP, never a merge. `progresso` hears each table as it is done.
struct TCopiaTabela
{
    TTabelas Tabela;
    int Linhas = 0;
};
QList<TCopiaTabela> CopiarERP(TSessao& origem, TSessao& destino,
                              const std::function<void(const TCopiaTabela&)>& progresso = {});

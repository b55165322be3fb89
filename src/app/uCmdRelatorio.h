#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What the report commands (importados, rejeitados, conferencia) share: dates as the user types
// them, and columns of text padded for a terminal.
namespace CmdRelatorio {

// DD/MM/AAAA; nothing for anything else.
std::optional<QDate> Data(const QString& texto);

// Rows of cells, each column as wide as its widest cell, two blanks apart; `direita` marks the
// columns aligned right (numbers).
QString Tabela(const QStringList& cabecalho, const QList<QStringList>& linhas, const QList<bool>& direita);

// One CSV line (";" apart, as the shop's spreadsheet opens it), cells quoted when they need it.
QString LinhaCsv(const QStringList& celulas);

}  // namespace CmdRelatorio

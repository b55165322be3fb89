#pragma once

#include "support/uErros.h"

// The engines' own codes read as kinds of failure, so that nothing above the engine has to
// recognise a message to know whether to wait, retry, keep the file for later or give up.
namespace FalhasBanco {

// SQLite's result code (primary or extended) of the failed call.
TTipoFalhaBanco DoSQLite(int codigo);
// PostgreSQL's SQLSTATE of the failed command; null or empty when the server sent none.
TTipoFalhaBanco DoPostgres(const char* sqlstate);

}  // namespace FalhasBanco

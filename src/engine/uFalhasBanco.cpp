#include "engine/uFalhasBanco.h"

#include <sqlite3.h>

#include <cstring>

namespace FalhasBanco {

namespace {

struct TRegraSQLite
{
    int Codigo;  // primary result code
    TTipoFalhaBanco Tipo;
};

const TRegraSQLite RegrasSQLite[] = {
    {SQLITE_BUSY, TTipoFalhaBanco::Trava},
    {SQLITE_LOCKED, TTipoFalhaBanco::Trava},
    {SQLITE_CANTOPEN, TTipoFalhaBanco::Armazenamento},
    {SQLITE_IOERR, TTipoFalhaBanco::Armazenamento},  // a file-size limit (EFBIG) comes as IOERR too
    {SQLITE_FULL, TTipoFalhaBanco::Armazenamento},
    {SQLITE_READONLY, TTipoFalhaBanco::Armazenamento},
    {SQLITE_PERM, TTipoFalhaBanco::Armazenamento},
    {SQLITE_CONSTRAINT, TTipoFalhaBanco::Restricao},
};

// By the whole SQLSTATE first, then by its two-character class.
struct TRegraPostgres
{
    const char* Estado;
    TTipoFalhaBanco Tipo;
};

const TRegraPostgres RegrasPostgres[] = {
    {"40001", TTipoFalhaBanco::Serializacao},  // serialization_failure
    {"40P01", TTipoFalhaBanco::Serializacao},  // deadlock_detected
    {"55P03", TTipoFalhaBanco::Trava},         // lock_not_available (lock_timeout, NOWAIT)
    {"57014", TTipoFalhaBanco::Trava},         // query_canceled: a wait the program gave up on
    {"57P01", TTipoFalhaBanco::Conexao},       // admin_shutdown
    {"57P02", TTipoFalhaBanco::Conexao},       // crash_shutdown
    {"57P03", TTipoFalhaBanco::Conexao},       // cannot_connect_now (starting up, recovery)
    {"25006", TTipoFalhaBanco::Armazenamento}, // read_only_sql_transaction (a standby)
    {"58030", TTipoFalhaBanco::Armazenamento}, // io_error
    {"08", TTipoFalhaBanco::Conexao},          // connection_exception
    {"53", TTipoFalhaBanco::Armazenamento},    // insufficient_resources: disk full, out of memory
    {"23", TTipoFalhaBanco::Restricao},        // integrity_constraint_violation
};

}  // namespace

TTipoFalhaBanco DoSQLite(int codigo)
{
    const int primario = codigo & 0xff;
    for (const TRegraSQLite& r : RegrasSQLite)
        if (r.Codigo == primario)
            return r.Tipo;
    return TTipoFalhaBanco::Outra;
}

TTipoFalhaBanco DoPostgres(const char* sqlstate)
{
    if (!sqlstate || std::strlen(sqlstate) != 5)
        return TTipoFalhaBanco::Outra;
    for (const TRegraPostgres& r : RegrasPostgres)
        if (std::strncmp(sqlstate, r.Estado, std::strlen(r.Estado)) == 0)
            return r.Tipo;
    return TTipoFalhaBanco::Outra;
}

}  // namespace FalhasBanco

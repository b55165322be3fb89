/*
 * Records the statements the import runs and replays them directly on SQLite. TGravadorComandos is
 * told of each executed translation with its parameters, gives each distinct SQL text an id in
 * order of first appearance, and appends the id and tagged values to a buffer that is written to
 * the file whenever it reaches 1 MiB. FimDeArquivo marks where a coupon file ended; Fecha, which
 * the destructor also calls, writes what is left. ReproduzirPiso opens an in-memory SQLite
 * database, attaches the drive's files under their aliases, reports statements whose plan scans a
 * whole table, prepares each distinct statement once and replays the recording with one
 * transaction per coupon file. It counts rows read and written and times only preparation and
 * replay.
 */
#include "uPisoSQLite.h"

#include "uGravacaoComandos.h"

#include "support/uErros.h"
#include "engine/uParams.h"
#include "engine/uTradutorSQL.h"
#include "engine/uValoresSQL.h"

#include <QDir>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstring>

namespace Bench {

namespace {

QString Erro(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

void Exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("%1: %2").arg(QString::fromLatin1(sql), Erro(db)));
}

// A statement whose plan reads a whole table where the import looks up a few rows.
QStringList Varreduras(sqlite3* db, const QByteArray& sql)
{
    // Column 3 of each EXPLAIN QUERY PLAN row is its detail text; a line starting with "SCAN " is
    // a full scan, unless it scans a constant row.
    QStringList r;
    sqlite3_stmt* st = nullptr;
    const QByteArray plano = "EXPLAIN QUERY PLAN " + sql;
    if (sqlite3_prepare_v2(db, plano.constData(), int(plano.size()), &st, nullptr) != SQLITE_OK)
        return {QStringLiteral("(sem plano: %1)").arg(Erro(db))};
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString detalhe = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        if (detalhe.startsWith(QLatin1StringView("SCAN ")) && !detalhe.contains(QLatin1StringView("CONSTANT ROW")))
            r << detalhe;
    }
    sqlite3_finalize(st);
    return r;
}

}  // namespace

TGravadorComandos::TGravadorComandos(const QString& arquivo) : FArquivo(arquivo)
{
    // Truncate replaces any earlier recording at the same path.
    if (!FArquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Não foi possível criar %1").arg(QDir::toNativeSeparators(arquivo)));
    // Reserved at the size that triggers a flush in Observa, so the buffer does not grow before it
    // is written.
    FBuffer.reserve(1 << 20);
}

TGravadorComandos::~TGravadorComandos() { Fecha(); }

void TGravadorComandos::Observa(const TTraducao& t, const TParams& params)
{
    // The lookup by the translation's address is the cheap path taken for every later run of the
    // same translation; the text lookup is taken only the first time an address is seen.
    auto it = FPorTraducao.constFind(&t);
    quint32 id;
    if (it != FPorTraducao.cend()) {
        id = it.value();
    } else {
        // The session may translate a text again after it drops its cache; it is the same statement.
        auto porTexto = FPorTexto.constFind(t.Sql);
        if (porTexto != FPorTexto.cend()) {
            id = porTexto.value();
        } else {
            // Ids are 0, 1, 2, … by first appearance, and each id is the index of its statement in
            // FDistintos, which the replay indexes by the recorded id.
            id = quint32(FDistintos.size());
            FDistintos.push_back({t.Sql, t.Consulta});
            FPorTexto.insert(t.Sql, id);
        }
        FPorTraducao.insert(&t, id);
    }
    ++FComandos;
    Poe(FBuffer, id);
    Poe(FBuffer, quint16(params.Count()));
    for (int i = 0; i < params.Count(); ++i) {
        const TParam& p = params[i];
        // Unbound and null parameters are both recorded as null.
        if (!p.Bound() || p.IsNull()) {
            FBuffer.append(vNulo);
            continue;
        }
        switch (p.DataType()) {
        case TFieldType::ftString:
        case TFieldType::ftMemo:
            // An empty string is recorded as null, not as empty text.
            if (p.AsString().isEmpty())
                FBuffer.append(vNulo);
            else
                PoeTexto(FBuffer, p.AsString().toUtf8());
            break;
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftAutoInc:
        // Booleans are recorded through AsInteger, the same way as the integer types.
        case TFieldType::ftBoolean:
            FBuffer.append(vInteiro);
            Poe(FBuffer, qint64(p.AsInteger()));
            break;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD:
            // Currency and BCD values are recorded as doubles, like floats.
            FBuffer.append(vReal);
            Poe(FBuffer, p.AsFloat());
            break;
        // Dates and times are recorded as text, so both replays receive the same strings.
        case TFieldType::ftDate: PoeTexto(FBuffer, TextoData(p.AsDateTime())); break;
        case TFieldType::ftTime: PoeTexto(FBuffer, TextoHora(p.AsDateTime())); break;
        case TFieldType::ftDateTime: {
            // Every date column of the ERP schema is a DATE, which keeps the calendar day only;
            // a value compared with nothing the translator can name keeps its time.
            const bool coluna = size_t(i) < t.Alvos.size() && !t.Alvos[size_t(i)].Coluna.isEmpty();
            PoeTexto(FBuffer, coluna ? TextoData(p.AsDateTime()) : TextoDataHora(p.AsDateTime()));
            break;
        }
        // Any other field type is recorded as null.
        default: FBuffer.append(vNulo); break;
        }
    }
    // The check runs after a whole record has been appended, so the buffer is written only at
    // record boundaries.
    if (FBuffer.size() >= (1 << 20))
        Descarrega();
}

void TGravadorComandos::FimDeArquivo()
{
    // The mark goes only into the buffer; it reaches the file at the next flush or at Fecha.
    Poe(FBuffer, MarcaArquivo);
}

void TGravadorComandos::Descarrega()
{
    // A write that takes fewer bytes than the buffer holds throws before the buffer is cleared.
    if (!FBuffer.isEmpty() && FArquivo.write(FBuffer) != FBuffer.size())
        throw EInOutError(QStringLiteral("Erro ao gravar %1").arg(QDir::toNativeSeparators(FArquivo.fileName())));
    FBuffer.clear();
}

void TGravadorComandos::Fecha()
{
    // After the first close this returns at once, so the destructor's call after an explicit Fecha
    // does nothing.
    if (!FArquivo.isOpen())
        return;
    Descarrega();
    FArquivo.close();
}

TResultadoPiso ReproduzirPiso(const QString& gravacao, const std::vector<TComandoDistinto>& distintos,
                              const std::vector<TBancoPiso>& bancos)
{
    QFile arquivo(gravacao);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível ler %1").arg(QDir::toNativeSeparators(gravacao)));
    const qint64 tamanho = arquivo.size();
    const uchar* dados = tamanho > 0 ? arquivo.map(0, tamanho) : nullptr;
    if (tamanho > 0 && !dados)
        throw EInOutError(QStringLiteral("Não foi possível mapear %1").arg(QDir::toNativeSeparators(gravacao)));

    // Opened as the engine opens its connection (one thread, no connection mutex), so that the
    // ratio measures our layers and not a difference of locking.
    sqlite3* db = nullptr;
    // The main database is in memory and empty; the drive's tables come from the files attached
    // below, under the aliases the statements name.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        throw EDatabaseError(QStringLiteral("SQLite não abriu"));
    }
    std::vector<sqlite3_stmt*> comandos(distintos.size(), nullptr);
    // Runs on every way out: it finalizes each prepared statement (sqlite3_finalize accepts a null
    // one), rolls back a transaction left open by a throw, and closes the database. It is declared
    // after comandos, so it is destroyed first while its reference is still valid.
    struct TFecha
    {
        sqlite3* db;
        std::vector<sqlite3_stmt*>& comandos;
        ~TFecha()
        {
            for (sqlite3_stmt* s : comandos)
                sqlite3_finalize(s);
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    } fecha{db, comandos};

    for (const TBancoPiso& b : bancos) {
        // Single quotes in the path are doubled inside the SQL literal, e.g. O'Brien becomes
        // O''Brien; the alias goes between double quotes.
        const QByteArray sql = "ATTACH DATABASE '" + b.Arquivo.toUtf8().replace('\'', "''") + "' AS \"" + b.Alias.toUtf8() + '"';
        Exec(db, sql.constData());
    }

    TResultadoPiso r;
    for (size_t i = 0; i < distintos.size(); ++i) {
        const QString texto = QString::fromUtf8(distintos[i].Sql).simplified();
        // A statement ending in where (1=2) returns no rows, so its plan does not matter; it is
        // only counted, e.g. "select * from ITENS where (1=2)".
        if (texto.endsWith(QLatin1StringView("where (1=2)"), Qt::CaseInsensitive)) {
            ++r.Estrutura;
            continue;
        }
        for (const QString& v : Varreduras(db, distintos[i].Sql))
            r.SemIndice << v + QStringLiteral("  <-  ") + texto;
    }

    QElapsedTimer relogio;
    relogio.start();
    for (size_t i = 0; i < distintos.size(); ++i) {
        const QByteArray& sql = distintos[i].Sql;
        // Each distinct statement is prepared once before replay; the persistent flag tells SQLite
        // it will be reused many times.
        if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &comandos[i], nullptr) !=
            SQLITE_OK)
            throw EDatabaseError(QStringLiteral("%1: %2").arg(Erro(db), QString::fromUtf8(sql)));
    }

    TLeitor leitor(dados, tamanho);
    bool aberta = false;
    volatile qint64 soma = 0;  // the values read, so that reading them is not optimised away
    while (!leitor.Fim()) {
        const quint32 id = leitor.Le<quint32>();
        if (id == MarcaArquivo) {
            if (aberta)
                Exec(db, "COMMIT");
            aberta = false;
            ++r.Arquivos;
            continue;
        }
        // Checked before comandos[id] is indexed.
        if (id >= comandos.size())
            throw EInOutError(QStringLiteral("Gravação de comandos corrompida"));
        if (!aberta) {
            Exec(db, "BEGIN");
            aberta = true;
        }
        sqlite3_stmt* st = comandos[id];
        const int n = leitor.Le<quint16>();
        // SQLite numbers parameters from 1.
        for (int p = 1; p <= n; ++p) {
            switch (leitor.Le<char>()) {
            case vNulo: sqlite3_bind_null(st, p); break;
            case vInteiro: sqlite3_bind_int64(st, p, leitor.Le<qint64>()); break;
            case vReal: sqlite3_bind_double(st, p, leitor.Le<double>()); break;
            case vTexto: {
                const quint32 t = leitor.Le<quint32>();
                // SQLITE_STATIC binds straight into the mapped file, which stays mapped until
                // arquivo closes when the function returns, so the text is not copied.
                sqlite3_bind_text(st, p, leitor.Bytes(t), int(t), SQLITE_STATIC);
                break;
            }
            default: throw EInOutError(QStringLiteral("Gravação de comandos corrompida"));
            }
        }
        int rc;
        const int colunas = sqlite3_column_count(st);
        // Total changes are read before the statement runs, so the comparison after it tells
        // whether this statement itself changed any rows.
        const sqlite3_int64 antes = sqlite3_total_changes64(db);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++r.LinhasLidas;
            for (int c = 0; c < colunas; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: soma = soma + sqlite3_column_int64(st, c); break;
                // Reals are truncated to integers only to be added to the running sum.
                case SQLITE_FLOAT: soma = soma + qint64(sqlite3_column_double(st, c)); break;
                case SQLITE_TEXT: soma = soma + sqlite3_column_bytes(st, c); break;
                default: break;
                }
            }
        }
        // Any result other than SQLITE_DONE throws, and TFecha then rolls back the open
        // transaction.
        if (rc != SQLITE_DONE)
            throw EDatabaseError(QStringLiteral("%1: %2").arg(Erro(db), QString::fromUtf8(distintos[id].Sql)));
        // sqlite3_changes after a statement that writes no rows (the import's CREATE TABLE IF
        // NOT EXISTS) still tells the rows of the last INSERT, UPDATE or DELETE before it.
        if (!sqlite3_stmt_readonly(st) && sqlite3_total_changes64(db) != antes)
            r.LinhasGravadas += sqlite3_changes(db);
        // The reset makes the statement ready for the next record, whose values replace every
        // binding, since each record binds all of its parameters.
        sqlite3_reset(st);
        ++r.Comandos;
    }
    // A recording that ends without a final mark still has its last statements committed.
    if (aberta)
        Exec(db, "COMMIT");
    r.Segundos = relogio.nsecsElapsed() / 1e9;
    return r;
}

}  // namespace Bench

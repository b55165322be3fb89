/*
 * Replays a recorded command file against a PostgreSQL connection and measures how long the server
 * takes. The function takes ownership of the connection, maps the recording, prepares each
 * distinct statement once under a generated name, then reads each record and runs the matching
 * prepared statement with its tagged values as text parameters. Statements between two file marks
 * run in one transaction, begun by the first statement after a mark and committed at the next mark
 * or at the end. The timer covers preparation and replay only; on any error an open transaction is
 * rolled back and the exception is rethrown.
 */
#include "uPisoPostgres.h"

#include "support/uErros.h"
#include "uGravacaoComandos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <libpq-fe.h>

#include <memory>

namespace Bench {

namespace {

// Owns one PGresult and clears it when it goes out of scope, so each throw below still frees the
// result; copying is deleted so no two owners clear the same result.
struct TResultado
{
    PGresult* R;
    explicit TResultado(PGresult* r) : R(r) {}
    ~TResultado() { PQclear(R); }
    TResultado(const TResultado&) = delete;
    TResultado& operator=(const TResultado&) = delete;
    // Accepts both statuses because a replayed statement may be either a command or a query.
    bool Ok() const
    {
        const ExecStatusType s = PQresultStatus(R);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

void Exec(PGconn* pg, const char* sql)
{
    TResultado r(PQexec(pg, sql));
    if (!r.Ok())
        throw EDatabaseError(QStringLiteral("%1: %2").arg(QString::fromLatin1(sql), QString::fromUtf8(PQresultErrorMessage(r.R)).trimmed()));
}

}  // namespace

TResultadoPiso ReproduzirPisoPostgres(const QString& gravacao, const std::vector<TComandoDistinto>& distintos, PGconn* pg)
{
    // From here PQfinish runs on every way out of the function, the throws included, so the caller
    // must not finish the connection itself.
    const std::unique_ptr<PGconn, void (*)(PGconn*)> dono(pg, PQfinish);
    QFile arquivo(gravacao);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível ler %1").arg(QDir::toNativeSeparators(gravacao)));
    const qint64 tamanho = arquivo.size();
    // An empty recording is not mapped; TLeitor then starts already at its end, so no statement
    // runs and no file is counted.
    const uchar* dados = tamanho > 0 ? arquivo.map(0, tamanho) : nullptr;
    if (tamanho > 0 && !dados)
        throw EInOutError(QStringLiteral("Não foi possível mapear %1").arg(QDir::toNativeSeparators(gravacao)));

    // The session's own settings, so that dates travel in the same form.
    Exec(pg, "SET DateStyle = ISO, YMD");
    Exec(pg, "SET client_min_messages = warning");

    TResultadoPiso r;
    QElapsedTimer relogio;
    relogio.start();
    std::vector<QByteArray> nomes(distintos.size());
    for (size_t i = 0; i < distintos.size(); ++i) {
        // The names piso_0, piso_1, … follow the ids in the recording, so nomes[id] names the
        // statement of a record.
        nomes[i] = "piso_" + QByteArray::number(qulonglong(i));
        // No parameter types are given: the server infers them from the statement, and every value
        // is later sent as text.
        TResultado p(PQprepare(pg, nomes[i].constData(), distintos[i].Sql.constData(), 0, nullptr));
        if (!p.Ok())
            throw EDatabaseError(QStringLiteral("%1: %2").arg(QString::fromUtf8(PQresultErrorMessage(p.R)).trimmed(),
                                                             QString::fromUtf8(distintos[i].Sql)));
    }

    TLeitor leitor(dados, tamanho);
    bool aberta = false;
    std::vector<QByteArray> textos;
    std::vector<const char*> valores;
    std::vector<int> tamanhos;
    volatile qint64 soma = 0;  // the values read, so that reading them is not optimised away
    try {
        while (!leitor.Fim()) {
            const quint32 id = leitor.Le<quint32>();
            // A mark commits the coupon file's transaction; two marks in a row commit nothing but
            // still count two files.
            if (id == MarcaArquivo) {
                if (aberta)
                    Exec(pg, "COMMIT");
                aberta = false;
                ++r.Arquivos;
                continue;
            }
            // Checked before nomes[id] is indexed.
            if (id >= distintos.size())
                throw EInOutError(QStringLiteral("Gravação de comandos corrompida"));
            if (!aberta) {
                Exec(pg, "BEGIN");
                aberta = true;
            }
            const int n = leitor.Le<quint16>();
            // The vectors are reused across records; assign resets every slot, so a null value
            // keeps a null pointer, which libpq sends as SQL NULL.
            textos.assign(size_t(n), QByteArray());
            valores.assign(size_t(n), nullptr);
            tamanhos.assign(size_t(n), 0);
            for (size_t p = 0; p < size_t(n); ++p) {
                switch (leitor.Le<char>()) {
                case vNulo: break;
                case vInteiro: textos[p] = QByteArray::number(leitor.Le<qint64>()); break;
                // Seventeen significant digits let the double come back exactly from text, e.g.
                // 0.1 is sent as 0.10000000000000001.
                case vReal: textos[p] = QByteArray::number(leitor.Le<double>(), 'g', 17); break;
                case vTexto: {
                    const quint32 t = leitor.Le<quint32>();
                    textos[p] = QByteArray(leitor.Bytes(t), qsizetype(t));
                    break;
                }
                default: throw EInOutError(QStringLiteral("Gravação de comandos corrompida"));
                }
                if (!textos[p].isNull()) {
                    valores[p] = textos[p].constData();
                    tamanhos[p] = int(textos[p].size());
                }
            }
            // A null format array makes every parameter text.
            TResultado e(PQexecPrepared(pg, nomes[id].constData(), n, valores.data(), tamanhos.data(), nullptr, 0));
            if (!e.Ok())
                throw EDatabaseError(QStringLiteral("%1: %2").arg(QString::fromUtf8(PQresultErrorMessage(e.R)).trimmed(),
                                                                 QString::fromUtf8(distintos[id].Sql)));
            // Counting rows and adding each cell's length touches the returned data.
            if (PQresultStatus(e.R) == PGRES_TUPLES_OK) {
                const int linhas = PQntuples(e.R), colunas = PQnfields(e.R);
                r.LinhasLidas += linhas;
                for (int l = 0; l < linhas; ++l)
                    for (int c = 0; c < colunas; ++c)
                        soma = soma + PQgetlength(e.R, l, c);
            } else {
                // PQcmdTuples is empty for commands with no row count, such as CREATE TABLE, and
                // toLongLong turns that into 0.
                r.LinhasGravadas += QByteArray(PQcmdTuples(e.R)).toLongLong();
            }
            ++r.Comandos;
        }
        if (aberta)
            Exec(pg, "COMMIT");
    } catch (...) {
        // Only an open or failed transaction is rolled back; the ROLLBACK result is discarded so
        // the original exception is the one that propagates.
        if (PQtransactionStatus(pg) != PQTRANS_IDLE)
            PQclear(PQexec(pg, "ROLLBACK"));
        throw;
    }
    r.Segundos = relogio.nsecsElapsed() / 1e9;
    return r;
}

}  // namespace Bench

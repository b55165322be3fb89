/*
 * Gives each test drive its own PostgreSQL database when TESKVADO_TESTE_PG is set, and leaves the
 * SQLite drive untouched otherwise. The constructor creates a uniquely named database and writes
 * BANCO.INI from the connection string's own settings, and the destructor drops that database.
 * Preparar opens the drive's backend on a session. ExecutarNoServidor and ConsultarNoServidor go
 * past the engine, each through a fresh libpq connection that is closed on success and on error.
 * TextoComoSQLite renders values so that reads from either backend compare as the same text.
 */
#include "uUnidadeTeste.h"

#include "engine/uBackendPostgres.h"
#include "engine/uBancoUnidade.h"
#include "support/uErros.h"
#include "support/uIni.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>

#include <libpq-fe.h>

namespace {

QString Variavel() { return qEnvironmentVariable("TESKVADO_TESTE_PG"); }

// On failure the connection is finished before the throw, so a caller only ever receives a
// connection whose status is OK and that it must finish.
PGconn* Conecta(const QString& conexao)
{
    PGconn* pg = PQconnectdb(conexao.toUtf8().constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
        PQfinish(pg);
        throw EDatabaseError(QStringLiteral("Servidor de teste (TESKVADO_TESTE_PG) inacessível: %1").arg(msg));
    }
    return pg;
}

// Only PGRES_COMMAND_OK counts as success, so a statement that returns rows throws here. The
// result is cleared before the throw, and the caller still owns `pg`.
void Executa(PGconn* pg, const QString& sql)
{
    PGresult* r = PQexec(pg, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (!ok)
        throw EDatabaseError(QStringLiteral("Servidor de teste: %1 (%2)").arg(msg, sql));
}

// The settings of a libpq connection string, so that BANCO.INI says the same.
QString Opcao(const QString& conexao, const char* nome)
{
    char* erro = nullptr;
    // A string libpq cannot parse gives no options, and the setting comes back empty instead of
    // raising an error.
    PQconninfoOption* opcoes = PQconninfoParse(conexao.toUtf8().constData(), &erro);
    QString valor;
    if (opcoes) {
        for (PQconninfoOption* o = opcoes; o->keyword; ++o)
            if (qstrcmp(o->keyword, nome) == 0 && o->val)
                valor = QString::fromUtf8(o->val);
        PQconninfoFree(opcoes);
    }
    PQfreemem(erro);
    return valor;
}

}  // namespace

bool TUnidadeTeste::EmPostgres()
{
    return !Variavel().trimmed().isEmpty();
}

TUnidadeTeste::TUnidadeTeste(const QString& raiz) : FRaiz(QDir::cleanPath(raiz))
{
    // Without the variable, FBanco stays empty: Postgres() is false and the destructor does
    // nothing.
    if (!EmPostgres())
        return;
    FConexao = Variavel().trimmed();
    // Unique across the test processes ctest runs at once and across their drives.
    static QAtomicInt contador;
    // With pid 4321, counter 0 and a random value masked to its low 24 bits, the name is, for
    // example, "tv_4321_0_00a3f1": six hex digits, zero-padded.
    const QString nome = QStringLiteral("tv_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(contador.fetchAndAddRelaxed(1))
                             .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QChar(u'0'));
    PGconn* pg = Conecta(FConexao);
    // The connection is closed whether CREATE DATABASE succeeds or throws. FBanco is set only
    // after success, so a failed create leaves nothing for the destructor to drop.
    try {
        Executa(pg, QStringLiteral("CREATE DATABASE \"%1\"").arg(nome));
    } catch (...) {
        PQfinish(pg);
        throw;
    }
    PQfinish(pg);
    FBanco = nome;

    QDir().mkpath(FRaiz + QStringLiteral("/Sistemas"));
    const QString ini = ArquivoBancoIni(FRaiz);
    QString host = Opcao(FConexao, "host");
    // A connection string that gives only a numeric address has no "host", so "hostaddr" fills the
    // Host entry.
    if (host.isEmpty())
        host = Opcao(FConexao, "hostaddr");
    GravarValorIni(ini, QStringLiteral("BANCO"), QStringLiteral("Driver"), QStringLiteral("PostgreSQL"));
    GravarValorIni(ini, QStringLiteral("BANCO"), QStringLiteral("Host"), host);
    GravarValorIni(ini, QStringLiteral("BANCO"), QStringLiteral("Porta"), Opcao(FConexao, "port"));
    GravarValorIni(ini, QStringLiteral("BANCO"), QStringLiteral("Banco"), nome);
    GravarValorIni(ini, QStringLiteral("BANCO"), QStringLiteral("Usuario"), Opcao(FConexao, "user"));
    GravarValorIni(ini, QStringLiteral("BANCO"), QStringLiteral("Senha"), Opcao(FConexao, "password"));
}

TUnidadeTeste::~TUnidadeTeste()
{
    // A failed connection is skipped silently, so the destructor never throws.
    if (FBanco.isEmpty())
        return;
    // FORCE: a session of the test may still hold a connection to it.
    PGconn* pg = PQconnectdb(FConexao.toUtf8().constData());
    if (PQstatus(pg) == CONNECTION_OK) {
        PGresult* r = PQexec(pg, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(FBanco).toUtf8().constData());
        PQclear(r);
    }
    PQfinish(pg);
}

void TUnidadeTeste::Preparar(TSessao& sessao)
{
    if (!AbrirBancoDaUnidade(sessao, FRaiz, false))
        throw EDatabaseError(QStringLiteral("O banco da unidade de teste %1 não abriu").arg(FRaiz));
}

namespace {

QString ComCaminho(const QString& sql, const QString& esquema)
{
    if (esquema.isEmpty())
        return sql;
    // The schema is quoted as an identifier and sent in the same string as `sql`, so both run in
    // one PQexec on the same connection.
    return QStringLiteral("SET search_path TO \"%1\"; %2").arg(esquema, sql);
}

}  // namespace

void TUnidadeTeste::ExecutarNoServidor(const QString& sql, const QString& esquema) const
{
    if (FBanco.isEmpty())
        throw EDatabaseError(QStringLiteral("A unidade de teste %1 não está num servidor").arg(FRaiz));
    PGconn* pg = Conecta(FConexao + QStringLiteral(" dbname=%1").arg(FBanco));
    try {
        Executa(pg, ComCaminho(sql, esquema));
    } catch (...) {
        PQfinish(pg);
        throw;
    }
    PQfinish(pg);
}

QList<QVariantList> TUnidadeTeste::ConsultarNoServidor(const QString& sql, const QString& esquema) const
{
    if (FBanco.isEmpty())
        throw EDatabaseError(QStringLiteral("A unidade de teste %1 não está num servidor").arg(FRaiz));
    // Fixed OIDs of PostgreSQL's built-in types, matched against PQftype to choose each value's
    // QVariant type.
    constexpr Oid OidBool = 16, OidInt8 = 20, OidInt2 = 21, OidInt4 = 23, OidFloat4 = 700, OidFloat8 = 701,
                  OidNumeric = 1700;
    PGconn* pg = Conecta(FConexao + QStringLiteral(" dbname=%1").arg(FBanco));
    PGresult* r = PQexec(pg, ComCaminho(sql, esquema).toUtf8().constData());
    // COMMAND_OK is accepted as well, so SQL that ends in a statement returning no rows gives an
    // empty list.
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK) {
        const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        PQfinish(pg);
        throw EDatabaseError(QStringLiteral("Servidor de teste: %1 (%2)").arg(msg, sql));
    }
    QList<QVariantList> linhas;
    for (int l = 0; l < PQntuples(r); ++l) {
        QVariantList linha;
        for (int c = 0; c < PQnfields(r); ++c) {
            if (PQgetisnull(r, l, c)) {
                linha << QVariant();
                continue;
            }
            const QByteArray v(PQgetvalue(r, l, c), PQgetlength(r, l, c));
            switch (PQftype(r, c)) {
            // The server's text for true is "t", which becomes 1; anything else becomes 0, as a
            // qint64 like a SQLite integer.
            case OidBool: linha << QVariant(qint64(v == "t" ? 1 : 0)); break;
            case OidInt2:
            case OidInt4:
            case OidInt8: linha << QVariant(v.toLongLong()); break;
            case OidFloat4:
            case OidFloat8:
            case OidNumeric: linha << QVariant(v.toDouble()); break;
            // Any other type, dates included, keeps the server's text form.
            default: linha << QVariant(QString::fromUtf8(v));
            }
        }
        linhas << linha;
    }
    PQclear(r);
    PQfinish(pg);
    return linhas;
}

QString TUnidadeTeste::TextoComoSQLite(const QVariant& valor)
{
    if (valor.typeId() != QMetaType::Double)
        return valor.toString();
    // "%!.15g": an integral REAL keeps a ".0".
    QString r = QString::asprintf("%.15g", valor.toDouble());
    // For 5.0, "%.15g" gives "5", which becomes "5.0". For 1e+20 the text contains 'e', and for
    // "nan" or "inf" it contains 'n' or 'i', so these stay as printed.
    if (!r.contains(u'.') && !r.contains(u'e') && !r.contains(u'n') && !r.contains(u'i'))
        r += QStringLiteral(".0");
    return r;
}

// teskvado-cli monitorar and ruxo-sim as processes on a drive made by "erp demo". The ERP is read
// back past the program's data layer: with SQLite's own API, or straight from the test server.
#include "uUnidadeTeste.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include "ProcessosTeste.h"

#include <gtest/gtest.h>

namespace {

using ProcessosTeste::Programa;
using TExecucao = ProcessosTeste::TSaida;

// Runs a program to the end with a limit of 120000 ms per run.
TExecucao Roda(const char* programa, const QStringList& args) { return ProcessosTeste::Executa(programa, args, 120000); }

// One value of a query on one ERP database; "" for NULL or no row.
QString ValorSQLite(const QString& banco, const char* sql)
{
    sqlite3* db = nullptr;
    QString r;
    // Opened read-write, because Valor is also used to run a delete on ECF_C.
    if (sqlite3_open_v2(banco.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            // The NULL check keeps NULL as an empty string, and a statement that returns no row,
            // such as a delete, also gives an empty string while still running on this one step.
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
                r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        } else {
            // A failed prepare is reported together with the SQL text, and the value stays empty.
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
        }
        sqlite3_finalize(st);
    } else {
        // An unopenable file fails the test and gives an empty value; the close below still runs.
        ADD_FAILURE() << "cannot open " << banco.toStdString();
    }
    sqlite3_close(db);
    return r;
}

class Monitorar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        Dados = FPasta.path() + QStringLiteral("/drive");
        Mon = FPasta.path() + QStringLiteral("/ruxo/");
        Ini = FPasta.path() + QStringLiteral("/teskvado.ini");
        QDir().mkpath(Dados);
        // FUnidade is made from Dados, and Valor asks it through Postgres() whether to read from a
        // server.
        FUnidade = std::make_unique<TUnidadeTeste>(Dados);
        for (const char* p : {"ONLINE", "REMESSA", "RETORNO"})
            QDir().mkpath(Mon + QString::fromLatin1(p));
        const TExecucao demo = Roda("teskvado-cli", {"--dados", Dados, "erp", "demo"});
        ASSERT_EQ(demo.status, 0) << demo.erros.toStdString();
        // This default INI can run an import; tests that need other keys call EscreveIni with
        // their own list.
        EscreveIni({{"MONITORAR", Mon}, {"INTERVALO", "200"}, {"AUTOMATICO", "-1"},
                    {"EMPRESA", "0001"}, {"USUARIO", "0001"}, {"ECF", "01"}});
    }

    // Writes the keys in the order given after one "[PARAMETROS]" line, each ending in CRLF, and
    // replaces the whole file.
    void EscreveIni(const QList<QPair<QString, QString>>& chaves)
    {
        QFile f(Ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[PARAMETROS]\r\n");
        for (const auto& [k, v] : chaves)
            f.write((k + u'=' + v + QStringLiteral("\r\n")).toUtf8());
    }
    // Raw bytes, or empty when the path cannot be opened, for instance when a folder stands in its
    // place. Tests compare it before and after a run to show that the run did not rewrite the INI.
    QByteArray ConteudoIni() const
    {
        QFile f(Ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A coupon file of the demo's own products, so every item is found by its bar code.
    void Cupons(int quantidade, int itens)
    {
        // quantidade coupons of itens items each: Cupons(2, 2) gives the 2 NOTAC and 4 NOTAI rows
        // the first test expects.
        const TExecucao r = Roda("ruxo-sim", {"--dir", Mon, "cupons", "--quantidade", QString::number(quantidade),
                                              "--itens", QString::number(itens), "--produtos",
                                              "000001,000002,000003", "--barras",
                                              "7891234567895,7891234567901,7891234567918"});
        ASSERT_EQ(r.status, 0) << r.erros.toStdString();
    }
    QStringList Online() const
    {
        // Unlike Loja's version, this lists every file, so one coupon file shows as three entries
        // (the file and its .A and .L).
        return QDir(Mon + QStringLiteral("ONLINE")).entryList(QDir::Files);
    }
    QStringList Remessas() const
    {
        return QDir(Mon + QStringLiteral("REMESSA")).entryList({QStringLiteral("RM*.R")}, QDir::Files);
    }
    // One value of a query on one ERP database (its file; its schema on a server); "" for NULL or no row.
    QString Valor(const QString& banco, const char* sql) const
    {
        if (!FUnidade->Postgres())
            return ValorSQLite(banco, sql);
        try {
            const QList<QVariantList> linhas = FUnidade->ConsultarNoServidor(
                QString::fromUtf8(sql), QStringLiteral("N_") + QFileInfo(banco).completeBaseName());
            return linhas.isEmpty() || linhas.first().first().isNull()
                       ? QString()
                       : TUnidadeTeste::TextoComoSQLite(linhas.first().first());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return QString();
        }
    }

    QString Vendas() const { return Dados + QStringLiteral("/Sistemas/VENDAS/VENDAS.db"); }
    QString Estoque() const { return Dados + QStringLiteral("/Sistemas/ESTOQUE/ESTOQUE.db"); }
    double SaldoTotal() const
    {
        return Valor(Estoque(), "select sum(\"Saldo Atual\") from \"SDESTQ\" where \"Codigo da Empresa\" = '0001'").toDouble();
    }
    // One cycle with --uma-vez, so the files and databases can be checked as soon as it returns.
    TExecucao UmaVez() { return Roda("teskvado-cli", {"--dados", Dados, "--ini", Ini, "monitorar", "--uma-vez"}); }

    QTemporaryDir FPasta;
    std::unique_ptr<TUnidadeTeste> FUnidade;
    QString Dados, Mon, Ini;
};

TEST_F(Monitorar, OneCycleImportsTheCouponFileMovesStockAnswersRuxoAndRemovesTheFiles)
{
    Cupons(2, 2);
    const QStringList antes = Online();
    ASSERT_EQ(antes.size(), 3) << antes.join(' ').toStdString();  // the file and its .A and .L
    const double saldoAntes = SaldoTotal();
    const QByteArray ini = ConteudoIni();

    const TExecucao r = UmaVez();
    EXPECT_EQ(r.status, 0) << r.saida.toStdString() << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Ok     : Dados carregados com sucesso"))) << r.saida.toStdString();
    EXPECT_FALSE(r.saida.contains(QStringLiteral("Erro   :"))) << r.saida.toStdString();

    EXPECT_TRUE(Online().isEmpty()) << Online().join(' ').toStdString();
    EXPECT_EQ(Remessas().size(), 1);
    // Two coupons give two NOTAC rows for company 0001, and two items each give four NOTAI rows.
    EXPECT_EQ(Valor(Vendas(), "select count(*) from \"NOTAC\" where \"Codigo da Empresa\" = '0001'"), QStringLiteral("2"));
    EXPECT_EQ(Valor(Vendas(), "select count(*) from \"NOTAI\""), QStringLiteral("4"));
    const double vendido = Valor(Vendas(), "select sum(\"Quantidade\") from \"NOTAI\"").toDouble();
    EXPECT_GT(vendido, 0);
    // Stock falls by exactly the quantity sold; EXPECT_DOUBLE_EQ allows only the smallest rounding
    // difference.
    EXPECT_DOUBLE_EQ(SaldoTotal(), saldoAntes - vendido);
    EXPECT_EQ(ConteudoIni(), ini) << "the headless run leaves the INI as it was";
}

TEST_F(Monitorar, RunsUntilSigtermPrintingAsItGoesAndImportsWhatArrivesMeanwhile)
{
    QProcess p;
    p.start(Programa("teskvado-cli"), {"--dados", Dados, "--ini", Ini, "monitorar"});
    ASSERT_TRUE(p.waitForStarted());
    QString saida;
    QElapsedTimer t;
    t.start();
    // stdout is read in 500 ms waits until "Dados carregados" appears, 60 s pass or the process
    // stops.
    while (!saida.contains(QStringLiteral("Dados carregados")) && t.elapsed() < 60000 && p.state() == QProcess::Running)
        if (p.waitForReadyRead(500))
            saida += QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_TRUE(saida.contains(QStringLiteral("Dados carregados"))) << "the log reaches stdout while the program runs";

    // The coupon file arrives while the program runs, and the loop waits up to 60 s for ONLINE to
    // empty.
    Cupons(1, 1);
    t.restart();
    while (!Online().isEmpty() && t.elapsed() < 60000 && p.state() == QProcess::Running)
        QThread::msleep(100);
    EXPECT_TRUE(Online().isEmpty());
    EXPECT_EQ(Valor(Vendas(), "select count(*) from \"NOTAC\""), QStringLiteral("1"));

    // SIGTERM must end the program normally with code 0, not by the signal.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST_F(Monitorar, IncompleteSessionOrMissingDayClosingRefusesAndImportsNothing)
{
    const struct
    {
        const char* caso;
        const char* ecf;
        bool semFechamento;
        const char* linha;
    } casos[] = {
        {"ECF code unknown", "99", false, "Erro   : Falta o numero do ECF em Sys_."},
        {"no day-closing row of today", "01", true, "Erro   : Ainda não foi feita a importação da redução Z !"},
    };
    // One coupon file serves both cases, since neither case imports it.
    Cupons(1, 1);
    const QStringList arquivos = Online();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EscreveIni({{"MONITORAR", Mon}, {"INTERVALO", "200"}, {"AUTOMATICO", "-1"},
                    {"EMPRESA", "0001"}, {"USUARIO", "0001"}, {"ECF", QString::fromLatin1(c.ecf)}});
        // Deleting every ECF_C row takes away today's day-closing; the INI written just above is
        // the default one, so only that row is missing.
        if (c.semFechamento)
            Valor(Vendas(), "delete from \"ECF_C\"");
        const QByteArray ini = ConteudoIni();
        const TExecucao r = UmaVez();
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.saida.contains(QString::fromUtf8(c.linha))) << r.saida.toStdString();
        // A refused run leaves the files, writes no answer, adds no NOTAC row and does not touch
        // the INI.
        EXPECT_EQ(Online(), arquivos);
        EXPECT_TRUE(Remessas().isEmpty());
        EXPECT_EQ(Valor(Vendas(), "select count(*) from \"NOTAC\""), QStringLiteral("0"));
        EXPECT_EQ(ConteudoIni(), ini);
    }
}

TEST_F(Monitorar, StartUpRefusalsAndUsage)
{
    // No INTERVALO key here, so the program's own default interval applies.
    const QList<QPair<QString, QString>> bom{
        {"MONITORAR", Mon}, {"AUTOMATICO", "-1"}, {"EMPRESA", "0001"}, {"USUARIO", "0001"}, {"ECF", "01"}};
    // Copies bom and replaces the value of one existing key; a key that is not in bom is not
    // added.
    auto com = [&bom](const char* chave, const char* valor) {
        QList<QPair<QString, QString>> r = bom;
        for (auto& [k, v] : r)
            if (k == QLatin1String(chave))
                v = QString::fromLatin1(valor);
        return r;
    };
    const struct
    {
        const char* caso;
        QString dados;
        QList<QPair<QString, QString>> ini;  // empty: the INI cannot be read at all
        const char* texto;                   // in stdout or stderr
    } casos[] = {
        {"missing data drive", FPasta.path() + "/nao-existe", bom, "Não foi encontrado o diretório"},
        {"unknown company", Dados, com("EMPRESA", "0042"), "Erro   : Empresa não Cadastrada !"},
        {"unknown user", Dados, com("USUARIO", "0042"), "Erro   : Falta o código do usuário em Sys_."},
        {"monitored directory missing", Dados, com("MONITORAR", "/nao/existe/"),
         "Erro   : Diretório para monitoramento inexistente"},
        {"unreadable INI", Dados, {}, "Erro   : Empresa não Cadastrada !"},
    };
    Cupons(1, 1);
    const QStringList arquivos = Online();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Whichever was left by the previous case goes: a folder from the unreadable-INI case, or
        // a file from the others.
        QDir(Ini).removeRecursively();
        QFile::remove(Ini);
        if (c.ini.isEmpty())
            QDir().mkpath(Ini);  // a folder where the file should be: nothing can be read
        else
            EscreveIni(c.ini);
        // Empty when Ini is a folder, and it must still be empty after the run.
        const QByteArray ini = ConteudoIni();
        const TExecucao r = Roda("teskvado-cli", {"--dados", c.dados, "--ini", Ini, "monitorar", "--uma-vez"});
        EXPECT_EQ(r.status, 1);
        // The message may come on either stream, so both are searched.
        EXPECT_TRUE((r.saida + r.erros).contains(QString::fromUtf8(c.texto))) << (r.saida + r.erros).toStdString();
        EXPECT_EQ(ConteudoIni(), ini);
        EXPECT_EQ(Online(), arquivos);
    }
    // After every refusal still no NOTAC row exists.
    EXPECT_EQ(Valor(Vendas(), "select count(*) from \"NOTAC\""), QStringLiteral("0"));
    // An unknown option of "monitorar" and an "--ini" without a value both exit with 2, while
    // "--help" exits with 0 and shows the usage of "monitorar".
    EXPECT_EQ(Roda("teskvado-cli", {"--dados", Dados, "monitorar", "--depressa"}).status, 2);
    EXPECT_EQ(Roda("teskvado-cli", {"--dados", Dados, "--ini"}).status, 2);
    const TExecucao ajuda = Roda("teskvado-cli", {"--help"});
    EXPECT_EQ(ajuda.status, 0);
    EXPECT_TRUE(ajuda.saida.contains(QStringLiteral("monitorar [--uma-vez]")));
}

}  // namespace

namespace {

// Another program holding the ERP's write lock while a till starts: for a moment, the start-up
// waits it out and goes on; for longer than the wait, the lock is what the log reports, never a
// company or parameters said to be missing.
class MonitorarComTrava : public Monitorar
{
protected:
    // Starts the TV_TRAVA program on CADASTRO.db for ms milliseconds and waits up to 10 s for its
    // "travado" line, so the lock is held before the caller starts the run. The returned process
    // is owned by the caller.
    std::unique_ptr<QProcess> Trava(int ms)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(TV_TRAVA), {Dados + QStringLiteral("/Sistemas/CADASTRO/CADASTRO.db"), QString::number(ms)});
        EXPECT_TRUE(p->waitForReadyRead(10000));
        EXPECT_EQ(p->readAllStandardOutput().trimmed(), QByteArray("travado"));
        return p;
    }
};

TEST_F(MonitorarComTrava, InicioEsperaATravaDeUmMomento)
{
    // The lock is taken on a SQLite file, so a server setup skips the test.
    if (FUnidade->Postgres())
        GTEST_SKIP() << "a lock on the embedded files";
    Cupons(1, 2);
    // A 1500 ms lock ends within the start-up's wait, so the run succeeds; the helper is reaped
    // afterwards.
    const auto trava = Trava(1500);
    const TExecucao r = UmaVez();
    trava->waitForFinished(10000);
    EXPECT_EQ(r.status, 0) << r.saida.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Ok     : Dados carregados com sucesso"))) << r.saida.toStdString();
    EXPECT_FALSE(r.saida.contains(QStringLiteral("não Cadastrad"))) << r.saida.toStdString();
    EXPECT_EQ(Valor(Vendas(), "select count(*) from \"NOTAC\""), QStringLiteral("1"));
    // CONTRDIA gets its one row for Chapa '0001' once the lock is gone.
    EXPECT_EQ(Valor(Dados + QStringLiteral("/Sistemas/CADASTRO/CADASTRO.db"),
                    "select count(*) from \"CONTRDIA\" where \"Chapa\" = '0001'"),
              QStringLiteral("1"));
}

TEST_F(MonitorarComTrava, TravaQuePassaDaEsperaEhOQueOLogDiz)
{
    if (FUnidade->Postgres())
        GTEST_SKIP() << "a lock on the embedded files";
    Cupons(1, 2);
    // A 90000 ms lock outlasts the wait, and it is killed right after the run so the file is freed
    // for teardown.
    const auto trava = Trava(90000);
    const TExecucao r = UmaVez();
    trava->kill();
    trava->waitForFinished(10000);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Erro   : Banco de dados ocupado: database is locked"))) << r.saida.toStdString();
    EXPECT_FALSE(r.saida.contains(QStringLiteral("não Cadastrad"))) << r.saida.toStdString();
    EXPECT_FALSE(r.saida.contains(QStringLiteral("Parametros não carregados"))) << r.saida.toStdString();
    // Online lists all three files here, none of them touched.
    EXPECT_EQ(Online().size(), 3) << "nothing imported while the ERP could not be written";
}

}  // namespace

// `teskvado-cli reducao` against `ruxo-sim responder` as two processes on a demo data drive:
// the request written, Ruxo's answer taken after the real first wait, the ERP's day-closing
// rows written and RETORNO left empty.

#include "support/uCp1252.h"
#include "uUnidadeTeste.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include "ProcessosTeste.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace ProcessosTeste;

// Fixture that gives each test a fresh temporary drive seeded by the ERP demo, a Ruxo folder tree
// and an INI pointing the CLI at that tree; Bruto reads the results back from whichever database
// the unit uses.
class Reducao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path below lives inside FPasta, so a failed temporary directory stops the test
        // before anything is written elsewhere.
        ASSERT_TRUE(FPasta.isValid());
        Raiz = FPasta.path() + QStringLiteral("/drive");
        QDir().mkpath(Raiz);
        FUnidade = std::make_unique<TUnidadeTeste>(Raiz);
        // The demo fills the drive's data, and the tests rely on it: ECF 1 of company 0001 and its
        // day-closing rows come from here.
        const TSaida demo = Executa("teskvado-cli", {"--dados", Raiz, "erp", "demo"});
        ASSERT_EQ(demo.status, 0) << demo.erros.toStdString();
        // Dir keeps its trailing slash because later paths are built by plain concatenation, as in
        // Dir + "RETORNO/RT000001.T".
        Dir = FPasta.path() + QStringLiteral("/ruxo/");
        for (const char* p : {"ONLINE", "REMESSA", "RETORNO"})
            QDir().mkpath(Dir + QString::fromLatin1(p));
        Ini = FPasta.path() + QStringLiteral("/teskvado.ini");
        // MONITORAR points the CLI at Dir, and EMPRESA and ECF match the company and ECF numbers
        // the tests query afterwards.
        GravarArquivoCp1252(Ini, {"[PARAMETROS]", "MONITORAR=" + Dir, "INTERVALO=1000", "AUTOMATICO=0",
                                  "EMPRESA=0001", "USUARIO=0001", "ECF=01"});
    }

    // Runs the import and answers its request as Ruxo does, once it is in RETORNO.
    TSaida ImportaComResposta(const QStringList& extras)
    {
        QProcess cli;
        cli.start(Programa("teskvado-cli"), QStringList{"--dados", Raiz, "--ini", Ini, "reducao"} + extras);
        const QString pedido = Dir + QStringLiteral("RETORNO/RT000001.T");
        // Polls every 100 ms for at most 300 rounds, about 30 s, and stops early once the request
        // appears or the CLI has exited, so a CLI that fails at once does not hold the test.
        for (int i = 0; i < 300 && !QFileInfo::exists(pedido) && cli.state() != QProcess::NotRunning; ++i)
            QThread::msleep(100);
        EXPECT_TRUE(QFileInfo::exists(pedido));
        // A missing request leaves Pedido empty rather than stale, so the tests'
        // ASSERT_FALSE(Pedido.isEmpty()) catches it.
        Pedido = QFileInfo::exists(pedido) ? LerArquivoCp1252(pedido) : QStringList();
        // ruxo-sim answers a single request and exits; --cro 7 is the counter the first test
        // expects to find in the ERP row.
        const TSaida ruxo = Executa("ruxo-sim", {"--dir", Dir, "responder", "--uma-vez", "--cro", "7"});
        EXPECT_EQ(ruxo.status, 0) << ruxo.erros.toStdString();
        // The CLI has been waiting on RETORNO all along; Espera is given it with a 120000 limit,
        // and its result holds the exit status and output.
        return Espera(cli, 120000);
    }

    // Runs a query and returns one string per row, with columns joined by '|' and NULL written as
    // <null>, so the tests compare rows as plain text whichever database holds the drive.
    QStringList Bruto(const QString& sql) const
    {
        QStringList r;
        // On Postgres the query goes to the server under N_VENDAS, and each value is turned to
        // text by TUnidadeTeste::TextoComoSQLite, so one expected string serves this branch and
        // the SQLite one.
        if (FUnidade->Postgres()) {
            try {
                for (const QVariantList& valores : FUnidade->ConsultarNoServidor(sql, QStringLiteral("N_VENDAS"))) {
                    QStringList linha;
                    for (const QVariant& v : valores)
                        linha << (v.isNull() ? QStringLiteral("<null>") : TUnidadeTeste::TextoComoSQLite(v));
                    r << linha.join(u'|');
                }
            } catch (const std::exception& e) {
                // A failed query marks the test failed and returns whatever rows were gathered
                // before the exception.
                ADD_FAILURE() << e.what();
            }
            return r;
        }
        const QString arquivo = Raiz + QStringLiteral("/Sistemas/VENDAS/VENDAS.db");
        sqlite3* db = nullptr;
        // Opened read only so the check cannot alter what the CLI wrote; sqlite3_open_v2 may
        // return a handle even on failure, which is why it is closed here too.
        if (sqlite3_open_v2(arquivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "abrir " << arquivo.toStdString();
            sqlite3_close(db);
            return r;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db);
            sqlite3_close(db);
            return r;
        }
        // Any step result other than SQLITE_ROW ends the loop, so an error midway returns just the
        // rows read before it.
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList linha;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                linha << (t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QStringLiteral("<null>"));
            }
            r << linha.join(u'|');
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return r;
    }

    // File names still in RETORNO, sorted by name; after an import the tests require this to be
    // empty.
    QStringList Retorno() const { return QDir(Dir + QStringLiteral("RETORNO")).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir FPasta;
    std::unique_ptr<TUnidadeTeste> FUnidade;
    QString Raiz;
    QString Dir;
    QString Ini;
    QStringList Pedido;
};

// The demo's last day-closing is today, so the period is today alone: the short unit, and the
// answer, already there when the first attempt ends, is taken after that one attempt.
TEST_F(Reducao, InicioCalculadoUmaTentativaEDiaDeHojeAtualizado)
{
    const QDate hoje = QDate::currentDate();
    const TSaida r = ImportaComResposta({});

    EXPECT_EQ(r.status, 0) << r.saida.toStdString() << r.erros.toStdString();
    ASSERT_FALSE(Pedido.isEmpty());
    // The request line carries the period start from index 20: the date as ddMMyyyy followed by
    // 000000.
    EXPECT_EQ(Pedido.first().mid(20, 14), hoje.toString(u"ddMMyyyy") + QStringLiteral("000000"));
    // Attempt 1 appearing and attempt 2 never appearing shows the answer was taken after the first
    // wait.
    EXPECT_TRUE(r.saida.contains(QStringLiteral("tentativa 1/9 até 10 Segundos")));
    EXPECT_FALSE(r.saida.contains(QStringLiteral("tentativa 2/9")));
    EXPECT_TRUE(r.saida.contains(QStringLiteral("STATUS;OK")));
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Ok     : Redução Z Importada com sucesso")));

    // The demo's row of today is updated in place, with the counter Ruxo reported.
    EXPECT_EQ(Bruto(QStringLiteral("select \"Data\", \"Serie do Documento\", \"Reinicio Operacao\" from \"ECF_C\" "
                                   "where \"Codigo da Empresa\" = '0001' and \"Numero do ECF\" = 1")),
              QStringList{hoje.toString(Qt::ISODate) + QStringLiteral("|X107|7")});
    // Each count query yields exactly one row, so the joined list has two strings; the sum passes
    // when either table holds rows for series X107.
    const QStringList taxas = Bruto(QStringLiteral("select count(*) from \"ECF_T\" where \"Serie do Documento\" = 'X107'")) +
                              Bruto(QStringLiteral("select count(*) from \"ECF_S\" where \"Serie do Documento\" = 'X107'"));
    ASSERT_EQ(taxas.size(), 2);
    EXPECT_GT(taxas[0].toInt() + taxas[1].toInt(), 0);
    EXPECT_TRUE(Retorno().isEmpty()) << Retorno().join(u' ').toStdString();
}

TEST_F(Reducao, InicioDaLinhaDeComandoPedeDesdeEsseDia)
{
    // Three days back from today spans four days, today included, which is the ECF_C row count
    // expected below.
    const QDate inicio = QDate::currentDate().addDays(-3);
    const TSaida r = ImportaComResposta({"--inicio", inicio.toString(u"dd/MM/yyyy")});

    EXPECT_EQ(r.status, 0) << r.saida.toStdString() << r.erros.toStdString();
    ASSERT_FALSE(Pedido.isEmpty());
    EXPECT_EQ(Pedido.first().mid(20, 14), inicio.toString(u"ddMMyyyy") + QStringLiteral("000000"));
    // One reduction a day from the chosen start to today.
    EXPECT_EQ(Bruto(QStringLiteral("select count(*) from \"ECF_C\" where \"Numero do ECF\" = 1 and \"Data\" >= '%1'")
                        .arg(inicio.toString(Qt::ISODate))),
              QStringList{QStringLiteral("4")});
    EXPECT_TRUE(Retorno().isEmpty());
}

TEST_F(Reducao, DataInvalidaEUsoIncorreto)
{
    // The 31st of February does not exist, so the CLI must refuse it with exit code 2 before
    // writing any request to RETORNO.
    const TSaida r = Executa("teskvado-cli", {"--dados", Raiz, "--ini", Ini, "reducao", "--inicio", "31/02/2026"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Retorno().isEmpty());
}

}  // namespace

// The shop's day as processes on a demo data drive: a coupon file of a day without day-closing is
// rejected with its reason, the day-closing import of that day (answered by `ruxo-sim responder`)
// sends it back by itself, the next cycle imports it with its success line, stock moves once, and
// the report commands show it.

#include "support/uCp1252.h"
#include "uUnidadeTeste.h"

#include <QDate>
#include <QDir>
#include <QFile>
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

// Each test gets a fresh temporary folder holding a demo drive, the exchange folders ONLINE,
// REMESSA and RETORNO, and an INI; the helpers run the CLI on that folder and read the ERP back
// through Valor.
class Dia : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, every path below would be empty, so the fatal
        // assertion stops SetUp before anything is written.
        ASSERT_TRUE(FPasta.isValid());
        Raiz = FPasta.path() + QStringLiteral("/drive");
        QDir().mkpath(Raiz);
        // FUnidade is built on Raiz, and Valor later asks it through Postgres() whether to query a
        // server instead of the SQLite files.
        FUnidade = std::make_unique<TUnidadeTeste>(Raiz);
        // "erp demo" fills the drive, and the stock total and document count that the tests
        // compare start from this data.
        const TSaida demo = Executa("teskvado-cli", {"--dados", Raiz, "erp", "demo"});
        ASSERT_EQ(demo.status, 0) << demo.erros.toStdString();
        // Dir ends in a slash, so ReducaoComResposta and Arquivos append folder names such as
        // "RETORNO/RT000001.T" straight onto it.
        Dir = FPasta.path() + QStringLiteral("/ruxo/");
        for (const char* p : {"ONLINE", "REMESSA", "RETORNO"})
            QDir().mkpath(Dir + QString::fromLatin1(p));
        Ini = FPasta.path() + QStringLiteral("/teskvado.ini");
        // MONITORAR points the CLI at Dir, and ECF=01 is the printer the day-closing message later
        // calls "ECF 1"; the file is written in CP1252 by GravarArquivoCp1252.
        GravarArquivoCp1252(Ini, {"[PARAMETROS]", "MONITORAR=" + Dir, "INTERVALO=1000", "AUTOMATICO=0",
                                  "EMPRESA=0001", "USUARIO=0001", "ECF=01"});
    }

    // Every command names both the drive and the INI, so it sees the configuration SetUp wrote and
    // not a default one.
    TSaida Cli(const QStringList& args) { return Executa("teskvado-cli", QStringList{"--dados", Raiz, "--ini", Ini} + args); }
    TSaida UmCiclo() { return Cli({"monitorar", "--uma-vez"}); }

    // Runs "reducao" in the background, waits until its request RT000001.T shows up in RETORNO,
    // then lets one "ruxo-sim responder --uma-vez" pass answer it, and finally collects the CLI's
    // result. The responder starts only after the request exists, so its single pass has something
    // to answer.
    TSaida ReducaoComResposta(const QDate& inicio)
    {
        QProcess cli;
        cli.start(Programa("teskvado-cli"),
                  QStringList{"--dados", Raiz, "--ini", Ini, "reducao", "--inicio", inicio.toString(u"dd/MM/yyyy")});
        const QString pedido = Dir + QStringLiteral("RETORNO/RT000001.T");
        // Polls at most 300 × 100 ms = 30 s, and stops early if the CLI has already exited, so a
        // failed start does not wait the whole time.
        for (int i = 0; i < 300 && !QFileInfo::exists(pedido) && cli.state() != QProcess::NotRunning; ++i)
            QThread::msleep(100);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function returning
        // void; a missing request is recorded and the steps still run.
        EXPECT_TRUE(QFileInfo::exists(pedido));
        const TSaida ruxo = Executa("ruxo-sim", {"--dir", Dir, "responder", "--uma-vez"});
        EXPECT_EQ(ruxo.status, 0) << ruxo.erros.toStdString();
        // Waits up to 120000 ms for the CLI to finish after the answer is written.
        return Espera(cli, 120000);
    }

    // Returns the first column of the first row as text, or an empty string for NULL or for no
    // row. On a server the schema is "N_" + banco; otherwise the file
    // Raiz/Sistemas/<banco>/<banco>.db is opened read-only, so "ESTOQUE" gives
    // Raiz/Sistemas/ESTOQUE/ESTOQUE.db.
    QString Valor(const QString& banco, const QString& sql) const
    {
        if (FUnidade->Postgres()) {
            try {
                const QList<QVariantList> r = FUnidade->ConsultarNoServidor(sql, QStringLiteral("N_") + banco);
                // An empty result or a NULL gives an empty string, which Saldo and Documentos then
                // read as 0.
                return r.isEmpty() || r.first().first().isNull() ? QString() : TUnidadeTeste::TextoComoSQLite(r.first().first());
            } catch (const std::exception& e) {
                // A server error fails the test but still returns an empty value, so the caller
                // goes on with 0.
                ADD_FAILURE() << e.what();
                return {};
            }
        }
        const QString arquivo = Raiz + QStringLiteral("/Sistemas/%1/%1.db").arg(banco);
        sqlite3* db = nullptr;
        QString valor;
        // If the open fails, valor stays empty, and the close below still runs on whatever handle
        // sqlite3_open_v2 gave back.
        if (sqlite3_open_v2(arquivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            // Only the first row is read, and a query that yields no row is reported as a failure,
            // just like a prepare error.
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(st, 0);
                // sqlite3_column_text gives null for a NULL column, for example sum() over no
                // rows, and that becomes an empty string.
                valor = t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
            } else {
                ADD_FAILURE() << sqlite3_errmsg(db);
            }
            // sqlite3_finalize on a null statement does nothing, so this line also covers a failed
            // prepare.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return valor;
    }
    // Total current stock of company 0001; comparing it before and after each cycle shows whether
    // stock moved, and how many times.
    double Saldo() const
    {
        return Valor(QStringLiteral("ESTOQUE"),
                     QStringLiteral("select sum(\"Saldo Atual\") from \"SDESTQ\" where \"Codigo da Empresa\" = '0001'"))
            .toDouble();
    }
    // Counts the NOTAC rows whose "Sistema Gerador" is 'CF'; the test expects exactly two more
    // after the import.
    int Documentos() const
    {
        return Valor(QStringLiteral("VENDAS"), QStringLiteral("select count(*) from \"NOTAC\" where \"Sistema Gerador\" = 'CF'"))
            .toInt();
    }
    // File names sorted by name, so they compare equal to the fixed lists in the test; pasta may
    // be nested, as in "ONLINE/REJEITADOS", and a missing folder gives an empty list.
    QStringList Arquivos(const char* pasta) const
    {
        return QDir(Dir + QString::fromLatin1(pasta)).entryList(QDir::Files, QDir::Name);
    }

    // Declared first, so it is destroyed last, after FUnidade, and the folder is removed only once
    // nothing uses it.
    QTemporaryDir FPasta;
    std::unique_ptr<TUnidadeTeste> FUnidade;
    QString Raiz, Dir, Ini;
};

TEST_F(Dia, RejeitadoPorFaltaDeReducaoVoltaSozinhoEEImportadoUmaVez)
{
    // The demo's day-closings stop at today; ten days back has none.
    const QDate dia = QDate::currentDate().addDays(-10);
    // Two coupons dated ten days back go into ONLINE as 00000001.S01 with its companions .A01 and
    // .L01.
    const TSaida gerado = Executa("ruxo-sim", {"--dir", Dir, "cupons", "--quantidade", "2", "--data", dia.toString(u"dd/MM/yyyy")});
    ASSERT_EQ(gerado.status, 0) << gerado.erros.toStdString();
    const double saldoAntes = Saldo();
    const int documentosAntes = Documentos();

    // With no day-closing for that day, the cycle moves the three files into REJEITADOS together
    // with a .MOTIVO reason file, and stock stays where it was.
    TSaida r = UmCiclo();
    EXPECT_EQ(Arquivos("ONLINE/REJEITADOS"),
              (QStringList{"00000001.A01", "00000001.L01", "00000001.S01", "00000001.S01.MOTIVO"}));
    EXPECT_EQ(Saldo(), saldoAntes);

    r = Cli({"rejeitados"});
    EXPECT_EQ(r.status, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("00000001.S01")) && r.saida.contains(QStringLiteral("dia sem redução Z")))
        << r.saida.toStdString();
    // A name that is not there: a clear error and nothing moved.
    r = Cli({"rejeitados", "--reprocessar", "00000099.S01"});
    // An unknown name exits with status 1, and the four rejected files stay where they are.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.erros.contains(QStringLiteral("00000099.S01"))) << r.erros.toStdString();
    EXPECT_EQ(Arquivos("ONLINE/REJEITADOS").size(), 4);

    // Once that day's day-closing is imported, the rejected file goes back to ONLINE without any
    // reprocess command, and its .MOTIVO goes with it, so REJEITADOS ends up empty.
    r = ReducaoComResposta(dia);
    EXPECT_EQ(r.status, 0) << r.saida.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Arquivo 00000001.S01 devolvido para ONLINE: o dia %1 do ECF 1 tem redução Z")
                                     .arg(dia.toString(u"dd/MM/yyyy"))))
        << r.saida.toStdString();
    EXPECT_EQ(Arquivos("ONLINE"), (QStringList{"00000001.A01", "00000001.L01", "00000001.S01"}));
    EXPECT_TRUE(Arquivos("ONLINE/REJEITADOS").isEmpty());

    // The next cycle imports coupons 000001 to 000002 as two documents, empties ONLINE and lowers
    // the stock total.
    r = UmCiclo();
    EXPECT_EQ(r.status, 0) << r.saida.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Ok     : 00000001.S01: 2 cupons (000001 a 000002), 2 documentos, R$ ")))
        << r.saida.toStdString();
    EXPECT_TRUE(Arquivos("ONLINE").isEmpty());
    EXPECT_EQ(Documentos(), documentosAntes + 2);
    const double saldoImportado = Saldo();
    EXPECT_LT(saldoImportado, saldoAntes);

    // The same file sent back by hand although it was imported moves nothing twice.
    const TSaida reenviado = Executa("ruxo-sim", {"--dir", Dir, "cupons", "--quantidade", "2", "--coo", "1", "--data",
                                                  dia.toString(u"dd/MM/yyyy")});
    ASSERT_EQ(reenviado.status, 0);
    // "--coo 1" regenerates the same coupon numbers. The cycle's own result is not checked; only
    // the document count and the stock left by the first import must stay.
    r = UmCiclo();
    EXPECT_EQ(Documentos(), documentosAntes + 2);
    EXPECT_EQ(Saldo(), saldoImportado);

    r = Cli({"importados"});
    EXPECT_EQ(r.status, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("00000001.S01")) && r.saida.contains(QStringLiteral("2 (000001 a 000002)")))
        << r.saida.toStdString();
    // The start-up's log stays out of the report.
    EXPECT_FALSE(r.saida.contains(QStringLiteral("Dados carregados")));
    // Filtering by the day before the imported one finds nothing.
    r = Cli({"importados", "--dia", dia.addDays(-1).toString(u"dd/MM/yyyy")});
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Nenhum arquivo importado"))) << r.saida.toStdString();
}

// The demo's day-closing of today has no COO range and no totals: with no coupon imported the day
// agrees (exit 0); once a coupon file of today is in the ERP it differs (exit 1), which the CSV
// shows with a header and one line per printer and day.
TEST_F(Dia, ConferenciaSaiComUmQuandoUmDiaDifereEUsoIncorreto)
{
    const QString hoje = QDate::currentDate().toString(u"dd/MM/yyyy");
    // Today's demo day-closing has an empty COO range, and with nothing imported yet the
    // comparison exits with 0.
    TSaida r = Cli({"conferencia", "--inicio", hoje, "--fim", hoje});
    EXPECT_EQ(r.status, 0) << r.saida.toStdString() << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("faixa de COO vazia"))) << r.saida.toStdString();

    ASSERT_EQ(Executa("ruxo-sim", {"--dir", Dir, "cupons"}).status, 0);
    ASSERT_EQ(UmCiclo().status, 0);
    r = Cli({"conferencia", "--inicio", hoje, "--fim", hoje, "--csv"});
    EXPECT_EQ(r.status, 1) << r.erros.toStdString();
    // SkipEmptyParts drops the trailing newline, so exactly two lines means the header plus one
    // printer-day line.
    const QStringList linhas = r.saida.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2) << r.saida.toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Dia;ECF;Série;COO;")));
    EXPECT_TRUE(linhas[1].startsWith(hoje + QStringLiteral(";1;"))) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[1].contains(QStringLiteral(";DIFERE;"))) << linhas[1].toStdString();

    // Five years back there is no day-closing at all, which is reported and still exits with 0.
    const QString longe = QDate::currentDate().addYears(-5).toString(u"dd/MM/yyyy");
    r = Cli({"conferencia", "--inicio", longe, "--fim", longe});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.saida.contains(QStringLiteral("Nenhuma redução Z")));

    // Usage errors exit with 2: "--fim" is missing here, and 31/02/2026 is not a real date.
    EXPECT_EQ(Cli({"conferencia", "--inicio", hoje}).status, 2);
    EXPECT_EQ(Cli({"conferencia", "--inicio", "31/02/2026", "--fim", hoje}).status, 2);
}

}  // namespace

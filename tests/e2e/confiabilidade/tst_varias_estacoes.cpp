// Several tills writing one ERP at the same moment, each an importer process with its own
// monitored folder: every document once, every stock balance the start minus all that was sold,
// one daily control record per user and day. On the embedded files, and on the server when the
// suite runs against one.

#include "ArquivosTeste.h"
#include "engine/uQuery.h"
#include "uUnidadeTeste.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ArquivosTeste;

// Four tills, three files each, eight coupons per file: 4 × 3 × 8 = 96 coupons, checked as 96
// NOTAC rows, 192 NOTAI rows and 96 NOTAV rows further down.
constexpr int Estacoes = 4;
constexpr int ArquivosPorEstacao = 3;
constexpr int CuponsPorArquivo = 8;

// Keeps the trailing slash so callers can append "ONLINE" directly; raiz "/tmp/x" and estacao 2
// give "/tmp/x/caixa2/".
QString Pasta(const QString& raiz, int estacao) { return raiz + QStringLiteral("/caixa%1/").arg(estacao); }

// Starts the importer without waiting for it. The caller gets the heap QProcess and passes it to
// Termina.
QProcess* Inicia(const QString& raiz, const QStringList& extras)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropping these two variables from the inherited environment means no value the test run sets
    // for them reaches the importers.
    env.remove(QStringLiteral("TESKVADO_MATAR_APOS"));
    env.remove(QStringLiteral("TESKVADO_SQL"));
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(TV_IMPORTADOR), QStringList{Drive(raiz)} + extras);
    return p;
}

// Starts them all, lets each say it is ready, then opens the gate at once.
std::vector<TRodada> Juntos(const QString& raiz, const std::vector<QStringList>& argumentos)
{
    // A file left over from an earlier round would already exist when the new processes start, so
    // it is removed before any of them is launched.
    const QString sinal = raiz + QStringLiteral("/comecem");
    QFile::remove(sinal);
    std::vector<QProcess*> processos;
    for (const QStringList& a : argumentos) {
        processos.push_back(Inicia(raiz, a + QStringList{QStringLiteral("--sinal"), sinal}));
        // Readiness is announced on standard error, so waitForReadyRead must wake on that channel.
        processos.back()->setReadChannel(QProcess::StandardError);
    }
    for (QProcess* p : processos) {
        // Reads until "pronto" appears or 30 s pass with nothing new. A process that never reports
        // ready does not stall the loop, and the gate opens anyway.
        QByteArray lido;
        while (!lido.contains("pronto") && p->waitForReadyRead(30000))
            lido += p->readAllStandardError();
    }
    // Creating the empty file opens the gate for every process at once. The temporary QFile closes
    // at the end of the statement.
    QFile(sinal).open(QIODevice::WriteOnly);
    std::vector<TRodada> r;
    // Results come back in the same order as `argumentos`.
    for (QProcess* p : processos)
        r.push_back(Termina(p));
    return r;
}

// Maps each item code to its current balance in SDESTQ. If a code appears twice, the later row
// wins.
QMap<QString, Currency> Saldos()
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("N_ESTOQUE"));
    q.SQL().Add(QStringLiteral("select \"Codigo do Item\", \"Saldo Atual\" from \":N_ESTOQUE:SDESTQ\""));
    q.Open();
    QMap<QString, Currency> r;
    for (q.First(); !q.Eof(); q.Next())
        r[q.Value(0).toString()] = Currency::FromDouble(q.Value(1).toDouble());
    return r;
}

// Returns the first column of the first row as an int, which suits the count(*) queries below.
int Conta(const char* alias, const QString& sql)
{
    TQuery q;
    q.SetDatabaseName(QString::fromLatin1(alias));
    q.SQL().Add(sql);
    q.Open();
    return q.Value(0).toInt();
}

TEST(VariasEstacoes, QuatroCaixasNoMesmoERPAoMesmoTempo)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString raiz = pasta.path();
    // Every process in this test sees 10:30 today until the clock is restored at the end.
    TDateTime::RelogioDeTeste([] { return QDateTime(Hoje, QTime(10, 30, 0)); });
    RegistrarClasses();
    for (const char* p : {"VENDAS", "CADASTRO", "CTACOR", "CTAREC", "CTAPAG", "ESTOQUE", "ICMS_IPI", "CHEQREC",
                          "COMPRAS", "UTILITAR"})
        QDir().mkpath(Drive(raiz) + QStringLiteral("/Sistemas/") + QString::fromLatin1(p));
    TUnidadeTeste unidade(Drive(raiz));
    auto dm = std::make_unique<TDM_BDE>(QStringList{Drive(raiz)}, TSessao::Padrao(), false);
    CriarDemoERP(TSessao::Padrao(), TDateTime::Now());
    const QMap<QString, Currency> inicio = Saldos();

    // What the coupons of LinhasCupons sell: item (n + ordem) % 3, quantity ordem, two per coupon.
    const char* const itens[] = {"000001", "000002", "000003"};
    QMap<QString, Currency> vendido;
    std::vector<QStringList> argumentos;
    for (int e = 1; e <= Estacoes; ++e) {
        const QString dir = Pasta(raiz, e);
        for (const char* p : {"ONLINE", "REMESSA"})
            QDir().mkpath(dir + QString::fromLatin1(p));
        for (int f = 0; f < ArquivosPorEstacao; ++f) {
            // Numbering example: e=2, f=1 gives coupons 2008 to 2015. A till uses at most 24
            // numbers from its base of e × 1000, so no two tills overlap.
            const int primeiro = e * 1000 + f * CuponsPorArquivo;
            // Names run 00004001.S01 to 00004003.S01, and every till's folder holds the same
            // names.
            const QString nome = QStringLiteral("0000%1.S01").arg(4001 + f);
            GravarArquivoCp1252(dir + QStringLiteral("ONLINE/") + nome, LinhasCupons(CuponsPorArquivo, primeiro));
            // Coupon n sells item (n+1)%3 with quantity 1 and item (n+2)%3 with quantity 2. For
            // n=1000, that is one of "000003" and two of "000001".
            for (int n = primeiro; n < primeiro + CuponsPorArquivo; ++n)
                for (int ordem = 1; ordem <= 2; ++ordem)
                    vendido[QString::fromLatin1(itens[(n + ordem) % 3])] += Currency(ordem);
        }
        argumentos.push_back({dir, Hoje.toString(Qt::ISODate)});
    }
    TSessao::Padrao().Close();

    // A till whose files lost every attempt to the others finds them in ONLINE/ at its next cycle.
    std::vector<TRodada> rodadas = Juntos(raiz, argumentos);
    for (int ciclo = 0; ciclo < 3; ++ciclo) {
        std::vector<QStringList> restantes;
        for (int e = 1; e <= Estacoes; ++e)
            if (!QDir(Pasta(raiz, e) + QStringLiteral("ONLINE")).entryList({QStringLiteral("*.S*")}, QDir::Files).isEmpty())
                restantes.push_back(argumentos[size_t(e - 1)]);
        if (restantes.empty())
            break;
        for (const TRodada& r : Juntos(raiz, restantes))
            rodadas.push_back(r);
    }
    for (const TRodada& r : rodadas) {
        EXPECT_EQ(r.Saida, QProcess::NormalExit);
        EXPECT_EQ(r.Codigo, 0) << r.Log.toStdString();
    }
    for (int e = 1; e <= Estacoes; ++e) {
        EXPECT_TRUE(QDir(Pasta(raiz, e) + QStringLiteral("ONLINE")).entryList({QStringLiteral("*.S*")}, QDir::Files).isEmpty()) << e;
        EXPECT_FALSE(QFileInfo::exists(Pasta(raiz, e) + QStringLiteral("ONLINE/REJEITADOS"))) << e;
    }

    const int cupons = Estacoes * ArquivosPorEstacao * CuponsPorArquivo;
    EXPECT_EQ(Conta("N_VENDAS", QStringLiteral("select count(*) from \":N_VENDAS:NOTAC\"")), cupons);
    EXPECT_EQ(Conta("N_VENDAS", QStringLiteral("select count(*) from \":N_VENDAS:NOTAI\"")), 2 * cupons);
    EXPECT_EQ(Conta("N_VENDAS", QStringLiteral("select count(*) from \":N_VENDAS:NOTAV\"")), cupons);
    const QMap<QString, Currency> fim = Saldos();
    for (auto i = vendido.cbegin(); i != vendido.cend(); ++i)
        EXPECT_EQ(fim.value(i.key()), inicio.value(i.key()) - i.value()) << i.key().toStdString();

    // The same ten users open their day from every till at once: one record each, one number.
    std::vector<QStringList> controle(Estacoes, {Pasta(raiz, 1), Hoje.toString(Qt::ISODate), QStringLiteral("--controle-dia"),
                                                 QStringLiteral("U"), QStringLiteral("10")});
    QMap<QString, QSet<QString>> numeros;
    for (const TRodada& r : Juntos(raiz, controle)) {
        EXPECT_EQ(r.Codigo, 0) << r.Log.toStdString();
        // A line such as "U3=17" is split at its first '=': the user becomes the key, and the rest
        // becomes a number in that user's set.
        for (const QString& l : r.Log.split(u'\n', Qt::SkipEmptyParts))
            if (l.contains(u'='))
                numeros[l.section(u'=', 0, 0)].insert(l.section(u'=', 1));
    }
    // Ten users, each with exactly one number across all four runs, and the ten numbers all
    // different.
    EXPECT_EQ(numeros.size(), 10);
    QSet<QString> todos;
    for (auto i = numeros.cbegin(); i != numeros.cend(); ++i) {
        EXPECT_EQ(i.value().size(), 1) << i.key().toStdString();
        todos += i.value();
    }
    EXPECT_EQ(todos.size(), 10);
    EXPECT_EQ(Conta("N_CADASTRO", QStringLiteral("select count(*) from \":N_CADASTRO:CONTRDIA\" where \"Chapa\" like 'U%'")), 10);

    // The data module is destroyed before the session closes and the clock is restored.
    dm.reset();
    TSessao::Padrao().Close();
    TDateTime::RelogioDeTeste({});
}

}  // namespace

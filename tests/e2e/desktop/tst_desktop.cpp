// The desktop program as a user and the system meet it: a real X server, the real `teskvado`
// importing a backlog, and requests sent from outside its process (the close box's message, a
// click, SIGTERM). Whatever the moment, the program ends with status 0 within a few seconds, its
// configuration saved, and a following headless run leaves every coupon imported exactly once.
#include "uUnidadeTeste.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

namespace {

QString Programa(const char* nome)
{
    return QStringLiteral(TV_BIN_DIR) + u'/' + QString::fromLatin1(nome);
}

struct TExecucao
{
    int codigo = -1;
    QString saida, erros;
};

TExecucao Roda(const QString& programa, const QStringList& args, const QProcessEnvironment& env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(programa, args);
    EXPECT_TRUE(p.waitForFinished(180000)) << programa.toStdString() << ' ' << args.join(' ').toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString ValorSQLite(const QString& banco, const char* sql)
{
    sqlite3* db = nullptr;
    QString r;
    if (sqlite3_open_v2(banco.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return r;
}

// The X server the tests use: the test script's (TESKVADO_TESTE_DISPLAY), or one of our own.
class TServidorX
{
public:
    QString Display()
    {
        if (!FDisplay.isEmpty())
            return FDisplay;
        FDisplay = qEnvironmentVariable("TESKVADO_TESTE_DISPLAY");
        if (!FDisplay.isEmpty())
            return FDisplay;
        FXvfb = std::make_unique<QProcess>();
        FXvfb->setProcessChannelMode(QProcess::SeparateChannels);
        FXvfb->start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (FXvfb->waitForStarted() && FXvfb->waitForReadyRead(20000))
            FDisplay = u':' + QString::fromLatin1(FXvfb->readLine().trimmed());
        return FDisplay;
    }
    ~TServidorX()
    {
        if (FXvfb) {
            FXvfb->terminate();
            FXvfb->waitForFinished(5000);
        }
    }

private:
    QString FDisplay;
    std::unique_ptr<QProcess> FXvfb;
};

TServidorX& ServidorX()
{
    static TServidorX servidor;
    return servidor;
}

class Desktop : public ::testing::Test
{
protected:
    static constexpr int Arquivos = 16;
    static constexpr int CuponsPorArquivo = 250;

    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        Display = ServidorX().Display();
        ASSERT_FALSE(Display.isEmpty()) << "no X server: install xvfb";
        Dados = FPasta.path() + QStringLiteral("/drive");
        Mon = FPasta.path() + QStringLiteral("/ruxo/");
        Ini = FPasta.path() + QStringLiteral("/teskvado.ini");
        QDir().mkpath(Dados);
        FUnidade = std::make_unique<TUnidadeTeste>(Dados);
        for (const char* p : {"ONLINE", "REMESSA", "RETORNO"})
            QDir().mkpath(Mon + QString::fromLatin1(p));
        const TExecucao demo = Roda(Programa("teskvado-cli"), {"--dados", Dados, "erp", "demo"});
        ASSERT_EQ(demo.codigo, 0) << demo.erros.toStdString();
        // A bare company code: a saved configuration holds the whole item text instead.
        QFile f(Ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[PARAMETROS]\r\nMONITORAR=" + Mon.toUtf8() + "\r\nINTERVALO=" + QByteArray::number(Intervalo()) +
                 "\r\nAUTOMATICO=-1\r\nEMPRESA=0001\r\nUSUARIO=0001\r\nECF=01\r\n"));
        f.close();
        for (int i = 0; i < Backlog(); ++i) {
            const TExecucao r = Roda(Programa("ruxo-sim"),
                                     {"--dir", Mon, "cupons", "--quantidade", QString::number(CuponsPorArquivo), "--itens",
                                      "2", "--produtos", "000001,000002,000003", "--barras",
                                      "7891234567895,7891234567901,7891234567918"});
            ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
        }
        ASSERT_EQ(Pendentes(), Backlog());
    }

    // The coupon files waiting before the program starts, and the timer's interval.
    virtual int Backlog() const { return Arquivos; }
    virtual int Intervalo() const { return 1500; }

    void TearDown() override
    {
        if (FPrograma && FPrograma->state() != QProcess::NotRunning) {
            FPrograma->kill();
            FPrograma->waitForFinished(5000);
        }
    }

    QProcessEnvironment Ambiente() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), Display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FPasta.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FPasta.path());
        // The update check asks a port of this machine that nobody answers: refused at once.
        env.insert(QStringLiteral("TESKVADO_ATUALIZACAO"), QStringLiteral("http://127.0.0.1:9/"));
        return env;
    }

    // Starts the program and waits for its main window, which comes after the splash.
    QString Inicia()
    {
        FPrograma = std::make_unique<QProcess>();
        FPrograma->setProcessEnvironment(Ambiente());
        FPrograma->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FPrograma->start(Programa("teskvado"), {"--ini", Ini, Dados});
        EXPECT_TRUE(FPrograma->waitForStarted());
        const TExecucao r = X({"espera", "Tesk - Vado (", "60000"});
        EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
        // The window comes once the splash is gone, never beside it.
        EXPECT_EQ(X({"visiveis"}).saida.trimmed(), QStringLiteral("1"));
        return r.saida.trimmed();
    }

    TExecucao X(const QStringList& args) { return Roda(QStringLiteral(TV_XJANELA), args, Ambiente()); }
    QString Titulo(const QString& janela) { return X({"titulo", janela}).saida.trimmed(); }

    // Coupon files still waiting in ONLINE/.
    int Pendentes() const
    {
        return int(QDir(Mon + QStringLiteral("ONLINE")).entryList({QStringLiteral("*.S*")}, QDir::Files).size());
    }

    // Waits until `condicao` holds or `ms` passed; whether it held.
    template <class F>
    static bool Ate(F condicao, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!condicao()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Waits until the import is under way: some files gone, some still there.
    void DuranteAImportacao()
    {
        ASSERT_TRUE(Ate([this] { return Pendentes() < Arquivos; }, 60000)) << "the import never started";
        ASSERT_GT(Pendentes(), 0) << "the backlog went before the close could come in its middle";
    }

    // The program ended by itself within a few seconds, with status 0, its configuration saved.
    void TerminouBem(const char* caso)
    {
        QElapsedTimer t;
        t.start();
        const bool terminou = FPrograma->waitForFinished(15000);
        ASSERT_TRUE(terminou) << caso << ": still running 15 s after the close request";
        std::printf("[ figures ] %s: ended %lld ms after the request\n", caso, t.elapsed());
        EXPECT_EQ(FPrograma->exitStatus(), QProcess::NormalExit) << caso;
        EXPECT_EQ(FPrograma->exitCode(), 0) << caso;
        QFile f(Ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("EMPRESA=0001 - ")) << caso << ": the configuration was not saved";
    }

    // A headless run finishes the backlog; every coupon is in the ERP exactly once.
    void CadaCupomUmaVez(const char* caso)
    {
        const TExecucao r = Roda(Programa("teskvado-cli"), {"--dados", Dados, "--ini", Ini, "monitorar", "--uma-vez"});
        EXPECT_EQ(r.codigo, 0) << caso << r.saida.toStdString();
        EXPECT_EQ(Pendentes(), 0) << caso;
        const QString vendas = Dados + QStringLiteral("/Sistemas/VENDAS/VENDAS.db");
        EXPECT_EQ(ValorSQLite(vendas, "select count(*) from \"NOTAC\" where \"Codigo da Empresa\" = '0001'").toInt(),
                  Arquivos * CuponsPorArquivo)
            << caso;
    }

    QTemporaryDir FPasta;
    std::unique_ptr<TUnidadeTeste> FUnidade;
    std::unique_ptr<QProcess> FPrograma;
    QString Display, Dados, Mon, Ini;
};

// The close box's message at three moments: before the first file (the first tick comes 1.5 s
// after the window), in the middle of the backlog, and once it is done.
TEST_F(Desktop, ACloseAtAnyMomentEndsWithStatusZeroAndLosesNoCoupon)
{
    enum class TMomento { Antes, Durante, Depois };
    for (TMomento momento : {TMomento::Antes, TMomento::Durante, TMomento::Depois}) {
        const char* caso = momento == TMomento::Antes ? "before" : momento == TMomento::Durante ? "during" : "after";
        SCOPED_TRACE(caso);
        const QString janela = Inicia();
        ASSERT_FALSE(janela.isEmpty());
        switch (momento) {
        case TMomento::Antes:
            EXPECT_EQ(Pendentes(), Arquivos);
            break;
        case TMomento::Durante:
            DuranteAImportacao();
            break;
        case TMomento::Depois:
            ASSERT_TRUE(Ate([this] { return Pendentes() == 0; }, 120000));
            break;
        }
        X({"fechar", janela});
        TerminouBem(caso);
        if (momento == TMomento::Durante) {
            EXPECT_GT(Pendentes(), 0) << "the close waited for the file in progress, not for the whole backlog";
        }
    }
    CadaCupomUmaVez("after the three runs");
}

TEST_F(Desktop, SigtermDuringTheImportEndsLikeAClose)
{
    Inicia();
    DuranteAImportacao();
    FPrograma->terminate();
    TerminouBem("SIGTERM");
    EXPECT_GT(Pendentes(), 0);
    CadaCupomUmaVez("SIGTERM");
}

// "Desativar" is the toolbar's first button. Monitoring goes off at once and the import stops
// after the file in progress; the rest waits for the next activation.
TEST_F(Desktop, DesativarDuringTheImportStopsAfterTheFileInProgress)
{
    const QString janela = Inicia();
    DuranteAImportacao();
    X({"clicar", janela, "25", "12"});
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(Ate([&] { return Titulo(janela) == QStringLiteral("Tesk - Vado (Não Monitorando)"); }, 5000))
        << Titulo(janela).toStdString();
    std::printf("[ figures ] Desativar: caption changed within %lld ms of the click\n", t.elapsed());
    int antes = -1;
    ASSERT_TRUE(Ate(
        [&] {
            const int agora = Pendentes();
            const bool parado = agora == antes;
            antes = agora;
            QThread::msleep(1500);
            return parado && Pendentes() == agora;
        },
        60000));
    EXPECT_GT(Pendentes(), 0) << "the import went on through the whole backlog";
    X({"fechar", janela});
    TerminouBem("Desativar");
    CadaCupomUmaVez("Desativar");
}

// Another program holds the sales database: every statement of the cycle waits on the lock and
// retries. The window still paints itself at once, and a close ends the program in seconds.
TEST_F(Desktop, TheWindowRepaintsWhileAStatementWaitsOnAnotherProgramsLock)
{
    if (TUnidadeTeste::EmPostgres())
        GTEST_SKIP() << "a lock on the embedded files";
    const QString janela = Inicia();
    ASSERT_FALSE(janela.isEmpty());
    // Taken as soon as the program lets go of the file (a first tick may be in the middle of a
    // batch on a busy machine); from then on nothing more can be imported.
    QProcess trava;
    trava.start(QStringLiteral(TV_TRAVA), {Dados + QStringLiteral("/Sistemas/VENDAS/VENDAS.db")});
    ASSERT_TRUE(trava.waitForReadyRead(40000));
    ASSERT_EQ(trava.readLine().trimmed(), QByteArray("travado"));
    const int pendentes = Pendentes();
    QThread::msleep(2500);
    long pior = 0;
    for (int i = 0; i < 6; ++i) {
        const TExecucao r = X({"pintura", janela, "3000"});
        EXPECT_EQ(r.codigo, 0) << "no repaint within 3 s";
        pior = std::max(pior, r.saida.trimmed().toLong());
        QThread::msleep(400);
    }
    std::printf("[ figures ] lock wait: slowest of 6 repaints %ld ms\n", pior);
    EXPECT_LT(pior, 500);
    EXPECT_EQ(Pendentes(), pendentes) << "nothing can be imported while the lock is held";

    X({"fechar", janela});
    TerminouBem("lock");
    trava.closeWriteChannel();
    ASSERT_TRUE(trava.waitForFinished(10000));
    CadaCupomUmaVez("lock");
}

// A minute between ticks, nothing waiting at the start: a finished coupon file renamed into
// ONLINE/ is imported at once, through the watch on the folder, not a minute later.
class DesktopChegada : public Desktop
{
protected:
    int Backlog() const override { return 0; }
    int Intervalo() const override { return 60000; }
};

TEST_F(DesktopChegada, AFileRenamedIntoOnlineIsImportedWithinASecond)
{
    const QString janela = Inicia();
    ASSERT_FALSE(janela.isEmpty());
    ASSERT_TRUE(Ate([&] { return Titulo(janela) == QStringLiteral("Tesk - Vado (Monitorando)"); }, 30000))
        << Titulo(janela).toStdString();
    // Written elsewhere on the same file system, as Ruxo finishes a file before it lets go of it.
    const QString preparo = FPasta.path() + QStringLiteral("/preparo/");
    ASSERT_TRUE(QDir().mkpath(preparo + QStringLiteral("ONLINE")));
    QDir pronto(preparo + QStringLiteral("ONLINE"));
    QDir online(Mon + QStringLiteral("ONLINE"));
    const QString vendas = Dados + QStringLiteral("/Sistemas/VENDAS/VENDAS.db");
    constexpr int Quedas = 3;
    constexpr int Cupons = 2;
    for (int i = 0; i < Quedas; ++i) {
        SCOPED_TRACE(i + 1);
        const TExecucao r =
            Roda(Programa("ruxo-sim"), {"--dir", preparo, "cupons", "--quantidade", QString::number(Cupons)});
        ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
        QString cupom;
        for (const QString& n : pronto.entryList(QDir::Files)) {
            if (QDir::match(QStringLiteral("*.S*"), n))
                cupom = n;
            else
                ASSERT_TRUE(QFile::rename(pronto.filePath(n), online.filePath(n)));
        }
        ASSERT_FALSE(cupom.isEmpty());
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(QFile::rename(pronto.filePath(cupom), online.filePath(cupom)));
        const auto notas = [&] {
            return ValorSQLite(vendas, "select count(*) from \"NOTAC\" where \"Codigo da Empresa\" = '0001'").toInt();
        };
        const bool importado = Ate([&] { return notas() == Cupons * (i + 1) && Pendentes() == 0; }, 5000);
        const qint64 ms = t.elapsed();
        ASSERT_TRUE(importado) << "not imported 5 s after its arrival, with the next tick a minute away";
        std::printf("[ figures ] arrival %d: imported %lld ms after the rename\n", i + 1, ms);
        EXPECT_LT(ms, 1000);
    }
    X({"fechar", janela});
    TerminouBem("arrival");
}

}  // namespace

// teskvado-cli as a shop runs it: under a service manager that listens on a notification socket,
// picking coupon files up as they arrive, and asked for its status by a technician. The drive is
// made by "erp demo" on the embedded files; coupon files come from ruxo-sim.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "ProcessosTeste.h"

#include <gtest/gtest.h>

namespace {

using ProcessosTeste::Programa;
using TExecucao = ProcessosTeste::TSaida;

// Runs a program to the end with a limit of 120000 ms per run.
TExecucao Roda(const char* programa, const QStringList& args) { return ProcessosTeste::Executa(programa, args, 120000); }

// Polls condicao every 5 ms and returns true as soon as it holds. The condition is tested before
// the clock, so a condition that is already true wins even when ms is 0; false comes only after
// more than ms milliseconds.
bool Espera(const std::function<bool()>& condicao, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The service manager's end of the notification protocol: a datagram socket the program is told
// about through NOTIFY_SOCKET, every message kept in arrival order.
class TSocketNotificacao
{
public:
    // Opens a non-blocking datagram socket and binds it at caminho. The zeroed sockaddr_un leaves
    // a terminating NUL after the copied name as long as the name is shorter than sun_path.
    explicit TSocketNotificacao(const QString& caminho) : FCaminho(caminho)
    {
        FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        const QByteArray c = QFile::encodeName(caminho);
        std::memcpy(a.sun_path, c.constData(), size_t(c.size()));
        // A failed bind is recorded but not fatal, so the test goes on and the program's messages
        // simply never arrive.
        EXPECT_EQ(::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
    }
    ~TSocketNotificacao() { ::close(FSocket); }

    // Reads every queued datagram until recv returns -1 (on this non-blocking socket an empty
    // queue also gives -1) and appends each one as a string. The list keeps everything received so
    // far and is never cleared, so each call returns the full history.
    const QStringList& Mensagens()
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(FSocket, buf, sizeof buf, 0);
            if (n < 0)
                break;
            // One datagram can hold several lines; it is kept whole here, and Conta splits it.
            FMensagens << QString::fromUtf8(buf, n);
        }
        return FMensagens;
    }
    // Counts messages, not lines, that contain linha as a whole line: "WATCHDOG=1\nSTATUS=x"
    // counts once, and "WATCHDOG=10" does not count. It drains the socket first, so the count
    // covers everything received up to now.
    int Conta(const QString& linha)
    {
        int n = 0;
        for (const QString& m : Mensagens())
            n += m.split(u'\n').contains(linha) ? 1 : 0;
        return n;
    }

private:
    QString FCaminho;
    int FSocket = -1;
    QStringList FMensagens;
};

class Loja : public ::testing::Test
{
public:  // the cases' own preparations reach the fixture too
    // SetUp prepares under the temporary root; the attention test calls Prepara again under a
    // subfolder for each case, so every case starts on a fresh drive.
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        Prepara(FPasta.path());
    }

    // A drive, the exchange folders and the INI under `raiz`.
    void Prepara(const QString& raiz)
    {
        // All three paths are set again on each call, so a case that changed Dados, such as the
        // missing drive, is undone by the next Prepara.
        Dados = raiz + QStringLiteral("/drive");
        Mon = raiz + QStringLiteral("/ruxo/");
        Ini = raiz + QStringLiteral("/teskvado.ini");
        QDir().mkpath(Dados);
        for (const char* p : {"ONLINE", "REMESSA", "RETORNO"})
            QDir().mkpath(Mon + QString::fromLatin1(p));
        const TExecucao demo = Roda("teskvado-cli", {"--dados", Dados, "erp", "demo"});
        ASSERT_EQ(demo.status, 0) << demo.erros.toStdString();
        // A 200 ms interval by default; the tests of the running service raise it to 60000 so that
        // no timer tick falls inside the test.
        EscreveIni(200);
    }

    // Rewrites the whole INI with CRLF line ends as UTF-8; ecf lets a case name a printer that is
    // not registered, such as "77".
    void EscreveIni(int intervalo, const char* ecf = "01")
    {
        QFile f(Ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[PARAMETROS]\r\nMONITORAR=%1\r\nINTERVALO=%2\r\nAUTOMATICO=-1\r\n"
                               "EMPRESA=0001\r\nUSUARIO=0001\r\nECF=%3\r\n")
                    .arg(Mon)
                    .arg(intervalo)
                    .arg(QString::fromLatin1(ecf))
                    .toUtf8());
    }

    // One coupon file of the demo's products (and its companions) written into `dir`/ONLINE.
    void Cupons(const QString& dir, int quantidade = 1)
    {
        // ruxo-sim writes under dir, which may lie outside Mon so the files can be moved in later,
        // and such a dir has no ONLINE folder until this call makes it.
        QDir().mkpath(dir + QStringLiteral("ONLINE"));
        const TExecucao r = Roda("ruxo-sim", {"--dir", dir, "cupons", "--quantidade", QString::number(quantidade),
                                              "--itens", "3"});
        ASSERT_EQ(r.status, 0) << r.erros.toStdString();
    }
    // Matches only "*.S*" coupon files, not the .A and .L companions, so each coupon file counts
    // once.
    QStringList Online() const { return QDir(Mon + QStringLiteral("ONLINE")).entryList({"*.S*"}, QDir::Files); }
    QStringList Remessas() const
    {
        // One RM*.R answer per imported file, as the first test expects (three files give three
        // answers).
        return QDir(Mon + QStringLiteral("REMESSA")).entryList({QStringLiteral("RM*.R")}, QDir::Files);
    }

    // `monitorar` as the service runs it, with the given extra environment.
    void Inicia(QProcess& p, const QStringList& ambiente)
    {
        // Starts from the test's own environment. Each "NAME=value" entry is split at its first
        // '=', so "NOTIFY_SOCKET=/tmp/x" sets NOTIFY_SOCKET to "/tmp/x", and a value may itself
        // contain '='.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& v : ambiente)
            env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
        p.setProcessEnvironment(env);
        // The program's stderr goes straight to the test's stderr; stdout stays in the QProcess
        // and is never read.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(Programa("teskvado-cli"), {"--dados", Dados, "--ini", Ini, "monitorar"});
        ASSERT_TRUE(p.waitForStarted());
    }
    // terminate() sends SIGTERM on Unix. NormalExit with code 0 within 30 s shows that the program
    // handled the signal and ended by itself, since being killed by the signal would count as a
    // crash.
    static void Para(QProcess& p)
    {
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }

    // An empty dados means the fixture's drive, and extra options are added after "status".
    TExecucao Status(const QStringList& extra = {}, const QString& dados = QString())
    {
        return Roda("teskvado-cli", QStringList{"--dados", dados.isEmpty() ? Dados : dados, "--ini", Ini, "status"} + extra);
    }
    // A parse failure is recorded, and the empty object that comes back makes the following member
    // checks fail without stopping the test.
    static QJsonObject Json(const TExecucao& r)
    {
        QJsonParseError erro;
        const QJsonDocument d = QJsonDocument::fromJson(r.saida.toUtf8(), &erro);
        EXPECT_EQ(erro.error, QJsonParseError::NoError) << r.saida.toStdString();
        return d.object();
    }

    QTemporaryDir FPasta;
    QString Dados, Mon, Ini;
};

// --- The service manager ---------------------------------------------------------------------

TEST_F(Loja, TellsTheServiceManagerItIsReadyThenPetsTheWatchdogBetweenTheFilesOfABatchAndSaysWhenStopping)
{
    // Three files already waiting go in one batch of the first cycle.
    for (int i = 0; i < 3; ++i)
        Cupons(Mon);
    // Three calls to Cupons give three coupon files waiting before the program starts.
    ASSERT_EQ(Online().size(), 3);
    // With a one-minute interval the start-up cycle is the only one inside this test.
    EscreveIni(60000);
    TSocketNotificacao sm(FPasta.path() + QStringLiteral("/notify"));
    QProcess p;
    Inicia(p, {QStringLiteral("NOTIFY_SOCKET=") + FPasta.path() + QStringLiteral("/notify")});

    // Waits until all three files are taken and at least one watchdog message has arrived; on
    // failure it prints every message received.
    ASSERT_TRUE(Espera([&] { return Online().isEmpty() && sm.Conta("WATCHDOG=1") > 0; }, 60000))
        << sm.Mensagens().join(" | ").toStdString();
    // Gives the messages sent at the end of the batch time to arrive before they are counted.
    QThread::msleep(300);
    const QStringList ms = sm.Mensagens();
    ASSERT_FALSE(ms.isEmpty());
    EXPECT_TRUE(ms.first().split(u'\n').contains("READY=1")) << "ready comes first: " << ms.join(" | ").toStdString();
    // No timer tick in a minute and no watchdog period: each pet is a file of the batch or the
    // cycle's end, and only one cycle ran.
    EXPECT_GE(sm.Conta("WATCHDOG=1"), 4) << ms.join(" | ").toStdString();
    EXPECT_EQ(Remessas().size(), 3);  // one answer per file

    Para(p);
    // After SIGTERM there is exactly one STOPPING=1, and READY=1 was still sent only once.
    EXPECT_EQ(sm.Conta("STOPPING=1"), 1);
    EXPECT_EQ(sm.Conta("READY=1"), 1);
}

TEST_F(Loja, AWatchdogPeriodShorterThanTheIntervalIsMetWhileTheProgramWaits)
{
    // WATCHDOG_USEC=400000 is 400 ms, far shorter than the 60000 ms interval, so the pets must
    // come while the program waits between cycles.
    EscreveIni(60000);
    TSocketNotificacao sm(FPasta.path() + QStringLiteral("/notify"));
    QProcess p;
    Inicia(p, {QStringLiteral("NOTIFY_SOCKET=") + FPasta.path() + QStringLiteral("/notify"),
               QStringLiteral("WATCHDOG_USEC=400000")});
    // Counting starts only after the first pet, so start-up time is left out.
    ASSERT_TRUE(Espera([&] { return sm.Conta("WATCHDOG=1") > 0; }, 60000));
    const int antes = sm.Conta("WATCHDOG=1");
    QThread::msleep(1500);
    // Every half period: about seven in 1.5 s; a loaded machine may lose a few.
    EXPECT_GE(sm.Conta("WATCHDOG=1") - antes, 4);
    Para(p);
}

// --- Pick-up on arrival ----------------------------------------------------------------------

TEST_F(Loja, AFileRenamedIntoOnlineIsImportedWithinASecondWhenTheIntervalIsAMinute)
{
    EscreveIni(60000);
    TSocketNotificacao sm(FPasta.path() + QStringLiteral("/notify"));
    QProcess p;
    Inicia(p, {QStringLiteral("NOTIFY_SOCKET=") + FPasta.path() + QStringLiteral("/notify")});
    // The first cycle is over (and the watch in place) once it has said so.
    ASSERT_TRUE(Espera([&] { return sm.Conta("WATCHDOG=1") > 0; }, 60000));

    // Written beside ONLINE on the same file system, then renamed in as a finished file.
    const QString fora = FPasta.path() + QStringLiteral("/preparo/");
    Cupons(fora);
    const QStringList nomes = QDir(fora + QStringLiteral("ONLINE")).entryList(QDir::Files);
    ASSERT_EQ(nomes.size(), 3);
    QString cupom;
    // The companions are moved in first and untimed; only the coupon file's arrival starts the
    // clock.
    for (const QString& n : nomes) {
        if (QDir::match(QStringLiteral("*.S*"), n))
            cupom = n;
        else
            ASSERT_TRUE(QFile::rename(fora + QStringLiteral("ONLINE/") + n, Mon + QStringLiteral("ONLINE/") + n));
    }
    QElapsedTimer t;
    t.start();
    // A rename within one file system replaces the name in a single step, so the program never
    // sees a half-written coupon file.
    ASSERT_TRUE(QFile::rename(fora + QStringLiteral("ONLINE/") + cupom, Mon + QStringLiteral("ONLINE/") + cupom));
    ASSERT_TRUE(Espera([&] { return !Remessas().isEmpty(); }, 5000)) << "never imported";
    // Under 1000 ms although the interval is 60000, so the pick-up cannot have come from a timer
    // tick.
    EXPECT_LT(t.elapsed(), 1000);
    // Online counts only the coupon file, which must also leave ONLINE within a further second.
    EXPECT_TRUE(Espera([&] { return Online().isEmpty(); }, 1000));
    Para(p);
}

// --- Status ----------------------------------------------------------------------------------

TEST_F(Loja, StatusOfAHealthyShopSaysSoInTextAndJsonWithTheLastImportAndDayClosing)
{
    Cupons(Mon);
    // value(0) gives an empty string when no coupon file exists, and the text check against
    // "arquivo " would then fail.
    const QString arquivo = Online().value(0);
    // One cycle imports the file, so status has a last import to report.
    const TExecucao importa = Roda("teskvado-cli", {"--dados", Dados, "--ini", Ini, "monitorar", "--uma-vez"});
    ASSERT_EQ(importa.status, 0) << importa.saida.toStdString();

    const TExecucao texto = Status();
    EXPECT_EQ(texto.status, 0) << texto.saida.toStdString() << texto.erros.toStdString();
    // "intervalo 200 ms" comes from Prepara's default INI, and the day-closing of ECF 01 dated
    // today comes from the demo data.
    for (const QString& linha : {QStringLiteral("Monitoramento:"), QStringLiteral("configurado (intervalo 200 ms)"),
                                 QStringLiteral("respondendo (consulta em"), QStringLiteral("arquivo ") + arquivo,
                                 QStringLiteral("ECF 01 em ") + QDate::currentDate().toString("dd/MM/yyyy")})
        EXPECT_TRUE(texto.saida.contains(linha)) << linha.toStdString() << " in\n" << texto.saida.toStdString();
    // MultilineOption lets ^ and $ match at each line, so some line must read exactly "Situação:",
    // then spaces, then "ok".
    EXPECT_TRUE(texto.saida.contains(QRegularExpression(QStringLiteral("^Situação: +ok$"),
                                                        QRegularExpression::MultilineOption)))
        << texto.saida.toStdString();
    EXPECT_FALSE(texto.saida.contains(QStringLiteral("não configurado")));

    const TExecucao json = Status({"--json"});
    EXPECT_EQ(json.status, 0);
    const QJsonObject o = Json(json);
    EXPECT_EQ(o["situacao"].toString(), "ok");
    EXPECT_TRUE(o["banco"]["responde"].toBool());
    // The defaults -1 make a missing member fail these checks instead of reading as 0; for example
    // toInt(-1) on an absent "total" gives -1, not 0.
    EXPECT_GE(o["banco"]["consulta_ms"].toDouble(-1), 0);
    EXPECT_TRUE(o["monitoramento"]["configurado"].toBool());
    EXPECT_EQ(o["ultima_importacao"]["arquivo"].toString(), arquivo);
    EXPECT_EQ(o["reducoes_z"][0]["ecf"].toString(), "01");
    EXPECT_EQ(o["rejeitados"]["total"].toInt(-1), 0);
    EXPECT_EQ(o["online"]["aguardando"].toInt(-1), 0);
}

TEST_F(Loja, StatusNeedsAttentionForRejectedFilesAMissingDatabaseOrDriveAStaleFileOrAnIncompleteSession)
{
    // Each case breaks one thing on a drive that otherwise works; valor is compared whole where it
    // is set, and otherwise a single flag of chave is checked below.
    const struct
    {
        const char* caso;
        std::function<void(Loja&)> prepara;
        const char* texto;     // a line the text form shows
        const char* chave;     // the JSON member that says the same
        QJsonValue valor;      // its whole value, or null where only its flag is checked
    } casos[] = {
        {"rejected files",
         [](Loja& l) {
             const QString r = l.Mon + QStringLiteral("ONLINE/REJEITADOS/");
             QDir().mkpath(r);
             // Opening each file for writing creates it empty; no .MOTIVO file is made, and the
             // expected report counts two files under "desconhecido".
             for (const char* n : {"00000007.S01", "00000007.A01", "00000007.L01", "00000009.S01.1"})
                 QFile(r + QString::fromLatin1(n)).open(QIODevice::WriteOnly);
         },
         "Arquivos rejeitados:            2 (desconhecido: 2)", "rejeitados", QJsonObject{{"total", 2}, {"por_motivo", QJsonObject{{"desconhecido", 2}}}}},
        {"database missing",
         [](Loja& l) { ASSERT_TRUE(QFile::remove(l.Dados + QStringLiteral("/Sistemas/CADASTRO/CADASTRO.db"))); },
         "sem resposta: ", "banco", QJsonValue()},
        {"drive missing", [](Loja& l) { l.Dados += QStringLiteral("/nao-existe"); },
         "/nao-existe (inexistente)", "unidade", QJsonValue()},
        {"file waiting for ten minutes",
         [](Loja& l) {
             QFile f(l.Mon + QStringLiteral("ONLINE/00000005.S01"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The modification time is set 600 s back, so the JSON age of the oldest waiting file
             // must be at least 600.
             ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime));
         },
         "Arquivos aguardando em ONLINE:  1 (o mais antigo há 60", "online", QJsonValue()},
        {"printer not chosen", [](Loja& l) { l.EscreveIni(200, "77"); }, "  - Falta o numero do ECF em Sys_.",
         "monitoramento", QJsonValue()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A fresh root named after the case, with spaces turned into dashes: "rejected files"
        // becomes <tmp>/rejected-files, and "erp demo" runs there again.
        Prepara(FPasta.path() + u'/' + QString::fromLatin1(c.caso).replace(u' ', u'-'));
        // The fault is applied after Prepara, so each case starts from a working drive with
        // exactly one thing broken.
        c.prepara(*this);

        const TExecucao texto = Status();
        // Any case needing attention exits with 1, both in text and in JSON.
        EXPECT_EQ(texto.status, 1) << texto.saida.toStdString() << texto.erros.toStdString();
        EXPECT_TRUE(texto.saida.contains(QStringLiteral("requer atenção"))) << texto.saida.toStdString();
        EXPECT_TRUE(texto.saida.contains(QString::fromUtf8(c.texto))) << c.texto << " in\n" << texto.saida.toStdString();

        const TExecucao json = Status({"--json"});
        EXPECT_EQ(json.status, 1);
        const QJsonObject o = Json(json);
        EXPECT_EQ(o["situacao"].toString(), "atencao");
        EXPECT_FALSE(o["atencao"].toArray().isEmpty());
        // A non-null valor must equal the whole member. Otherwise chave picks the single flag
        // checked, and the last branch covers "monitoramento".
        if (!c.valor.isNull())
            EXPECT_EQ(o[c.chave], c.valor) << QJsonDocument(o).toJson().toStdString();
        else if (std::strcmp(c.chave, "banco") == 0)
            EXPECT_FALSE(o["banco"]["responde"].toBool());
        else if (std::strcmp(c.chave, "online") == 0)
            EXPECT_GE(o["online"]["mais_antigo_s"].toInteger(), 600);
        else if (std::strcmp(c.chave, "unidade") == 0)
            EXPECT_FALSE(o["unidade"]["existe"].toBool());
        else
            EXPECT_FALSE(o["monitoramento"]["configurado"].toBool());
    }
}

TEST_F(Loja, StatusDistinguishesEachFailureInJson)
{
    // Without CADASTRO.db the database does not answer and its error names CADASTRO, while the
    // drive itself still exists.
    QFile::remove(Dados + QStringLiteral("/Sistemas/CADASTRO/CADASTRO.db"));
    const QJsonObject semBanco = Json(Status({"--json"}));
    EXPECT_FALSE(semBanco["banco"]["responde"].toBool());
    EXPECT_TRUE(semBanco["banco"]["erro"].toString().contains("CADASTRO")) << semBanco["banco"]["erro"].toString().toStdString();
    EXPECT_TRUE(semBanco["unidade"]["existe"].toBool());

    // A drive that is not there leaves "pasta_monitorada" still existing, so each failure shows up
    // in its own member.
    const QJsonObject semUnidade = Json(Status({"--json"}, Dados + QStringLiteral("/nao-existe")));
    EXPECT_FALSE(semUnidade["unidade"]["existe"].toBool());
    EXPECT_TRUE(semUnidade["pasta_monitorada"]["existe"].toBool());
}

TEST_F(Loja, StatusRefusesAnUnknownOption)
{
    // An unknown option exits with 2 and its name appears on stderr.
    const TExecucao r = Status({"--xml"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.erros.contains("--xml"));
}

}  // namespace

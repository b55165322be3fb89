// The service manager's notification datagram: where it goes, and when it must not go at all.
#include "support/uNotificaSistema.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// A receiving socket at a file path, or in the abstract namespace for a name starting with '@'.
class TReceptor
{
public:
    explicit TReceptor(const QByteArray& nome)
    {
        FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, nome.constData(), size_t(nome.size()));
        if (a.sun_path[0] == '@')
            a.sun_path[0] = '\0';
        const socklen_t n = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(nome.size()));
        EXPECT_EQ(::bind(FSocket, reinterpret_cast<sockaddr*>(&a), n), 0) << std::strerror(errno);
    }
    ~TReceptor() { ::close(FSocket); }
    QByteArray Recebe()
    {
        char buf[512];
        const ssize_t n = ::recv(FSocket, buf, sizeof buf, 0);
        return n < 0 ? QByteArray() : QByteArray(buf, int(n));
    }

private:
    int FSocket = -1;
};

struct TAmbiente
{
    const char* Nome;
    QByteArray Antes;
    bool Havia;
    TAmbiente(const char* nome, const QByteArray& valor) : Nome(nome), Antes(qgetenv(nome)), Havia(qEnvironmentVariableIsSet(nome))
    {
        if (valor.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, valor);
    }
    ~TAmbiente()
    {
        if (Havia)
            qputenv(Nome, Antes);
        else
            qunsetenv(Nome);
    }
};

TEST(NotificaSistema, ReachesAPathSocketAndAnAbstractOne)
{
    QTemporaryDir pasta;
    const QByteArray nomes[] = {QFile::encodeName(pasta.path() + QStringLiteral("/notify")),
                                QByteArray("@tv-notifica-") + QByteArray::number(qint64(::getpid()))};
    for (const QByteArray& nome : nomes) {
        SCOPED_TRACE(nome.constData());
        TReceptor r(nome);
        TAmbiente socket("NOTIFY_SOCKET", nome);
        EXPECT_TRUE(NotificaSistema::Ativo());
        NotificaSistema::Pronto();
        EXPECT_TRUE(r.Recebe().split('\n').contains("READY=1"));
        NotificaSistema::Vivo();
        EXPECT_EQ(r.Recebe(), "WATCHDOG=1");
        NotificaSistema::Parando();
        EXPECT_EQ(r.Recebe(), "STOPPING=1");
    }
}

TEST(NotificaSistema, NothingIsSentWithoutAUsableSocket)
{
    const QByteArray casos[] = {QByteArray(), "", "relative/path", "@", QByteArray(200, 'x').prepend('/')};
    for (const QByteArray& c : casos) {
        TAmbiente socket("NOTIFY_SOCKET", c);
        EXPECT_FALSE(NotificaSistema::Envia("READY=1")) << c.constData();
    }
}

TEST(NotificaSistema, TheWatchdogPeriodIsOnlyThisProcesssOwn)
{
    const struct
    {
        QByteArray Usec, Pid;
        int Esperado;
    } casos[] = {
        {QByteArray(), QByteArray(), 0},
        {"180000000", QByteArray(), 180000},
        {"180000000", QByteArray::number(qint64(::getpid())), 180000},
        {"180000000", QByteArray::number(qint64(::getpid()) + 1), 0},  // meant for the parent
        {"0", QByteArray(), 0},
        {"abc", QByteArray(), 0},
    };
    for (const auto& c : casos) {
        TAmbiente usec("WATCHDOG_USEC", c.Usec);
        TAmbiente pid("WATCHDOG_PID", c.Pid);
        EXPECT_EQ(NotificaSistema::IntervaloVigiaMs(), c.Esperado) << c.Usec.constData() << " pid " << c.Pid.constData();
    }
}

}  // namespace

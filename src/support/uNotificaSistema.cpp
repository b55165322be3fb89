#include "support/uNotificaSistema.h"

#include <QtGlobal>

#include <cstddef>
#include <limits>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace NotificaSistema {

bool Envia(const QByteArray& mensagem)
{
#ifdef Q_OS_WIN
    Q_UNUSED(mensagem);
    return false;
#else
    const QByteArray caminho = qgetenv("NOTIFY_SOCKET");
    sockaddr_un endereco = {};
    endereco.sun_family = AF_UNIX;
    // "@name" is a socket in the abstract namespace, whose name starts with a NUL byte.
    if (caminho.size() < 2 || (caminho[0] != '/' && caminho[0] != '@') ||
        size_t(caminho.size()) >= sizeof(endereco.sun_path))
        return false;
    std::memcpy(endereco.sun_path, caminho.constData(), size_t(caminho.size()));
    if (endereco.sun_path[0] == '@')
        endereco.sun_path[0] = '\0';
    const socklen_t tamanho = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(caminho.size()));

    const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    ssize_t enviado;
    do {
        enviado = ::sendto(s, mensagem.constData(), size_t(mensagem.size()), MSG_NOSIGNAL,
                           reinterpret_cast<const sockaddr*>(&endereco), tamanho);
    } while (enviado < 0 && errno == EINTR);
    ::close(s);
    return enviado == mensagem.size();
#endif
}

bool Ativo()
{
    return !qEnvironmentVariableIsEmpty("NOTIFY_SOCKET");
}

void Pronto()
{
    Envia(QByteArrayLiteral("READY=1\nSTATUS=Monitorando"));
}

void Vivo()
{
    Envia(QByteArrayLiteral("WATCHDOG=1"));
}

void Parando()
{
    Envia(QByteArrayLiteral("STOPPING=1"));
}

int IntervaloVigiaMs()
{
    bool ok = false;
    const qint64 us = qEnvironmentVariable("WATCHDOG_USEC").toLongLong(&ok);
    if (!ok || us <= 0)
        return 0;
    // WATCHDOG_PID, when given, names the process the watchdog is meant for; a child started
    // with the environment it inherited must not take it as its own.
    const QByteArray pid = qgetenv("WATCHDOG_PID");
    if (!pid.isEmpty()) {
#ifdef Q_OS_WIN
        return 0;
#else
        if (pid.toLongLong() != qint64(::getpid()))
            return 0;
#endif
    }
    return int(qMin<qint64>(us / 1000, std::numeric_limits<int>::max()));
}

}  // namespace NotificaSistema

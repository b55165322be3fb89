/*
 * Waits on one socket with poll (WSAPoll on Windows); a negative socket, readiness or a poll error
 * all return true.
 */
#include "support/uEsperaSocket.h"

#if defined(Q_OS_WIN)
#include <winsock2.h>
#else
#include <poll.h>
#endif

bool EsperaSocket(qintptr socket, int ms)
{
    if (socket < 0)
        return true;
#if defined(Q_OS_WIN)
    WSAPOLLFD p{};
    p.fd = SOCKET(socket);
    p.events = POLLRDNORM;
    return WSAPoll(&p, 1, ms) != 0;
#else
    pollfd p{};
    p.fd = int(socket);
    p.events = POLLIN;
    return ::poll(&p, 1, ms) != 0;
#endif
}

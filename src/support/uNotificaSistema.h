#pragma once

#include <QByteArray>
#include <QString>

// Tells the service manager how the program is doing, in systemd's notification protocol: one
// datagram of "KEY=value" lines to the socket named by $NOTIFY_SOCKET. The protocol is a single
// sendto(), so it is written here rather than linking libsystemd into every program.
//
// Started without $NOTIFY_SOCKET (a terminal, a cron job, Windows) every call does nothing.
// Nothing here throws or writes to the log: a service manager that stopped listening must not
// stop the import.
namespace NotificaSistema {

// Whether a service manager listens.
bool Ativo();
// Start-up is over: the unit counts as started (Type=notify).
void Pronto();
// The program is alive and working: resets the watchdog's count-down (WatchdogSec).
void Vivo();
// The stop asked for is under way (the file in progress finishes first).
void Parando();
// The period within which Vivo must come, as the manager set it for this process; 0 when no
// watchdog is armed for it.
int IntervaloVigiaMs();

// One datagram as it is; false when there is no socket or the manager did not take it.
bool Envia(const QByteArray& mensagem);

}  // namespace NotificaSistema

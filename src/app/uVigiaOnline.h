#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

#include <functional>

// Ruxo's coupon file should reach the import when it lands in ONLINE/, not at the next tick of a
// timer that, on a server, may be ten seconds away. The folder is watched through the system's
// own notification (inotify here, the system's change notification on Windows), and an arrival
// asks the monitoring cycle to run at once. The timer stays: a network share does not always
// notify, and a watch the system refuses (too many watches, a file system without notifications)
// leaves one attention line in the log and the timer alone, as before.
//
// The watch only says "look now"; which files are finished and which are imported is still the
// cycle's to decide, with all its guards.
class TVigiaOnline
{
public:
    // Several changes that come together (a file and its two companions) make one call.
    static constexpr int AgrupaMs = 10;

    explicit TVigiaOnline(std::function<void()> chegou);

    // Watches `diretorio` + "ONLINE/" (the monitored directory as configured). Call it after every
    // cycle: a folder that Ruxo has not made yet, or that was removed and made again, is picked
    // up when it is there. A refusal is written to the log once and not tried again.
    void Acompanhar(const QString& diretorio);
    bool Ativa() const;
    bool Recusada() const { return FRecusada; }
    // The folder the cycle looks at for a monitored directory.
    static QString PastaOnline(const QString& diretorio);

private:
    std::function<void()> FChegou;
    QFileSystemWatcher FObservador;
    QTimer FAgrupa;
    QString FPasta;
    bool FRecusada = false;
};

/*
 * Watches the monitored directory's ONLINE folder and turns its change notifications into one
 * callback per burst: a change starts a short single-shot timer, and its timeout calls the stored
 * callback. Acompanhar is called repeatedly; it moves the watch when the configured directory
 * changes, adds it once the folder exists, and stops trying for good after the system refuses one
 * path.
 */
#include "app/uVigiaOnline.h"

#include "support/uLog.h"

#include <QDir>
#include <QFileInfo>

TVigiaOnline::TVigiaOnline(std::function<void()> chegou) : FChegou(std::move(chegou))
{
    FAgrupa.setSingleShot(true);
    FAgrupa.setInterval(AgrupaMs);
    QObject::connect(&FAgrupa, &QTimer::timeout, [this] { FChegou(); });
    // Not restarted by later changes: a folder that never stops changing must still be looked at.
    QObject::connect(&FObservador, &QFileSystemWatcher::directoryChanged, [this] {
        if (!FAgrupa.isActive())
            FAgrupa.start();
    });
}

QString TVigiaOnline::PastaOnline(const QString& diretorio)
{
    if (diretorio.isEmpty())
        return {};
    QString dir = diretorio;
    // Either separator is accepted as already present, so "/dados" and "/dados/" both give
    // "/dados/ONLINE" with a single separator.
    if (!dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    return dir + QStringLiteral("ONLINE");
}

bool TVigiaOnline::Ativa() const
{
    // FPasta alone is not enough: a path the watcher no longer lists counts as not watched, so the
    // next Acompanhar adds it again.
    return !FPasta.isEmpty() && FObservador.directories().contains(FPasta);
}

void TVigiaOnline::Acompanhar(const QString& diretorio)
{
    if (FRecusada)
        return;
    const QString pasta = PastaOnline(diretorio);
    // A different directory drops the old watch before anything else; the same directory keeps its
    // watch untouched.
    if (pasta != FPasta && !FPasta.isEmpty()) {
        FObservador.removePath(FPasta);
        FPasta.clear();
    }
    // A folder that does not exist yet is simply skipped without failing, so a later call can
    // still add it.
    if (pasta.isEmpty() || Ativa() || !QFileInfo(pasta).isDir())
        return;
    if (FObservador.addPath(pasta)) {
        FPasta = pasta;
        return;
    }
    // Once set, every later Acompanhar returns at its first line, so the attention line is written
    // only once.
    FRecusada = true;
    if (Log_)
        Log_->TextoAtencao(QStringLiteral("O sistema não avisa as chegadas em %1; os arquivos são procurados a cada "
                                          "intervalo")
                               .arg(QDir::toNativeSeparators(pasta)));
}

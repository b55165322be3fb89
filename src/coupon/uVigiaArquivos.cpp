/*
 * Picks out the coupon files of a folder that have stopped changing, by comparing each file's size
 * and modification time with what an earlier look saw. Prontos keeps FVistos between calls: a name
 * seen on the previous call is ready when unchanged, and a name new to this call is looked at a
 * second time after the FEspera pause. At the end FVistos is replaced by this call's looks, so the
 * same object has to be kept from one tick to the next.
 */
#include "coupon/uVigiaArquivos.h"

#include <QFileInfo>
#include <QSet>
#include <QThread>

TVigiaArquivos::TVigiaArquivos(int esperaMs)
    : FEspera([esperaMs] { QThread::msleep(unsigned(esperaMs)); })
{
}

// A file that does not exist gives the default TVisto with size -1, which Prontos never counts as
// ready even when two looks agree.
TVigiaArquivos::TVisto TVigiaArquivos::Olha(const QString& caminho)
{
    QFileInfo info(caminho);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified()};
}

QStringList TVigiaArquivos::Prontos(const QString& pasta, const QStringList& nomes)
{
    QSet<QString> prontos;
    QStringList novos;
    QHash<QString, TVisto> agora;
    for (const QString& nome : nomes) {
        const TVisto v = Olha(pasta + nome);
        agora.insert(nome, v);
        const auto antes = FVistos.constFind(nome);
        if (antes == FVistos.constEnd())
            novos << nome;
        else if (antes.value() == v && v.Tamanho >= 0)
            prontos.insert(nome);
        // Otherwise it changed since the previous tick: still being written.
    }
    if (!novos.isEmpty()) {
        FEspera();
        for (const QString& nome : novos) {
            const TVisto v = Olha(pasta + nome);
            if (v == agora.value(nome) && v.Tamanho >= 0)
                prontos.insert(nome);
            agora.insert(nome, v);
        }
    }
    // Names that went (imported, or taken by another workstation) are forgotten.
    FVistos = std::move(agora);

    // The answer follows the order of `nomes`, not the order in which the names became ready.
    QStringList r;
    for (const QString& nome : nomes)
        if (prontos.contains(nome))
            r << nome;
    return r;
}

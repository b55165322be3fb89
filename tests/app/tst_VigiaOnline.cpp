// The watch on ONLINE/: one call for a burst of changes, and a folder that appears or comes back
// is watched again at the next cycle.
#include "app/uVigiaOnline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "EventosTeste.h"

#include <gtest/gtest.h>

namespace {

using namespace EventosTeste;

TEST(VigiaOnline, ABurstOfArrivalsIsOneCallAndAFolderThatComesBackIsWatchedAgain)
{
    QTemporaryDir pasta;
    const QString dir = pasta.path();  // as typed, without the final separator
    int chamadas = 0;
    TVigiaOnline vigia([&] { ++chamadas; });

    vigia.Acompanhar(dir);
    EXPECT_FALSE(vigia.Ativa()) << "Ruxo has not made ONLINE yet";

    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/ONLINE")));
    vigia.Acompanhar(dir);
    ASSERT_TRUE(vigia.Ativa());
    EXPECT_EQ(TVigiaOnline::PastaOnline(dir), dir + QStringLiteral("/ONLINE"));

    for (const char* n : {"00000001.A01", "00000001.L01", "00000001.S01"})
        Cria(dir + QStringLiteral("/ONLINE/") + QString::fromLatin1(n));
    Roda(200);
    EXPECT_EQ(chamadas, 1);

    // Gone and made again: the old watch went with the folder.
    ASSERT_TRUE(QDir(dir + QStringLiteral("/ONLINE")).removeRecursively());
    Roda(100);
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/ONLINE")));
    vigia.Acompanhar(dir);
    ASSERT_TRUE(vigia.Ativa());
    chamadas = 0;
    Cria(dir + QStringLiteral("/ONLINE/00000002.S01"));
    Roda(200);
    EXPECT_EQ(chamadas, 1);
    EXPECT_FALSE(vigia.Recusada());
}

}  // namespace

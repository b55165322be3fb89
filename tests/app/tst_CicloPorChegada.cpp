// The window's pick-up on arrival under the guards of a tick: an arrival while monitoring is off
// starts nothing, one during work waits for the work to end and then runs, and a file still being
// written is looked at again shortly after instead of at the next tick.
#include "app/uCicloPorChegada.h"

#include "app/uLacoMonitorar.h"
#include "coupon/uVigiaArquivos.h"
#include "support/uGuardaEventos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "EventosTeste.h"

#include <gtest/gtest.h>

namespace {

using namespace EventosTeste;

class CicloPorChegada : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GuardaEventos().Reinicia();
        GuardaEventos().AoMudar = [this](bool ocupado) {
            if (!ocupado)
                Chegada->TrabalhoTerminou();
        };
        ASSERT_TRUE(QDir().mkpath(Online()));
        Chegada = std::make_unique<TCicloPorChegada>(
            TCicloPorChegada::TLigacoes{[this] { return Monitorando; }, [this] { return FPasta.path(); },
                                        [this] {
                                            const TGuardaEventos::TEmCurso ciclo(TGuardaEventos::TTrabalho::Ciclo);
                                            ++Ciclos;
                                            if (NoCiclo)
                                                NoCiclo();
                                        }},
            Vigia);
        Chegada->Acompanhar();
        ASSERT_TRUE(Chegada->Ativa());
    }
    void TearDown() override { GuardaEventos().Reinicia(); }

    QString Online() const { return FPasta.path() + QStringLiteral("/ONLINE/"); }

    QTemporaryDir FPasta;
    TVigiaArquivos Vigia;
    bool Monitorando = true;
    int Ciclos = 0;
    std::function<void()> NoCiclo;
    std::unique_ptr<TCicloPorChegada> Chegada;
};

TEST_F(CicloPorChegada, AnArrivalRunsOneCycleAtOnceOnlyWhileMonitoring)
{
    Monitorando = false;
    Cria(Online() + QStringLiteral("00000001.S01"));
    Roda(150);
    EXPECT_EQ(Ciclos, 0) << "monitoring is off";

    Monitorando = true;
    ASSERT_TRUE(QFile::remove(Online() + QStringLiteral("00000001.S01")));
    Roda(50);
    EXPECT_EQ(Ciclos, 0) << "a file leaving is no arrival";
    Cria(Online() + QStringLiteral("00000002.A01"));
    Roda(100);
    EXPECT_EQ(Ciclos, 0) << "a companion before its coupon file is no arrival";
    // The cycle takes the file, as an import does; the arrival's cycle pauses less than a tick's.
    int pausa = -1;
    NoCiclo = [&] {
        QElapsedTimer t;
        t.start();
        Vigia.Espera()();
        pausa = int(t.elapsed());
        QFile::remove(Online() + QStringLiteral("00000002.S01"));
    };
    QElapsedTimer relogio;
    relogio.start();
    Cria(Online() + QStringLiteral("00000002.S01"));
    Roda(150);
    EXPECT_EQ(Ciclos, 1);
    EXPECT_LT(pausa, TLacoMonitorar::PausaIntervaloMs);
    QElapsedTimer t;
    t.start();
    Vigia.Espera()();
    EXPECT_GE(t.elapsed(), TLacoMonitorar::PausaIntervaloMs - 5) << "the tick's pause is back after the arrival's cycle";
}

TEST_F(CicloPorChegada, AnArrivalDuringWorkRunsOnceTheWorkIsOver)
{
    {
        const TGuardaEventos::TEmCurso reducao(TGuardaEventos::TTrabalho::ReducaoZ);
        Cria(Online() + QStringLiteral("00000001.S01"));
        Roda(150);
        EXPECT_EQ(Ciclos, 0) << "an arrival inside other work started a cycle in it";
    }
    NoCiclo = [&] { QFile::remove(Online() + QStringLiteral("00000001.S01")); };
    Roda(100);
    EXPECT_EQ(Ciclos, 1);

    // Arrived while a cycle was importing, which had already listed the folder.
    NoCiclo = [&] {
        if (Ciclos == 1) {
            QFile::remove(Online() + QStringLiteral("00000002.S01"));
            Cria(Online() + QStringLiteral("00000003.S01"));
            Roda(50);  // an event place inside the cycle
        } else {
            QFile::remove(Online() + QStringLiteral("00000003.S01"));
        }
    };
    Ciclos = 0;
    Cria(Online() + QStringLiteral("00000002.S01"));
    Roda(300);
    EXPECT_EQ(Ciclos, 2) << "one for the arrival, one for the file that came during its cycle";
}

TEST_F(CicloPorChegada, AFileStillBeingWrittenIsLookedAtAgainABoundedNumberOfTimes)
{
    // Left in the folder by each cycle (still being written) until the third one takes it.
    NoCiclo = [&] {
        if (Ciclos == 3)
            QFile::remove(Online() + QStringLiteral("00000001.S01"));
    };
    Cria(Online() + QStringLiteral("00000001.S01"));
    Roda(4 * TLacoMonitorar::SeguimentoMs + 200);
    EXPECT_EQ(Ciclos, 3);

    // A file no cycle ever takes (the import left it behind) is not looked at forever.
    Ciclos = 0;
    NoCiclo = nullptr;
    Cria(Online() + QStringLiteral("00000002.S01"));
    Roda((TLacoMonitorar::MaximoSeguimentos + 6) * TLacoMonitorar::SeguimentoMs);
    EXPECT_EQ(Ciclos, 1 + TLacoMonitorar::MaximoSeguimentos);
}

}  // namespace

#pragma once

// For tests of what the event loop delivers (folder watches, timers).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace EventosTeste {

// Lets events run for `ms` milliseconds.
inline void Roda(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline void Cria(const QString& caminho)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace EventosTeste

#pragma once

// The programs under test run as processes: started from the build's bin folder, waited for with a
// bound, and their exit status and both outputs read back.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace ProcessosTeste {

inline QString Programa(const char* nome) { return QStringLiteral(TV_BIN_DIR "/") + QString::fromLatin1(nome); }

struct TSaida
{
    int status = -1;  // -1 when the program did not end normally
    QString saida;
    QString erros;
};

// A program that does not end in `ms` is a failure of the test, and is killed.
inline TSaida Espera(QProcess& p, int ms)
{
    const bool terminou = p.waitForFinished(ms);
    EXPECT_TRUE(terminou) << p.program().toStdString() << " " << p.arguments().join(u' ').toStdString();
    if (!terminou) {
        p.kill();
        p.waitForFinished(5000);
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline TSaida Executa(const char* programa, const QStringList& args, int ms = 60000)
{
    QProcess p;
    p.start(Programa(programa), args);
    return Espera(p, ms);
}

}  // namespace ProcessosTeste

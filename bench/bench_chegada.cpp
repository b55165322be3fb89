// tv-bench-chegada [--quedas N]: how long a coupon file waits between its arrival in ONLINE and
// the stock answer Ruxo gets for it, with `teskvado-cli monitorar` running as the service does.
//
// The drive is "erp demo" on the embedded files, the INI's interval a minute, so only the pick-up
// on arrival can be measured. Each drop is one coupon of three items written by ruxo-sim beside
// ONLINE on the same file system, its companions moved in first, then the coupon file renamed in:
// the clock runs from that rename to the moment its RM shipment appears in REMESSA (the
// shipment is written under another name and renamed, so it appears whole). Drops are one after
// the other, each once the previous one is finished and ONLINE is empty again.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString Programa(const char* nome)
{
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(nome);
}

bool Roda(const char* programa, const QStringList& args)
{
    QProcess p;
    p.start(Programa(programa), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", programa, qPrintable(args.join(u' ')),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

template <class F>
bool Espera(F condicao, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > ms)
            return false;
        QThread::usleep(500);
    }
    return true;
}

double Percentil(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int quedas = 50;
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QStringLiteral("--quedas") && args[1].toInt() >= 1 && args[1].toInt() <= 1000) {
        quedas = args[1].toInt();
    } else if (!args.isEmpty()) {
        std::fprintf(stderr, "Uso: tv-bench-chegada [--quedas N]   (N de 1 a 1000; padrão 50)\n");
        return 2;
    }

    QTemporaryDir pasta;
    if (!pasta.isValid())
        return 1;
    const QString dados = pasta.path() + QStringLiteral("/drive");
    const QString mon = pasta.path() + QStringLiteral("/ruxo/");
    const QString preparo = pasta.path() + QStringLiteral("/preparo/");
    const QString ini = pasta.path() + QStringLiteral("/teskvado.ini");
    QDir().mkpath(dados);
    for (const QString& p : {mon + "ONLINE", mon + "REMESSA", mon + "RETORNO", preparo + "ONLINE"})
        QDir().mkpath(p);
    if (!Roda("teskvado-cli", {"--dados", dados, "erp", "demo"}))
        return 1;
    {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QStringLiteral("[PARAMETROS]\r\nMONITORAR=%1\r\nINTERVALO=60000\r\nAUTOMATICO=-1\r\n"
                               "EMPRESA=0001\r\nUSUARIO=0001\r\nECF=01\r\n")
                    .arg(mon)
                    .toUtf8());
    }

    QProcess monitor;
    monitor.setStandardOutputFile(pasta.path() + QStringLiteral("/monitorar.log"));
    monitor.setStandardErrorFile(pasta.path() + QStringLiteral("/monitorar.err"));
    monitor.start(Programa("teskvado-cli"), {"--dados", dados, "--ini", ini, "monitorar"});
    if (!monitor.waitForStarted())
        return 1;
    const auto log = [&] {
        QFile f(pasta.path() + QStringLiteral("/monitorar.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    if (!Espera([&] { return log().contains("Dados carregados"); }, 120000)) {
        std::fprintf(stderr, "monitorar did not start:\n%s\n", log().constData());
        return 1;
    }
    // The first cycle and the watch that follows it.
    QThread::msleep(1000);

    QDir online(mon + QStringLiteral("ONLINE"));
    QDir remessa(mon + QStringLiteral("REMESSA"));
    QDir pronto(preparo + QStringLiteral("ONLINE"));
    std::vector<double> ms;
    for (int i = 0; i < quedas; ++i) {
        if (!Roda("ruxo-sim", {"--dir", preparo, "cupons", "--quantidade", "1", "--itens", "3"}))
            return 1;
        QString cupom;
        for (const QString& n : pronto.entryList(QDir::Files)) {
            if (QDir::match(QStringLiteral("*.S*"), n))
                cupom = n;
            else
                QFile::rename(pronto.filePath(n), online.filePath(n));
        }
        const qsizetype antes = remessa.entryList({"RM*.R"}, QDir::Files).size();
        QElapsedTimer t;
        t.start();
        if (!QFile::rename(pronto.filePath(cupom), online.filePath(cupom)))
            return 1;
        if (!Espera([&] { return remessa.entryList({"RM*.R"}, QDir::Files).size() > antes; }, 120000)) {
            std::fprintf(stderr, "drop %d never answered\n%s\n", i + 1, log().constData());
            return 1;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!Espera([&] { return online.entryList(QDir::Files).isEmpty(); }, 10000)) {
            std::fprintf(stderr, "drop %d left files in ONLINE\n", i + 1);
            return 1;
        }
    }
    monitor.terminate();
    monitor.waitForFinished(30000);
    if (log().contains("Erro   :")) {
        std::fprintf(stderr, "the import wrote error lines:\n%s\n", log().constData());
        return 1;
    }

    std::printf("drops: %d (one coupon of three items each; interval 60 s)\n", quedas);
    std::printf("rename into ONLINE -> RM shipment, ms: median %.1f  p90 %.1f  min %.1f  max %.1f\n",
                Percentil(ms, 0.5), Percentil(ms, 0.9), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()));
    return 0;
}

// libFuzzer target for Ruxo's answer log of a day-closing request: any bytes give the log's
// lines and whether it holds the success line, or our exception naming the file; never a crash.
// Every line of the file comes back, so the user sees all Ruxo said.
#include "support/uCp1252.h"
#include "exchange/uRuxo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    static QTemporaryDir dir;
    static const bool pronto = QDir(dir.path()).mkpath(QStringLiteral("RETORNO"));
    if (!pronto)
        return 0;
    const QString arquivo = dir.path() + QStringLiteral("/RETORNO/RT000001.L01");
    const QByteArray bytes(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }

    TRuxo ruxo(dir.path());
    bool ok = false;
    try {
        const QStringList linhas = ruxo.Status(ok, arquivo);
        if (linhas != DivideLinhas(DecodificaCp1252(bytes))) {
            std::fprintf(stderr, "o log devolveu %d linhas, o arquivo tem outras\n", int(linhas.size()));
            std::abort();
        }
    } catch (const Exception&) {
        if (ok)
            std::abort();
    }
    return 0;
}

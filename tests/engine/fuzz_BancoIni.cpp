// libFuzzer target for the drive's Sistemas/BANCO.INI, written by a technician: any bytes choose
// SQLite, a usable PostgreSQL server, or a stop with the reason; never a crash, and never a
// server setting the connection would have to second-guess.
#include "engine/uBancoUnidade.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Falha(const char* motivo)
{
    std::fprintf(stderr, "%s\n", motivo);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    static QTemporaryDir dir;
    static const bool pronto = QDir(dir.path()).mkpath(QStringLiteral("Sistemas"));
    if (!pronto)
        return 0;
    {
        QFile f(ArquivoBancoIni(dir.path()));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(dados), qint64(tamanho));
    }
    const TBancoUnidade banco = LerBancoUnidade(dir.path());
    using D = TBancoUnidade::TDriver;
    if (banco.Driver == D::Desconhecido && banco.Problema.isEmpty())
        Falha("driver desconhecido sem motivo");
    if (banco.Driver == D::SQLite && !banco.Problema.isEmpty())
        Falha("SQLite com um problema");
    if (banco.Driver == D::PostgreSQL && banco.Problema.isEmpty() &&
        (banco.Postgres.Porta < 1 || banco.Postgres.Porta > 65535))
        Falha("porta fora de 1..65535 aceita");
    if (banco.Problema.contains(u'\n') || banco.Problema.contains(u'\r'))
        Falha("o motivo tem mais de uma linha");
    return 0;
}

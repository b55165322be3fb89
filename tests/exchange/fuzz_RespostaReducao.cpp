// libFuzzer target for the answer data of a day-closing request: whatever Ruxo (or a disk that
// filled up while it wrote) leaves in RETORNO must end in records or in one of our exceptions,
// never in a crash, a hang or memory spent on a line that never ends. Every reduction and rate
// read must also go out again as a line of its record's width, as the simulator and the tests
// write them from what they read.
#include "exchange/uRuxo.h"
#include "support/uSys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

template <class TRegistro>
void ConfereLargura(const TRegistro& reg, int largura, const char* tipo)
{
    const QString linha = Ruxo::GerarLinha(reg);
    if (linha.size() != largura) {
        std::fprintf(stderr, "linha %s de %d caracteres em vez de %d\n", tipo, int(linha.size()), largura);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    static QTemporaryDir dir;
    static const bool pronto = QDir(dir.path()).mkpath(QStringLiteral("RETORNO"));
    if (!pronto)
        return 0;
    const QString arquivo = dir.path() + QStringLiteral("/RETORNO/RT000001.S01");
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(dados), qint64(tamanho));
    }
    QFile::remove(dir.path() + QStringLiteral("/CANCELADOS/CANCELADOS.V"));
    // The serial number of the 017 line is cut at another width for one customer.
    Sys_.Codigo_do_Cliente = (tamanho > 0 && (dados[tamanho - 1] & 1)) ? QStringLiteral("0022") : QString();

    TRuxo ruxo(dir.path());
    TRetorno& r = *ruxo.Retorno();
    try {
        r.Ler(arquivo);
    } catch (const Exception&) {
    }
    const int largura017 = Ruxo::GerarLinha(TReg_017()).size();
    const int largura018 = Ruxo::GerarLinha(TReg_018()).size();
    for (const TReg_017& z : r.Reg_017)
        ConfereLargura(z, largura017, "017");
    for (const TReg_018& a : r.Reg_018)
        ConfereLargura(a, largura018, "018");
    return 0;
}

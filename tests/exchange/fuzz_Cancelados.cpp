// libFuzzer target for the store of items cancelled one by one (CANCELADOS\CANCELADOS.V), which
// a user may edit and a crash may have cut short. Whatever it holds, reading a coupon file must
// go on: the store is used as it is, or set aside whole, byte for byte, under another name. A
// store this program wrote itself is never set aside.
//
// The coupon file read against it is made from the input too: the store's own lines as the items
// of a cancelled coupon with the number of its first line (so every comparison and removal runs),
// or, when the first byte is odd, a coupon that is not cancelled with one cancelled item (so the
// store is added to or replaced).
#include "support/uCp1252.h"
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

QString Cupom(int numero, bool cancelado)
{
    TReg_011 c;
    c.PK_Cupom = numero;
    c.Numero_do_ECF = 1;
    c.Numero_do_Cupom = numero;
    c.Cancelado = cancelado ? QStringLiteral("C") : QString();
    return Ruxo::GerarLinha(c);
}

QString ItemCancelado(int cupom)
{
    TReg_012 i;
    i.PK_Cupom = cupom;
    i.Numero_do_ECF = 1;
    i.Numero_do_Cupom = cupom;
    i.Codigo_Produto = QStringLiteral("P1");
    i.Quantidade = Currency(1);
    i.Cancelado = QStringLiteral("C");
    i.Ordem_do_item = 1;
    return Ruxo::GerarLinha(i);
}

QStringList Danificados(const QString& pasta)
{
    return QDir(pasta).entryList({QStringLiteral("CANCELADOS.V.danificado*")}, QDir::Files);
}

void Falha(const char* motivo)
{
    std::fprintf(stderr, "%s\n", motivo);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    static QTemporaryDir dir;
    static const bool pronto = QDir(dir.path()).mkpath(QStringLiteral("ONLINE")) &&
                               QDir(dir.path()).mkpath(QStringLiteral("CANCELADOS"));
    if (!pronto)
        return 0;
    const QString pasta = dir.path() + QStringLiteral("/CANCELADOS");
    for (const QString& d : Danificados(pasta))
        QFile::remove(pasta + u'/' + d);
    const QString store = pasta + QStringLiteral("/CANCELADOS.V");
    const QByteArray bytes(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    {
        QFile f(store);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    Sys_.Codigo_do_Cliente.clear();

    const QStringList guardadas = DivideLinhas(DecodificaCp1252(bytes));
    const int numero = guardadas.isEmpty() ? 1 : Ruxo::LerN(Ruxo::Recorta(QStringView(guardadas.first()), 18, 6));
    QStringList cupom;
    if (tamanho > 0 && (dados[0] & 1)) {
        cupom << Cupom(numero + 1, false) << ItemCancelado(numero + 1);
    } else {
        cupom << Cupom(numero, true);
        for (const QString& l : guardadas)
            if (l.startsWith(u"012"))
                cupom << l;
        // At least one item, so the store is always looked at.
        cupom << ItemCancelado(numero);
    }
    const QString arquivo = dir.path() + QStringLiteral("/ONLINE/00000001.S01");
    GravarArquivoCp1252(arquivo, cupom);

    {
        TRuxo ruxo(dir.path());
        try {
            ruxo.Retorno()->Ler(arquivo);
        } catch (const Exception&) {
            Falha("a leitura de um cupom bem formado parou por causa do arquivo de cancelados");
        }
    }
    const QStringList postos = Danificados(pasta);
    if (postos.size() > 1)
        Falha("o arquivo de cancelados foi posto de lado mais de uma vez");
    if (postos.size() == 1) {
        QFile f(pasta + u'/' + postos.first());
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes)
            Falha("o arquivo de cancelados posto de lado não guarda os bytes que tinha");
        f.close();
        f.remove();
    }

    // The store was looked at: what is left of it passed, or the reading wrote it. Either way a
    // second reading takes it as it is.
    if (QFile::exists(store)) {
        GravarArquivoCp1252(arquivo, {Cupom(numero + 2, false), ItemCancelado(numero + 2)});
        TRuxo ruxo(dir.path());
        try {
            ruxo.Retorno()->Ler(arquivo);
        } catch (const Exception&) {
            Falha("a segunda leitura parou");
        }
        if (!Danificados(pasta).isEmpty())
            Falha("um arquivo de cancelados gravado pelo programa foi posto de lado");
    }
    return 0;
}

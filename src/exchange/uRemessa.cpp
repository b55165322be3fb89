/*
 * Builds a shipment's bytes from the header, the body records of the chosen kind and the trailer,
 * each line ended by CR LF. Gerar writes them to a temporary file in REMESSA, and TNumeracaoPasta
 * renames it to the next free "RM" number.
 */
#include "exchange/uRemessa.h"

#include "support/uCp1252.h"

#include <QFile>

TRemessa::TRemessa(TRuxo* AOwner) : TArquivo(AOwner, QStringLiteral("REM")) {}

QByteArray TRemessa::Conteudo(TTpRemessa TipoRemessa) const
{
    // Each line goes straight into the file's bytes: the stock shipment of a large coupon file has
    // a line per item sold, and keeping them all as texts first cost several times the file's
    // size.
    qsizetype tamanho = TReg_001::Tamanho + TReg_099::Tamanho + 4;
    if (TipoRemessa == rm020)
        tamanho += Reg_020.Count() * qsizetype(TReg_020::Tamanho + 2);
    else if (TipoRemessa == rm035)
        tamanho += Reg_035.Count() * qsizetype(TReg_035::Tamanho + 2);
    QByteArray bytes;
    bytes.reserve(tamanho);
    const auto poe = [&bytes](const auto& registro) {
        Ruxo::GravarLinha(registro, bytes);
        bytes += "\r\n";
    };
    poe(Reg_001);
    // Kinds other than rm020 and rm035 give a file with only the header and the trailer.
    if (TipoRemessa == rm020) {
        for (const TReg_020& item : Reg_020)
            poe(item);
    } else if (TipoRemessa == rm035) {
        for (const TReg_035& item : Reg_035)
            poe(item);
    }
    poe(Reg_099);
    return bytes;
}

void TRemessa::Gerar(TTpRemessa TipoRemessa)
{
    TNumeracaoPasta numeracao = Numeracao();
    Gerar(TipoRemessa, numeracao);
}

void TRemessa::Gerar(TTpRemessa TipoRemessa, TNumeracaoPasta& numeracao)
{
    // The bytes are built before the folder check, so a missing folder raises with nothing
    // written.
    const QByteArray bytes = Conteudo(TipoRemessa);
    ExigePasta(QStringLiteral("REMESSA"));
    const QString pasta = DirBase() + QStringLiteral("REMESSA");
    const QString temporario = GravarArquivoTemporario(pasta, bytes, numeracao.Nome(numeracao.PrimeiroLivre()));
    try {
        numeracao.Mover(temporario);
    } catch (...) {
        QFile::remove(temporario);
        throw;
    }
}

TNumeracaoPasta TRemessa::Numeracao() const
{
    return TNumeracaoPasta(DirBase() + QStringLiteral("REMESSA"), QStringLiteral("RM"), QStringLiteral(".R"));
}

void TRemessa::Nome_Arquivo(QString& Nome) { Nome = ProximoNomeLivre(QStringLiteral("REMESSA"), QStringLiteral("RM"), QStringLiteral(".R")); }

#include "uRemessa.h"

#include "uCp1252.h"

#include <QFile>

TRemessa::TRemessa(TRuxo* AOwner) : TArquivo(AOwner, QStringLiteral("REM")) {}

QString TRemessa::Gerar_Reg_001() const { return Ruxo::GerarLinha(Reg_001); }
QString TRemessa::Gerar_Reg_020(const TReg_020& Item) const { return Ruxo::GerarLinha(Item); }
QString TRemessa::Gerar_Reg_035(const TReg_035& Item) const { return Ruxo::GerarLinha(Item); }

QByteArray TRemessa::Conteudo(TTpRemessa TipoRemessa) const
{
    // Each line is encoded as soon as it is made: the stock shipment of a large coupon file has a
    // line per item sold, and keeping them all as texts first cost several times the file's size.
    QByteArray bytes;
    const auto poe = [&bytes](const QString& linha) {
        bytes += CodificaCp1252(linha);
        bytes += "\r\n";
    };
    poe(Gerar_Reg_001());
    if (TipoRemessa == rm020) {
        bytes.reserve((Reg_020.Count() + 2) * (TReg_020::Tamanho + 2));
        for (const TReg_020& item : Reg_020)
            poe(Gerar_Reg_020(item));
    } else if (TipoRemessa == rm035) {
        bytes.reserve((Reg_035.Count() + 2) * (TReg_035::Tamanho + 2));
        for (const TReg_035& item : Reg_035)
            poe(Gerar_Reg_035(item));
    }
    poe(Gerar_Reg_099());
    return bytes;
}

void TRemessa::Gerar(TTpRemessa TipoRemessa)
{
    TNumeracaoPasta numeracao = Numeracao();
    Gerar(TipoRemessa, numeracao);
}

void TRemessa::Gerar(TTpRemessa TipoRemessa, TNumeracaoPasta& numeracao)
{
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

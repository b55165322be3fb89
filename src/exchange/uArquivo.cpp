#include "exchange/uArquivo.h"

#include "support/uErros.h"
#include "exchange/uNumeracaoPasta.h"
#include "exchange/uRuxo.h"

#include <QDir>
#include <QFileInfo>

TArquivo::TArquivo(TRuxo* AOwner, const QString& tipoDeArquivo) : Reg_001(tipoDeArquivo), FOwner(AOwner) {}

void TArquivo::Nome_Arquivo(QString& Nome) { Q_UNUSED(Nome); }

QString TArquivo::Gerar_Reg_099() const { return Ruxo::GerarLinha(Reg_099); }

QString TArquivo::DirBase() const { return FOwner ? FOwner->DirBase() : QString(); }

// The folder is listed once: probing the names one by one from 1 made every shipment cost as many
// look-ups as there were shipments Ruxo had not yet taken, which grew without bound while it was
// offline.
QString TArquivo::ProximoNomeLivre(const QString& pasta, const QString& prefixo, const QString& extensao) const
{
    const TNumeracaoPasta numeracao(DirBase() + pasta, prefixo, extensao);
    return numeracao.Nome(numeracao.PrimeiroLivre());
}

void TArquivo::ExigePasta(const QString& pasta) const
{
    const QString caminho = DirBase() + pasta;
    if (!QFileInfo(caminho).isDir())
        throw EInOutError(QStringLiteral("Pasta não encontrada: %1").arg(QDir::toNativeSeparators(caminho)));
}

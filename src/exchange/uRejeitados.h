#pragma once

#include "exchange/uMotivoRejeicao.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The coupon files in ONLINE/REJEITADOS of a monitored directory, and their way back.
//
// A rejected coupon file is a file of that folder whose name, without the ".1", ".2" ... that
// keeps a second rejection of one name apart, has an extension starting with "S" (the cycle's
// "*.S*"); its companions (".A" / ".L") and reason file (uMotivoRejeicao.h) sit beside it with
// the same suffix. Going back puts the file and its companions into ONLINE/ under their own names,
// companions first, so the cycle that finds the file finds it whole; the reason file goes.
struct TArquivoRejeitado
{
    QString Nome;          // as in REJEITADOS, suffix included
    QString NomeOriginal;  // as Ruxo wrote it, the name it gets back in ONLINE/
    QDateTime Data;        // of the rejection; the file's own time when no reason says it
    TMotivoRejeicao Motivo;
};

namespace Rejeitados {

// `diretorio` is the monitored directory, ending with a separator.
QString Pasta(const QString& diretorio);
// By name; empty when the folder is missing.
QList<TArquivoRejeitado> Lista(const QString& diretorio);
// The name Ruxo gave the file: the rejection's numeric suffix dropped.
QString NomeOriginal(const QString& nomeRejeitado);
// Whether a name in REJEITADOS is that of a coupon file (not a companion, not a reason file).
bool ArquivoDeCupom(const QString& nomeRejeitado);

// Moves REJEITADOS/<nome> and its companions back to ONLINE/ and drops its reason file; returns
// the name it has there. EInOutError, with nothing moved, when the name is not a rejected coupon
// file or ONLINE/ already holds a file of that name.
QString Devolve(const QString& diretorio, const QString& nome);

}  // namespace Rejeitados

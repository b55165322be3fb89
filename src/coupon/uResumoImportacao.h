#pragma once

#include "support/Currency.h"
#include "support/TDateTime.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class TMemTable;
struct TReg_011Collection;

// What one imported coupon file brought into the ERP, for the user who asks which coupons reached
// it, as which documents and for how much: the success line after the file, and the journal's
// companion table TESK_RESUMO_IMPORTACAO (one row per imported file, written in the file's own
// transaction beside its TESK_IMPORTADOS entry, so the two are true together or not at all).
struct TResumoImportacao
{
    int Cupons = 0;           // coupon headers in the file
    int CupomInicial = 0;     // lowest and highest coupon number
    int CupomFinal = 0;
    int Cancelados = 0;       // of them, sent cancelled
    int Documentos = 0;       // sales documents this import wrote
    Currency Total;           // of those documents that are not cancelled

    // The coupons of the file as read.
    void Cupom(const TReg_011Collection& cupons);
    // The document headers about to be inserted (the conversion's staging rows of VEN_NOTAC).
    void Acumula(const TMemTable& cabecalhos);
    // "3 cupons (001234 a 001236), 3 documentos, R$ 412,30"
    QString Texto() const;
};

// A row of the "Importados" list.
struct TArquivoImportado
{
    TDateTime Quando;
    QString Nome;
    QString Estacao;
    bool TemResumo = false;   // false: imported by a version that kept no summary
    TResumoImportacao Resumo;
};

namespace ResumoImportacao {

// The amount as the user reads it: "R$ 1234,50".
QString Reais(Currency valor);

// Inside the caller's transaction, after the file's journal entry.
void Registra(const QString& nome, const QByteArray& hash, const TResumoImportacao& resumo);
// "Ok     : <nome>: <Texto()> com sucesso" in the operation log.
void LinhaSucesso(const QString& nome, const TResumoImportacao& resumo);
// The journal's files imported on that day, newest first.
QList<TArquivoImportado> DoDia(const QDate& dia);

}  // namespace ResumoImportacao

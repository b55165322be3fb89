/*
 * Lists the printer-and-day pairs a converted day-closing answer wrote, then sends back the
 * rejected coupon files whose only fault was a missing day-closing on one of those pairs.
 * DiasGravados builds the pairs and AposReducao checks each rejected file against them.
 */
#include "dayclose/uRetornoRejeitados.h"

#include "support/uErros.h"
#include "support/uLog.h"
#include "exchange/uRejeitados.h"
#include "exchange/uRetorno.h"

namespace RetornoRejeitados {

QList<QPair<int, QDate>> DiasGravados(const TRetorno& retorno, const QDate& inicio)
{
    QList<QPair<int, QDate>> dias;
    for (int i = 0; i < retorno.Reg_017.Count(); ++i) {
        const TReg_017& z = retorno.Reg_017.Items(i);
        const QPair<int, QDate> dia(z.Numero_do_ECF, z.Data_Reducao.ToDate());
        // Reductions before `inicio` were skipped by the conversion, so they are left out here
        // too. Two reductions of ECF 3 on the same day give one pair.
        if (dia.second.isValid() && dia.second >= inicio && !dias.contains(dia))
            dias << dia;
    }
    return dias;
}

int AposReducao(const QString& diretorio, const QList<QPair<int, QDate>>& dias)
{
    int devolvidos = 0;
    for (const TArquivoRejeitado& a : Rejeitados::Lista(diretorio)) {
        if (a.Motivo.Tipo != TTipoRejeicao::SemReducao || !dias.contains(qMakePair(a.Motivo.ECF, a.Motivo.Dia)))
            continue;
        // One file that fails to go back is logged and not counted, and the loop still returns the
        // files after it.
        try {
            const QString nome = Rejeitados::Devolve(diretorio, a.Nome);
            ++devolvidos;
            if (Log_)
                Log_->TextoAtencao(QStringLiteral("Arquivo %1 devolvido para ONLINE: o dia %2 do ECF %3 tem redução Z")
                                       .arg(nome, a.Motivo.Dia.toString(QStringLiteral("dd/MM/yyyy")))
                                       .arg(a.Motivo.ECF));
        } catch (const std::exception& e) {
            if (Log_)
                Log_->TextoErro(MensagemDe(e));
        }
    }
    return devolvidos;
}

}  // namespace RetornoRejeitados

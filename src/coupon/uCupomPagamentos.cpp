// Coupon payments: instalments with their form and card, then the document's payment terms and
// closing fields.

#include "coupon/uExecCMD.h"

#include "support/uBibliot.h"
#include "coupon/uCupomDocumento.h"
#include "support/uSys.h"

using namespace CupomTexto;

namespace {

// Formats n with FormataTexto at width 2 and mode 'N'. The result serves both as the instalment
// sequence and as the payment operation code.
QString Zeros2(int n) { return FormataTexto(QString::number(n), 2, u'N'); }

}  // namespace

void TExecCmd::Pagamentos(const TReg_011& cupom, const TIndiceCupom& indice, TDocumentoCupom& doc)
{
    const TRetorno& r = *FRuxo->Retorno();
    // Lines are taken in index order, which matters because a change line only reduces the cash
    // lines that come after it.
    for (int i : indice.Pagamentos)
        Pagamento(cupom, r.Reg_013.Items(i), doc);
}

void TExecCmd::Pagamento(const TReg_011& cupom, const TReg_013& linha, TDocumentoCupom& doc)
{
    // The change has a line of its own; it is given back out of the cash paid after it.
    if (linha.Observacao.left(5) == u"Troco") {
        // Troco is kept, not used up, so every later line of form 1 has it taken off.
        doc.Troco = linha.Valor;
        return;
    }
    // Counted before the existence check, so a line already stored keeps its number and the lines
    // after it keep theirs.
    ++doc.Sequencia;
    const QString sequencia = Zeros2(doc.Sequencia);

    TVEN_NOTAVDaoBDE& dao = *C().VEN_NOTAV->daoNOTAV;
    std::unique_ptr<TVEN_NOTAV> parcela = dao.Busca(
        {QStringLiteral("Codigo da Empresa"), QStringLiteral("Numero do Documento"), QStringLiteral("Serie do Documento"),
         QStringLiteral("Sequencia")},
        {Sys_.Codigo_da_Empresa, doc.Numero, doc.Serie, sequencia});
    if (!parcela->Codigo_da_Empresa.isEmpty())
        return;

    TVEN_NOTAV& row = *parcela;
    row.Codigo_da_Empresa = Sys_.Codigo_da_Empresa;
    row.Numero_do_Documento = doc.Numero;
    row.Serie_do_Documento = doc.Serie;
    row.Sequencia = sequencia;
    row.Data = linha.Data_de_Vencimento;
    // Example: a cash line of 50.00 after a change line of 7.50 is stored as 42.50.
    row.Valor = linha.Forma_de_pagamento == 1 ? linha.Valor - doc.Troco : linha.Valor;
    row.Observacao = SemBrancosFinais(linha.Observacao);
    if (linha.Condicao_de_Pagamento == u"V")
        ++doc.AVista;
    else if (linha.Condicao_de_Pagamento == u"P")
        ++doc.APrazo;

    // An unknown operation code leaves "OU", and a form absent from CAD_TPPAGTO is cleared. A card
    // name is kept only for operations of type "P" whose name exists in CAD_CARTOES.
    QString forma = QStringLiteral("OU");
    QString cartao;
    std::unique_ptr<TVEN_RUXO_FP> operacao =
        C().VEN_RUXO_FP->daoRUXO_FP->Busca({QStringLiteral("Codigo Operacao")}, {Zeros2(linha.Forma_de_pagamento)});
    if (!operacao->Codigo_Operacao.isEmpty()) {
        forma = operacao->Forma_de_Pagamento;
        if (operacao->Tipo == u"P")
            cartao = operacao->Descricao_Operacao;
    }
    std::unique_ptr<TCAD_TPPAGTO> tipo =
        C().CAD_TPPAGTO->daoTPPAGTO->Busca({QStringLiteral("Tipo do Pagamento")}, {forma});
    if (tipo->Tipo_do_Pagamento.isEmpty())
        forma.clear();
    row.Forma_de_Pagamento = forma;
    if (forma == u"CD")
        row.Data = cupom.Data;
    if (!cartao.isEmpty()) {
        std::unique_ptr<TCAD_CARTOES> nome =
            C().CAD_CARTOES->daoCARTOES->Busca({QStringLiteral("Nome do Cartao")}, {cartao});
        if (nome->Nome_do_Cartao.isEmpty())
            cartao.clear();
    }
    row.Nome_do_Cartao = cartao;
    // The document ends with the form of the last instalment written. Change lines and lines
    // already stored do not touch it.
    doc.FormaPagamento = forma;
    dao.Add(row);
}

// Reads AVista, APrazo and FormaPagamento, so it must run after every Pagamento of the document;
// the header is added only here.
void TExecCmd::CondicoesPagamento(const TReg_011& cupom, TDocumentoCupom& doc)
{
    TVEN_NOTAC& cab = *doc.Cabecalho;
    // When both kinds occur, "P" wins. This value only chooses the default condition below,
    // because the condition found then overwrites it.
    if (doc.AVista >= 1)
        cab.Tipo_de_Pagamento = QStringLiteral("V");
    if (doc.APrazo >= 1)
        cab.Tipo_de_Pagamento = QStringLiteral("P");

    const QString condicao = Zeros2(cupom.Condicao_de_pagamento).left(2);
    TVEN_CONDPGTODaoBDE& dao = *C().VEN_CONDPGTO->daoCONDPGTO;
    // Condition 0 leaves the choice to the ERP's default conditions, immediate ("001") or
    // deferred ("002"), as the payment lines say.
    std::unique_ptr<TVEN_CONDPGTO> cond =
        condicao == u"00"
            ? dao.Busca({QStringLiteral("Codigo_Avanco")},
                        {cab.Tipo_de_Pagamento == u"V" ? QStringLiteral("001") : QStringLiteral("002")})
            : dao.Busca({QStringLiteral("Condicao de Pagamento")}, {condicao});
    cab.Condicao_de_Pagamento = cond->Condicao_de_Pagamento;
    cab.Descricao_CondPagto = cond->Descricao_CondPagto;
    cab.Numero_de_Parcelas = cond->Numero_de_Parcelas;
    cab.Tipo_de_Pagamento = cond->Tipo_de_Pagamento;
    cab.Composicao_de_Dias = cond->Composicao_de_Dias;

    QString forma = doc.FormaPagamento;
    std::unique_ptr<TCAD_TPPAGTO> tipo =
        C().CAD_TPPAGTO->daoTPPAGTO->Busca({QStringLiteral("Tipo do Pagamento")}, {forma});
    if (tipo->Tipo_do_Pagamento.isEmpty())
        forma.clear();
    cab.Forma_de_Pagamento = forma;
    // A "CD" form forces a single deferred instalment, whatever the condition said.
    if (forma == u"CD") {
        cab.Tipo_de_Pagamento = QStringLiteral("P");
        cab.Numero_de_Parcelas = 1;
        cab.Composicao_de_Dias = QStringLiteral("1");
    }

    const TDateTime agora = TDateTime::Now();
    cab.Codigo_Usuario = Sys_.Codigo_do_Usuario;
    cab.Data_Inclusao = agora.DatePart();
    cab.Hora_Inclusao = agora.HoraMinuto();
    cab.Numero_Controle_Dia = Sys_.Numero_Controle_Dia;
    C().VEN_NOTAC->daoNOTAC->Add(cab);
}

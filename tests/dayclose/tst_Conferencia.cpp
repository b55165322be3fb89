// The day's reconciliation of reductions against the ERP's documents, with figures worked out by
// hand, and the files that a day-closing import sends back from REJEITADOS.

#include "AmbienteReducao.h"

#include "dayclose/uConferencia.h"
#include "data/uController.h"
#include "exchange/uRejeitados.h"
#include "dayclose/uRetornoRejeitados.h"

#include <QFile>

namespace {

// Reductions enter through ConverterReducaoZ, as an answer would, while documents are inserted
// directly through the NOTAC DAO, so each case sets exactly the figures the reconciliation
// compares.
class Conferencia_ : public AmbienteReducao
{
protected:
    // One reduction of `ecf` on `dia` (restart counter 3: series "X" + ecf + "03").
    static TReg_017 Z(int pk, TDateTime dia, int ecf, int cooInicial, int cooFinal, const char* gtInicial,
                      const char* gtFinal, const char* cancelados, const char* descontos)
    {
        // Starts from Reducao so the fields left alone still differ from one another. The Z's own
        // COO is one past the last coupon of the range, so 101-103 gives 104.
        TReg_017 z = Reducao(pk, dia, ecf);
        z.COO_Inicial = cooInicial;
        z.COO_Final = cooFinal;
        z.COO_Reducao_Z = cooFinal + 1;
        z.GT_Inicial = C(gtInicial);
        z.GT_Final = C(gtFinal);
        z.Total_Cancelados = C(cancelados);
        z.Total_Descontos = C(descontos);
        return z;
    }

    void Reducoes(const std::vector<TReg_017>& reducoes)
    {
        TRuxo ruxo(Dir);
        for (const TReg_017& z : reducoes)
            ruxo.Retorno()->Reg_017.Add() = z;
        ASSERT_TRUE(ConverterReducaoZ(ruxo, Dia(1)));
    }

    void Documento(const char* numero, const char* serie, TDateTime dia, const char* mercadoria,
                   const char* desconto = "0", const char* situacao = "")
    {
        TVEN_NOTACController c;
        TVEN_NOTAC d;
        d.Codigo_da_Empresa = QStringLiteral("0001");
        d.Numero_do_Documento = QString::fromLatin1(numero);
        d.Serie_do_Documento = QString::fromLatin1(serie);
        d.Data_de_Emissao = dia;
        d.Valor_Mercadoria = C(mercadoria);
        d.Valor_Desconto = C(desconto);
        // The note's total is its goods less its discount: 120.00 - 10.00 = 110.00.
        d.Valor_Nota_Fiscal = C(mercadoria) - C(desconto);
        d.Situacao = QString::fromLatin1(situacao);
        // A failed insert fails the case and returns from the helper, with the DAO's last error as
        // the message.
        ASSERT_TRUE(c.daoNOTAC->Inserir(d)) << c.daoNOTAC->UltimoErro().toStdString();
    }
};

TEST_F(Conferencia_, DiasQueConferemFaltamCuponsDescontoDifereEFaixaInvertida)
{
    // In these cases the Z's gross is the final GT less the initial GT: 1300.50 - 1000.00 =
    // 300.50, 5650.00 - 5000.00 = 650.00, 1000.00 - 800.00 = 200.00.
    Reducoes({
        Z(1, Dia(16), 1, 1, 3, "0", "10.00", "0", "0"),                // outside the period
        Z(2, Dia(17), 1, 500, 20, "700.00", "700.00", "0", "0"),       // a range that runs backwards
        Z(3, Dia(18), 1, 90, 91, "800.00", "1000.00", "0", "15.50"),   // discounts differ by 0.50
        Z(4, Dia(19), 1, 101, 103, "1000.00", "1300.50", "0", "10.00"),  // agrees
        // 201 to 206: 203 and 204 never became documents (70.00 + 80.00), 202 was cancelled.
        Z(5, Dia(19), 2, 201, 206, "5000.00", "5650.00", "80.00", "0"),
    });
    // On the 18th for ECF 1 the ERP discounts are 10.00 + 5.00 = 15.00 against the Z's 15.50; that
    // 0.50 alone makes the day differ.
    Documento("000090", "X103", Dia(18), "120.00", "10.00");
    Documento("000091", "X103", Dia(18), "80.00", "5.00");
    // On the 19th for ECF 1 the documents total 100.00 + 150.25 + 50.25 = 300.50, equal to the Z's
    // gross, and the discounts are 10.00 against 10.00.
    Documento("000101", "X103", Dia(19), "100.00", "10.00");
    Documento("000102", "X103", Dia(19), "150.25");
    Documento("000103", "X103", Dia(19), "50.25");
    // On the 19th for ECF 2 the documents total 120 + 80 + 100 + 200 = 500.00, counting 202, which
    // is cancelled at 80.00 and matches the Z's cancellations. The Z's 650.00 less 500.00 leaves
    // 150.00, which is 203 and 204.
    Documento("000201", "X203", Dia(19), "120.00");
    Documento("000202", "X203", Dia(19), "80.00", "0", "C");
    Documento("000205", "X203", Dia(19), "100.00");
    Documento("000206", "X203", Dia(19), "200.00");
    // Another printer's series on the same day, and the same series on another day, stay apart.
    Documento("000104", "X203", Dia(18), "999.00");

    // The period 17 to 19 leaves out the Z of the 16th, so four days come back: here in day order,
    // with ECF 1 before ECF 2 on the 19th.
    const QList<TConferenciaDia> dias = Conferencia::Periodo(QStringLiteral("0001"), QDate(2026, 3, 17), QDate(2026, 3, 19));
    ASSERT_EQ(dias.size(), 4);

    // The backwards range 500 to 20 gives no gross and does not count as a difference; only the
    // day's note mentions it.
    const TConferenciaDia& invertida = dias[0];
    EXPECT_EQ(invertida.Dia, QDate(2026, 3, 17));
    EXPECT_FALSE(invertida.FaixaValida);
    EXPECT_EQ(invertida.BrutoZ, Currency());
    EXPECT_FALSE(invertida.Difere());
    EXPECT_TRUE(invertida.Observacao().contains(QStringLiteral("invertida"))) << invertida.Observacao().toStdString();

    const TConferenciaDia& desconto = dias[1];
    EXPECT_EQ(desconto.Serie, QStringLiteral("X103"));
    EXPECT_EQ(desconto.Documentos, 2);
    EXPECT_EQ(desconto.QtdFaltantes, 0);
    EXPECT_EQ(desconto.BrutoZ, C("200.00"));
    EXPECT_EQ(desconto.DiferencaBruto(), Currency());
    EXPECT_EQ(desconto.DescontosERP, C("15.00"));
    EXPECT_EQ(desconto.DiferencaDescontos(), C("0.50"));
    EXPECT_TRUE(desconto.Difere());

    const TConferenciaDia& confere = dias[2];
    EXPECT_EQ(confere.ECF, 1);
    EXPECT_EQ(confere.CuponsZ, 3);
    EXPECT_EQ(confere.Documentos, 3);
    EXPECT_EQ(confere.BrutoZ, C("300.50"));
    EXPECT_EQ(confere.BrutoERP, C("300.50"));
    EXPECT_EQ(confere.DescontosERP, C("10.00"));
    EXPECT_FALSE(confere.Difere());
    EXPECT_TRUE(confere.Observacao().isEmpty());

    const TConferenciaDia& faltam = dias[3];
    EXPECT_EQ(faltam.ECF, 2);
    EXPECT_EQ(faltam.CuponsZ, 6);
    EXPECT_EQ(faltam.Documentos, 4);
    EXPECT_EQ(faltam.QtdFaltantes, 2);
    EXPECT_EQ(Conferencia::Faixas(faltam.Faltantes), QStringLiteral("203-204"));
    EXPECT_EQ(faltam.BrutoZ, C("650.00"));
    EXPECT_EQ(faltam.BrutoERP, C("500.00"));
    EXPECT_EQ(faltam.DiferencaBruto(), C("150.00"));
    EXPECT_EQ(faltam.CanceladosERP, C("80.00"));
    EXPECT_EQ(faltam.DiferencaCancelados(), Currency());
    EXPECT_TRUE(faltam.Difere());
    EXPECT_TRUE(faltam.Observacao().contains(QStringLiteral("não fiscais"))) << faltam.Observacao().toStdString();
}

// The answer brought printer 2's coupons: its numbers that were no coupon are its other documents,
// which make no difference; printer 1 got none, so its day reads as before.
//
//   ECF 2, 18/03: range 190-193, coupons 190 (60.00) and 192 (40.00), both documents: 191 and 193
//                 are other documents, the day agrees.
//   ECF 2, 19/03: range 201-208, coupons 201 (100.00), 202 (80.00, cancelled), 203 (50.00),
//                 205 (70.00), 206 (80.00): 203 never became a document (gross 380.00 against
//                 330.00), 204 and 207-208 are other documents.
//   ECF 1, 19/03: no list, 102 without a document as before.
TEST_F(Conferencia_, CuponsInformadosSeparamCuponsSemDocumentoDeOutrosDocumentos)
{
    {
        TRuxo ruxo(Dir);
        for (const TReg_017& z : {Z(1, Dia(18), 2, 190, 193, "4900.00", "5000.00", "0", "0"),
                                  Z(2, Dia(19), 2, 201, 208, "5000.00", "5380.00", "80.00", "0"),
                                  Z(3, Dia(19), 1, 101, 103, "1000.00", "1100.00", "0", "0")})
            ruxo.Retorno()->Reg_017.Add() = z;
        // 150 lies in no range of the answer.
        for (int coo : {150, 190, 192, 201, 202, 203, 205, 206}) {
            // Coupon lists are given for ECF 2 only; 150 falls inside no range and ends up in no
            // stored list.
            TReg_011& c = ruxo.Retorno()->Reg_011.Add();
            c.Numero_do_ECF = 2;
            c.Numero_do_Cupom = coo;
        }
        ASSERT_TRUE(ConverterReducaoZ(ruxo, Dia(1)));
    }
    // Stored lists compress runs of numbers: 201, 202, 203, 205 and 206 become 201-203,205-206,
    // with a count of 5.
    EXPECT_EQ(Bruto(QStringLiteral("select \"Numero do ECF\", \"Data\", \"Cupons\", \"Faixas de COO\" from "
                                   "\"TESK_CUPONS_REDUCAO\" order by \"Data\"")),
              (QStringList{"2|2026-03-18|2|190,192", "2|2026-03-19|5|201-203,205-206"}));

    Documento("000190", "X203", Dia(18), "60.00");
    Documento("000192", "X203", Dia(18), "40.00");
    Documento("000201", "X203", Dia(19), "100.00");
    Documento("000202", "X203", Dia(19), "80.00", "0", "C");
    Documento("000205", "X203", Dia(19), "70.00");
    Documento("000206", "X203", Dia(19), "80.00");
    // ECF 1 has documents 101 and 103 on the 19th and no coupon list, so 102 counts as missing.
    Documento("000101", "X103", Dia(19), "60.00");
    Documento("000103", "X103", Dia(19), "40.00");

    const QList<TConferenciaDia> dias = Conferencia::Periodo(QStringLiteral("0001"), QDate(2026, 3, 18), QDate(2026, 3, 19));
    ASSERT_EQ(dias.size(), 3);

    // With a list, the range numbers that are not coupons (191 and 193) count as other documents
    // rather than missing ones, so the day still agrees.
    const TConferenciaDia& soOutros = dias[0];
    EXPECT_TRUE(soOutros.ListaCupons);
    EXPECT_EQ(soOutros.CuponsZ, 2);
    EXPECT_EQ(soOutros.Documentos, 2);
    EXPECT_EQ(soOutros.QtdFaltantes, 0);
    EXPECT_EQ(soOutros.QtdOutros, 2);
    EXPECT_EQ(Conferencia::Faixas(soOutros.OutrosDocumentos), QStringLiteral("191, 193"));
    EXPECT_EQ(soOutros.DiferencaBruto(), Currency());
    EXPECT_FALSE(soOutros.Difere());
    EXPECT_EQ(soOutros.Observacao(),
              QStringLiteral("2 número(s) de outros documentos do ECF, não cupons (leituras, comprovantes): 191, 193"));

    const TConferenciaDia& semLista = dias[1];
    EXPECT_EQ(semLista.ECF, 1);
    EXPECT_FALSE(semLista.ListaCupons);
    EXPECT_EQ(semLista.CuponsZ, 3);
    EXPECT_EQ(semLista.QtdFaltantes, 1);
    EXPECT_EQ(semLista.QtdOutros, 0);
    EXPECT_TRUE(semLista.Difere());
    EXPECT_TRUE(semLista.Observacao().contains(QStringLiteral("102 (podem ser documentos não fiscais")))
        << semLista.Observacao().toStdString();

    // Range 201-208 against coupons 201-203 and 205-206: 203 has no document, and 204, 207 and 208
    // are other documents. The Z's gross is 5380.00 - 5000.00 = 380.00 against documents of 100 +
    // 80 + 70 + 80 = 330.00.
    const TConferenciaDia& ambos = dias[2];
    EXPECT_EQ(ambos.ECF, 2);
    EXPECT_TRUE(ambos.ListaCupons);
    EXPECT_EQ(ambos.CuponsZ, 5);
    EXPECT_EQ(ambos.Documentos, 4);
    EXPECT_EQ(ambos.QtdFaltantes, 1);
    EXPECT_EQ(Conferencia::Faixas(ambos.Faltantes), QStringLiteral("203"));
    EXPECT_EQ(ambos.QtdOutros, 3);
    EXPECT_EQ(Conferencia::Faixas(ambos.OutrosDocumentos), QStringLiteral("204, 207-208"));
    EXPECT_EQ(ambos.BrutoZ, C("380.00"));
    EXPECT_EQ(ambos.BrutoERP, C("330.00"));
    EXPECT_EQ(ambos.DiferencaBruto(), C("50.00"));
    EXPECT_EQ(ambos.DiferencaCancelados(), Currency());
    EXPECT_TRUE(ambos.Difere());
    EXPECT_EQ(ambos.Observacao(), QStringLiteral("1 cupom(ns) sem documento: 203; 3 número(s) de outros documentos do "
                                                 "ECF, não cupons (leituras, comprovantes): 204, 207-208"));
}

// The list lives and dies with the day-closing rows: a failed answer leaves neither, and a new
// answer for the day replaces the list instead of adding to it.
TEST_F(Conferencia_, ListaDeCuponsNaTransacaoDaReducaoESubstituidaNaReimportacao)
{
    // Each call builds a fresh answer for ECF 1 on 19/03, with range 10-14, one rate row and the
    // coupon list given.
    const auto importa = [&](std::initializer_list<int> cupons) {
        TRuxo ruxo(Dir);
        ruxo.Retorno()->Reg_017.Add() = Z(7, Dia(19), 1, 10, 14, "0", "0", "0", "0");
        ruxo.Retorno()->Reg_018.Add() = Aliquota(7, "", "18.00", "10.00", "1.80", 1);
        for (int coo : cupons) {
            TReg_011& c = ruxo.Retorno()->Reg_011.Add();
            c.Numero_do_ECF = 1;
            c.Numero_do_Cupom = coo;
        }
        return ConverterReducaoZ(ruxo, Dia(1));
    };
    // The trigger makes the rate insert fail. The expected throw and the zero counts of ECF_C and
    // TESK_CUPONS_REDUCAO show that nothing of the failed answer stayed.
    Recusa("ECF_T", "", "recusado no teste");
    EXPECT_ANY_THROW(importa({10, 11}));
    EXPECT_EQ(Contagem("ECF_C"), 0);
    EXPECT_EQ(Contagem("TESK_CUPONS_REDUCAO"), 0);
    SemRecusa("ECF_T");

    ASSERT_TRUE(importa({10, 11}));
    // The second import of the same day leaves one row, holding only the newer list, 10,12-13.
    ASSERT_TRUE(importa({10, 12, 13}));
    EXPECT_EQ(Bruto(QStringLiteral("select \"Cupons\", \"Faixas de COO\" from \"TESK_CUPONS_REDUCAO\"")),
              QStringList{"3|10,12-13"});
    const QList<TConferenciaDia> dias = Conferencia::Periodo(QStringLiteral("0001"), QDate(2026, 3, 19), QDate(2026, 3, 19));
    ASSERT_EQ(dias.size(), 1);
    // No documents were inserted, so the listed coupons 10, 12 and 13 are all missing, and 11 and
    // 14 of the range are other documents.
    EXPECT_EQ(Conferencia::Faixas(dias[0].Faltantes), QStringLiteral("10, 12-13"));
    EXPECT_EQ(Conferencia::Faixas(dias[0].OutrosDocumentos), QStringLiteral("11, 14"));

    // A list edited by hand into something unreadable is no list: every number counts again.
    ExecutaBruto(QStringLiteral("update \"TESK_CUPONS_REDUCAO\" set \"Faixas de COO\" = '12-x'"));
    // After '12-x' the day has no usable list, so all five numbers from 10 to 14 count as missing.
    const QList<TConferenciaDia> depois = Conferencia::Periodo(QStringLiteral("0001"), QDate(2026, 3, 19), QDate(2026, 3, 19));
    ASSERT_EQ(depois.size(), 1);
    EXPECT_FALSE(depois[0].ListaCupons);
    EXPECT_EQ(depois[0].QtdFaltantes, 5);
}

TEST(Faixas, NumerosSoltosEFaixas)
{
    // A run prints as first-last and a single number stands alone, joined by ", "; an empty list
    // gives an empty string.
    EXPECT_EQ(Conferencia::Faixas({{1234, 1236}, {1240, 1240}}), QStringLiteral("1234-1236, 1240"));
    EXPECT_EQ(Conferencia::Faixas({}), QString());
}

class RetornoAposReducao : public AmbienteReducao
{
protected:
    // Writes an empty file into the rejected folder and records a reason for its path unless
    // comMotivo is false; the cases rely only on the file's name and its recorded reason.
    void Rejeitado(const char* nome, TTipoRejeicao tipo, int ecf, TDateTime dia, bool comMotivo = true)
    {
        const QString pasta = Rejeitados::Pasta(Dir);
        QDir().mkpath(pasta);
        QFile f(pasta + QString::fromLatin1(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        if (!comMotivo)
            return;
        TMotivoRejeicao m;
        m.Tipo = tipo;
        m.ECF = ecf;
        m.Dia = dia.ToDate();
        MotivoRejeicao::Grava(pasta + QString::fromLatin1(nome), m);
    }
};

TEST_F(RetornoAposReducao, SoOsRejeitadosPorFaltaDaquelaReducaoVoltam)
{
    // Only 00000001.S01 matches on all three counts: cause SemReducao, ECF 1, and the 19th that
    // the answer now holds.
    Rejeitado("00000001.S01", TTipoRejeicao::SemReducao, 1, Dia(19));
    Rejeitado("00000002.S01", TTipoRejeicao::SemReducao, 1, Dia(18));     // a day not imported now
    Rejeitado("00000003.S02", TTipoRejeicao::SemReducao, 2, Dia(19));     // another printer
    Rejeitado("00000004.S01", TTipoRejeicao::LinhaIlegivel, 1, Dia(19));  // another cause
    // This is the same case as 00000001, but with no reason recorded, and it stays.
    Rejeitado("00000005.S01", TTipoRejeicao::SemReducao, 1, Dia(19), false);

    TRuxo ruxo(Dir);
    ruxo.Retorno()->Reg_017.Add() = Reducao(1, Dia(17));  // before the period asked for
    ruxo.Retorno()->Reg_017.Add() = Reducao(2, Dia(19));
    // DiasGravados gives only 19/03, because the Z of the 17th lies before the date passed.
    const auto dias = RetornoRejeitados::DiasGravados(*ruxo.Retorno(), QDate(2026, 3, 19));
    ASSERT_EQ(dias.size(), 1);

    // A single file goes back, to ONLINE under Dir; the rest stay in the rejected list, here in
    // name order, and the log names the file, the day and the ECF.
    EXPECT_EQ(RetornoRejeitados::AposReducao(Dir, dias), 1);
    EXPECT_EQ(QDir(Dir + QStringLiteral("ONLINE")).entryList(QDir::Files), QStringList{"00000001.S01"});
    QStringList ficaram;
    for (const TArquivoRejeitado& a : Rejeitados::Lista(Dir))
        ficaram << a.Nome;
    EXPECT_EQ(ficaram, (QStringList{"00000002.S01", "00000003.S02", "00000004.S01", "00000005.S01"}));
    EXPECT_TRUE(Linhas().contains(
        QStringLiteral("Atenção: Arquivo 00000001.S01 devolvido para ONLINE: o dia 19/03/2026 do ECF 1 tem redução Z")))
        << Linhas().join(u'\n').toStdString();
}

}  // namespace

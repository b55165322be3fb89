/*
 * Compares each printer's day-closing totals with the documents the ERP holds for that day, and
 * checks which COO numbers in the day's range lack a document. Periodo reads the company's
 * day-closing rows and keeps those in the period, sorted by day and printer. For each row,
 * LeDocumentos sums the day's documents. Faltantes then walks the range against the documents'
 * numbers and, when kept, the day's coupon list. Difere and Observacao judge and describe each
 * result.
 */
#include "dayclose/uConferencia.h"

#include "data/uController.h"
#include "data/uCuponsReducao.h"
#include "engine/uMemTable.h"
#include "dayclose/uReducaoZ.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Ranges longer than this are no day's work of one printer; walking them would only stall.
constexpr int MaiorFaixa = 100000;

Currency Moeda(const TCampoMem& campo) { return Currency::FromDouble(campo.AsFloat()); }

// Blank text and text that is not an integer both give 0 with ok false; " 42 " gives 42 with ok
// true.
int Numero(const QString& texto, bool& ok)
{
    const QString t = texto.trimmed();
    ok = !t.isEmpty();
    const int n = ok ? t.toInt(&ok) : 0;
    return ok ? n : 0;
}

void LeDocumentos(TConferenciaDia& c, const QString& empresa, QSet<int>& numeros)
{
    auto controller = std::make_unique<TVEN_NOTACController>();
    TDaoBDE& dao = *controller->daoNOTAC;
    QByteArray dados;
    // Loads into the staging table cdsTabela the documents of this company, this series and this
    // day.
    dao.BuscaValores({QStringLiteral("Codigo da Empresa"), QStringLiteral("Serie do Documento"),
                      QStringLiteral("Data de Emissao")},
                     {empresa, c.Serie, QVariant::fromValue(TDateTime::FromDate(c.Dia))}, dados, false);
    TMemTable& t = *dao.cdsTabela;
    const TCampoMem& numero = t.FieldByName(QStringLiteral("Numero_do_Documento"));
    const TCampoMem& situacao = t.FieldByName(QStringLiteral("Situacao"));
    const TCampoMem& mercadoria = t.FieldByName(QStringLiteral("Valor_Mercadoria"));
    const TCampoMem& desconto = t.FieldByName(QStringLiteral("Valor_Desconto"));
    for (t.First(); !t.Eof(); t.Next()) {
        ++c.Documentos;
        bool ok = false;
        const int n = Numero(numero.AsString(), ok);
        if (ok)
            numeros.insert(n);
        const Currency produtos = Moeda(mercadoria);
        c.BrutoERP += produtos;
        // A cancelled document's goods value counts as cancelled and its discount is left out;
        // only other documents add to the discounts.
        if (situacao.AsString() == u"C")
            c.CanceladosERP += produtos;
        else
            c.DescontosERP += Moeda(desconto);
    }
    t.EmptyDataSet();
}

// Adds n to the runs being built, closing the last one when n does not follow it.
void Acrescenta(QList<QPair<int, int>>& faixas, int n)
{
    // Expects n in increasing order: with runs (3,5), n = 6 gives (3,6) and n = 8 adds (8,8).
    if (!faixas.isEmpty() && faixas.last().second == n - 1)
        faixas.last().second = n;
    else
        faixas << qMakePair(n, n);
}

// `cupons`: Ruxo's coupons of the day, when kept. A number with a document counts as a coupon even
// when the list lacks it: the document is the better witness, and leaving it out would make a
// difference of the documents' count that is none.
void Faltantes(TConferenciaDia& c, const QSet<int>& numeros, const std::optional<QSet<int>>& cupons)
{
    for (int n = c.CooInicial; n <= c.CooFinal; ++n) {
        // The reduction's own number is counted neither as a coupon nor as missing.
        if (n == c.CooReducao)
            continue;
        const bool temDocumento = numeros.contains(n);
        // With the list kept, a number with neither a document nor a list entry is another ECF
        // document. Without a list, every number counts as a coupon and those without a document
        // as missing.
        if (cupons && !temDocumento && !cupons->contains(n)) {
            ++c.QtdOutros;
            Acrescenta(c.OutrosDocumentos, n);
            continue;
        }
        ++c.CuponsZ;
        if (temDocumento)
            continue;
        ++c.QtdFaltantes;
        Acrescenta(c.Faltantes, n);
    }
}

std::optional<QSet<int>> CuponsDoDia(const QString& empresa, const TConferenciaDia& c)
{
    const std::optional<CuponsReducao::TFaixas> faixas = CuponsReducao::Le(empresa, c.ECF, c.Dia);
    if (!faixas)
        return std::nullopt;
    QSet<int> cupons;
    // Only the part of each run inside the COO range is kept: run 90-120 with range 100-110 adds
    // 100 to 110, and a run wholly outside adds nothing.
    for (const auto& [de, ate] : *faixas)
        for (int n = std::max(de, c.CooInicial); n <= std::min(ate, c.CooFinal); ++n)
            cupons.insert(n);
    return cupons;
}

}  // namespace

bool TConferenciaDia::Difere() const
{
    // Total differences count whatever the range; the number checks only when the range was valid.
    if (DiferencaBruto() != Currency() || DiferencaCancelados() != Currency() || DiferencaDescontos() != Currency())
        return true;
    return FaixaValida && (QtdFaltantes > 0 || Documentos != CuponsZ);
}

QString TConferenciaDia::Observacao() const
{
    // A positive start above the end, such as 500 to 480, is named inverted. A zero, unreadable or
    // overlong range gets the generic text.
    if (!FaixaValida)
        return CooFinal < CooInicial && CooInicial > 0
                   ? QStringLiteral("faixa de COO invertida (%1 a %2): só os totais foram comparados").arg(CooInicial).arg(CooFinal)
                   : QStringLiteral("faixa de COO vazia ou inválida: só os totais foram comparados");
    QStringList partes;
    // With the coupon list, the missing numbers are known coupons; without it they may be
    // non-fiscal documents.
    if (QtdFaltantes > 0 && ListaCupons)
        partes << QStringLiteral("%1 cupom(ns) sem documento: %2").arg(QtdFaltantes).arg(Conferencia::Faixas(Faltantes));
    else if (QtdFaltantes > 0)
        partes << QStringLiteral("%1 número(s) sem documento: %2 (podem ser documentos não fiscais do ECF, como "
                                 "leituras e comprovantes)")
                      .arg(QtdFaltantes)
                      .arg(Conferencia::Faixas(Faltantes));
    if (QtdOutros > 0)
        partes << QStringLiteral("%1 número(s) de outros documentos do ECF, não cupons (leituras, comprovantes): %2")
                      .arg(QtdOutros)
                      .arg(Conferencia::Faixas(OutrosDocumentos));
    // With nothing missing, every counted coupon has a document, so the surplus lies outside the
    // range: 12 documents and 10 coupons gives 2.
    if (QtdFaltantes == 0 && Documentos != CuponsZ)
        partes << QStringLiteral("%1 documento(s) fora da faixa de COO").arg(Documentos - CuponsZ);
    return partes.join(QStringLiteral("; "));
}

namespace Conferencia {

QString Faixas(const QList<QPair<int, int>>& faixas)
{
    QStringList partes;
    for (const auto& [de, ate] : faixas)
        partes << (de == ate ? QString::number(de) : QStringLiteral("%1-%2").arg(de).arg(ate));
    return partes.join(QStringLiteral(", "));
}

QList<TConferenciaDia> Periodo(const QString& empresa, const QDate& inicio, const QDate& fim)
{
    QList<TConferenciaDia> dias;
    {
        auto controller = std::make_unique<TVEN_ECF_CController>();
        TDaoBDE& dao = *controller->daoECF_C;
        QByteArray dados;
        // The day-closing table holds one row per printer and day: reading the company's rows
        // and keeping the period's costs less than a range condition the look-ups do not have.
        dao.BuscaValores({QStringLiteral("Codigo da Empresa")}, {empresa}, dados, false);
        TMemTable& t = *dao.cdsTabela;
        const TCampoMem& data = t.FieldByName(QStringLiteral("Data"));
        for (t.First(); !t.Eof(); t.Next()) {
            const QDate dia = data.AsDateTime().ToDate();
            // Rows whose date does not convert are skipped, along with those outside the inclusive
            // period.
            if (!dia.isValid() || dia < inicio || dia > fim)
                continue;
            TConferenciaDia c;
            c.Dia = dia;
            c.ECF = t.FieldByName(QStringLiteral("Numero_do_ECF")).AsInteger();
            // The documents carry the series the coupon import builds from the printer and its restart
            // counter; a row written by other hands may spell its own series otherwise.
            bool okCro = false;
            const int cro = Numero(t.FieldByName(QStringLiteral("Reinicio_Operacao")).AsString(), okCro);
            c.Serie = okCro ? SerieReducaoZ(c.ECF, cro) : t.FieldByName(QStringLiteral("Serie_do_Documento")).AsString();
            bool okInicial = false, okFinal = false, okReducao = false;
            c.CooInicial = Numero(t.FieldByName(QStringLiteral("Numero_Cupom_Inicial")).AsString(), okInicial);
            c.CooFinal = Numero(t.FieldByName(QStringLiteral("Numero_Cupom_Final")).AsString(), okFinal);
            c.CooReducao = Numero(t.FieldByName(QStringLiteral("Numero_Cupom_Reducao")).AsString(), okReducao);
            // For example, 1000 to 1150 is valid, while 0 to 50 is not, and neither is 1 to 100001
            // (a span of 100000).
            c.FaixaValida = okInicial && okFinal && c.CooInicial > 0 && c.CooFinal >= c.CooInicial &&
                            c.CooFinal - c.CooInicial < MaiorFaixa;
            c.BrutoZ = Moeda(t.FieldByName(QStringLiteral("Totalizador_Final"))) -
                       Moeda(t.FieldByName(QStringLiteral("Totalizador_Inicial")));
            c.CanceladosZ = Moeda(t.FieldByName(QStringLiteral("Cancelados")));
            c.DescontosZ = Moeda(t.FieldByName(QStringLiteral("Descontos")));
            dias << c;
        }
        t.EmptyDataSet();
    }
    // Puts rows in order by day and, within a day, by printer number.
    std::sort(dias.begin(), dias.end(), [](const TConferenciaDia& a, const TConferenciaDia& b) {
        return a.Dia != b.Dia ? a.Dia < b.Dia : a.ECF < b.ECF;
    });
    CuponsReducao::Garantir();
    for (TConferenciaDia& c : dias) {
        QSet<int> numeros;
        // Documents are summed even for an invalid range, so the totals can still be compared;
        // only the walk over the numbers is skipped.
        LeDocumentos(c, empresa, numeros);
        if (!c.FaixaValida)
            continue;
        const std::optional<QSet<int>> cupons = CuponsDoDia(empresa, c);
        c.ListaCupons = cupons.has_value();
        Faltantes(c, numeros, cupons);
    }
    return dias;
}

}  // namespace Conferencia

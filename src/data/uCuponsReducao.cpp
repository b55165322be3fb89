/*
 * Keeps the coupon numbers of a day-closing answer in the TESK_CUPONS_REDUCAO table, one row per
 * company, printer and day, as a compact text of ascending runs. Grava reduces the numbers to runs
 * with Faixas, deletes the day's row and inserts a new one with the coupon count and the runs'
 * text. Le reads that text back and parses it. It answers none both when there is no row and when
 * the stored text no longer parses.
 */
#include "data/uCuponsReducao.h"

#include "data/uUmaVezPorSessao.h"
#include "engine/uEsquemaERP.h"
#include "engine/uQuery.h"
#include "engine/uSessao.h"
#include "support/TDateTime.h"

#include <QStringList>

#include <algorithm>

namespace {

// A run of one number is written as that number and a longer run as de-ate, with the runs joined
// by commas: {{101,103},{105,105}} becomes "101-103,105".
QString Texto(const CuponsReducao::TFaixas& faixas)
{
    QStringList partes;
    for (const auto& [de, ate] : faixas)
        partes << (de == ate ? QString::number(de) : QStringLiteral("%1-%2").arg(de).arg(ate));
    return partes.join(u',');
}

// A text edited by hand into something else is no list: its numbers would otherwise be taken for
// the printer's other documents and leave the reconciliation's differences.
std::optional<CuponsReducao::TFaixas> DoTexto(const QString& texto)
{
    CuponsReducao::TFaixas faixas;
    const QStringList partes = texto.split(u',', Qt::SkipEmptyParts);
    for (const QString& parte : partes) {
        // Each comma-separated part must be one number or two numbers joined by a hyphen, the
        // second not below the first; "5-3", "a" or "1-2-3" reject the whole text. Empty parts are
        // skipped, so an empty text parses to an empty list, not to none.
        const QStringList limites = parte.split(u'-');
        if (limites.size() > 2)
            return std::nullopt;
        bool okDe = false, okAte = true;
        const int de = limites.first().trimmed().toInt(&okDe);
        const int ate = limites.size() == 2 ? limites.last().trimmed().toInt(&okAte) : de;
        if (!okDe || !okAte || ate < de)
            return std::nullopt;
        faixas << qMakePair(de, ate);
    }
    return faixas;
}

}  // namespace

namespace CuponsReducao {

TFaixas Faixas(QList<int> numeros)
{
    std::sort(numeros.begin(), numeros.end());
    TFaixas faixas;
    for (int n : numeros) {
        // After sorting, a number at most one past the end of the last run extends it, and a
        // repeat changes nothing: 3,1,2,2,5 sorts to 1,2,2,3,5 and gives {1,3},{5,5}.
        if (!faixas.isEmpty() && n <= faixas.last().second + 1)
            faixas.last().second = std::max(faixas.last().second, n);
        else
            faixas << qMakePair(n, n);
    }
    return faixas;
}

void Garantir()
{
    // The guard object is static, so every call goes through the same TUmaVezPorSessao for the
    // default session.
    static TUmaVezPorSessao garantida;
    garantida.Garante(TSessao::Padrao(), [](TSessao& s) { GarantirCuponsReducao(s); });
}

void Grava(const QString& empresa, int ecf, const QDate& dia, const QList<int>& numeros)
{
    const auto chaves = [&](TQuery& q) {
        q.ParamByName(QStringLiteral("pEmpresa")).SetAsString(empresa);
        q.ParamByName(QStringLiteral("pECF")).SetAsInteger(ecf);
        q.ParamByName(QStringLiteral("pData")).SetAsDate(TDateTime::FromDate(dia));
    };
    TQuery q;
    q.SetDatabaseName(QStringLiteral("N_VENDAS"));
    q.SQL().Add(QStringLiteral("delete from \":N_VENDAS:TESK_CUPONS_REDUCAO\" where "
                               "(TESK_CUPONS_REDUCAO.\"Codigo da Empresa\" = :pEmpresa) and "
                               "(TESK_CUPONS_REDUCAO.\"Numero do ECF\" = :pECF) and "
                               "(TESK_CUPONS_REDUCAO.\"Data\" = :pData)"));
    // Deleting first and then inserting replaces the day's row; both statements use the same query
    // and the same three keys.
    chaves(q);
    q.ExecSQL();

    const TFaixas faixas = Faixas(numeros);
    // The count is taken from the runs, so repeated numbers are counted once: {1,3},{5,5} stores
    // 4.
    int cupons = 0;
    for (const auto& [de, ate] : faixas)
        cupons += ate - de + 1;
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("insert into \":N_VENDAS:TESK_CUPONS_REDUCAO\" "
                               "(\"Codigo da Empresa\", \"Numero do ECF\", \"Data\", \"Cupons\", \"Faixas de COO\", "
                               "\"Data da Importacao\") values (:pEmpresa, :pECF, :pData, :pCupons, :pFaixas, :pAgora)"));
    chaves(q);
    q.ParamByName(QStringLiteral("pCupons")).SetAsInteger(cupons);
    q.ParamByName(QStringLiteral("pFaixas")).SetAsString(Texto(faixas));
    q.ParamByName(QStringLiteral("pAgora")).SetAsDateTime(TDateTime::Now());
    q.ExecSQL();
}

std::optional<TFaixas> Le(const QString& empresa, int ecf, const QDate& dia)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("N_VENDAS"));
    q.SQL().Add(QStringLiteral("select \"Faixas de COO\" from \":N_VENDAS:TESK_CUPONS_REDUCAO\" where "
                               "(TESK_CUPONS_REDUCAO.\"Codigo da Empresa\" = :pEmpresa) and "
                               "(TESK_CUPONS_REDUCAO.\"Numero do ECF\" = :pECF) and "
                               "(TESK_CUPONS_REDUCAO.\"Data\" = :pData)"));
    q.ParamByName(QStringLiteral("pEmpresa")).SetAsString(empresa);
    q.ParamByName(QStringLiteral("pECF")).SetAsInteger(ecf);
    q.ParamByName(QStringLiteral("pData")).SetAsDate(TDateTime::FromDate(dia));
    q.Open();
    std::optional<TFaixas> faixas;
    if (!q.IsEmpty())
        faixas = DoTexto(q.Fields(0).AsString());
    q.Close();
    return faixas;
}

}  // namespace CuponsReducao

#include "dayclose/uConferencia.h"

#include "data/uController.h"
#include "engine/uMemTable.h"
#include "dayclose/uReducaoZ.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// Ranges longer than this are no day's work of one printer; walking them would only stall.
constexpr int MaiorFaixa = 100000;

Currency Moeda(const TCampoMem& campo) { return Currency::FromDouble(campo.AsFloat()); }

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
        if (situacao.AsString() == u"C")
            c.CanceladosERP += produtos;
        else
            c.DescontosERP += Moeda(desconto);
    }
    t.EmptyDataSet();
}

void Faltantes(TConferenciaDia& c, const QSet<int>& numeros)
{
    int inicio = -1, anterior = -1;
    const auto fecha = [&] {
        if (inicio >= 0)
            c.Faltantes << qMakePair(inicio, anterior);
        inicio = -1;
    };
    for (int n = c.CooInicial; n <= c.CooFinal; ++n) {
        if (n == c.CooReducao)
            continue;
        ++c.CuponsZ;
        if (numeros.contains(n)) {
            fecha();
            continue;
        }
        ++c.QtdFaltantes;
        if (inicio >= 0 && anterior != n - 1)
            fecha();
        if (inicio < 0)
            inicio = n;
        anterior = n;
    }
    fecha();
}

}  // namespace

bool TConferenciaDia::Difere() const
{
    if (DiferencaBruto() != Currency() || DiferencaCancelados() != Currency() || DiferencaDescontos() != Currency())
        return true;
    return FaixaValida && (QtdFaltantes > 0 || Documentos != CuponsZ);
}

QString TConferenciaDia::Observacao() const
{
    if (!FaixaValida)
        return CooFinal < CooInicial && CooInicial > 0
                   ? QStringLiteral("faixa de COO invertida (%1 a %2): só os totais foram comparados").arg(CooInicial).arg(CooFinal)
                   : QStringLiteral("faixa de COO vazia ou inválida: só os totais foram comparados");
    if (QtdFaltantes > 0)
        return QStringLiteral("%1 número(s) sem documento: %2 (podem ser documentos não fiscais do ECF, como "
                              "leituras e comprovantes)")
            .arg(QtdFaltantes)
            .arg(Conferencia::Faixas(Faltantes));
    if (Documentos != CuponsZ)
        return QStringLiteral("%1 documento(s) fora da faixa de COO").arg(Documentos - CuponsZ);
    return {};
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
    std::sort(dias.begin(), dias.end(), [](const TConferenciaDia& a, const TConferenciaDia& b) {
        return a.Dia != b.Dia ? a.Dia < b.Dia : a.ECF < b.ECF;
    });
    for (TConferenciaDia& c : dias) {
        QSet<int> numeros;
        LeDocumentos(c, empresa, numeros);
        if (c.FaixaValida)
            Faltantes(c, numeros);
    }
    return dias;
}

}  // namespace Conferencia

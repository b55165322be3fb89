/*
 * Builds the per-file import summary, stores it, and reads back one day's imported files for the
 * list. Cupom and Acumula fill a TResumoImportacao while the file is read and converted, and Texto
 * renders it for the success line. Registra inserts it into TESK_RESUMO_IMPORTACAO inside the
 * caller's transaction. DoDia reads that table and TESK_IMPORTADOS for one day, and pairs each
 * journal row with its summary by file name plus content hash. Amounts pass through Currency,
 * built from the engine's floating values.
 */
#include "coupon/uResumoImportacao.h"

#include "coupon/uDiarioImportacao.h"
#include "support/uLog.h"
#include "engine/uMemTable.h"
#include "engine/uQuery.h"
#include "exchange/uRuxoRegistros.h"
#include "engine/uSessao.h"

#include <QHash>

#include <algorithm>

namespace {

// Zero-pads to six digits, so 1234 gives "001234". A longer number is kept whole, since
// rightJustified does not truncate by default.
QString Numero(int cupom) { return QString::number(cupom).rightJustified(6, u'0'); }

// The singular is chosen only for exactly one, so zero reads "0 cupons".
QString Plural(int n, const char* um, const char* varios)
{
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? um : varios);
}

Currency Moeda(double valor) { return Currency::FromDouble(valor); }

// The journal names the importing process (host and process id); the user asks for the machine.
QString Maquina(const QString& estacao)
{
    // Cuts at the last dash only when the dash is not first and all that follows is digits.
    // "CAIXA-01-4321" gives "CAIXA-01", "CAIXA-" gives "CAIXA", and "CAIXA-B" or "-77" come back
    // unchanged.
    const qsizetype traco = estacao.lastIndexOf(u'-');
    if (traco <= 0)
        return estacao;
    for (QChar c : estacao.mid(traco + 1))
        if (!c.isDigit())
            return estacao;
    return estacao.left(traco);
}

}  // namespace

void TResumoImportacao::Cupom(const TReg_011Collection& cupons)
{
    // May be called more than once, and the range keeps growing across calls. While Cupons is
    // still zero, the coupon seeds both ends instead of being compared with the initial 0.
    for (int i = 0; i < cupons.Count(); ++i) {
        const TReg_011& c = cupons.Items(i);
        CupomInicial = Cupons == 0 ? c.Numero_do_Cupom : std::min(CupomInicial, c.Numero_do_Cupom);
        CupomFinal = Cupons == 0 ? c.Numero_do_Cupom : std::max(CupomFinal, c.Numero_do_Cupom);
        ++Cupons;
        // Only the exact flag "C" counts as cancelled.
        if (c.Cancelado == u"C")
            ++Cancelados;
    }
}

void TResumoImportacao::Acumula(const TMemTable& cabecalhos)
{
    // The cast is needed because walking the rows moves the table's cursor. The closing First puts
    // the cursor back on the first row for the caller.
    TMemTable& t = const_cast<TMemTable&>(cabecalhos);
    const TCampoMem& valor = t.FieldByName(QStringLiteral("Valor_Nota_Fiscal"));
    const TCampoMem& situacao = t.FieldByName(QStringLiteral("Situacao"));
    for (t.First(); !t.Eof(); t.Next()) {
        // Every header counts as a document, cancelled or not. Only those whose Situacao is not
        // "C" add to Total.
        ++Documentos;
        if (situacao.AsString() != u"C")
            Total += Moeda(valor.AsFloat());
    }
    t.First();
}

QString TResumoImportacao::Texto() const
{
    QString texto = Plural(Cupons, "cupom", "cupons");
    // With no coupons the range is left out, as in "0 cupons, 0 documentos, R$ 0,00".
    if (Cupons > 0)
        texto += QStringLiteral(" (%1 a %2)").arg(Numero(CupomInicial), Numero(CupomFinal));
    if (Cancelados > 0)
        texto += QStringLiteral(", ") + Plural(Cancelados, "cancelado", "cancelados");
    return texto + QStringLiteral(", ") + Plural(Documentos, "documento", "documentos") + QStringLiteral(", ") +
           ResumoImportacao::Reais(Total);
}

namespace ResumoImportacao {

// Two decimals with a comma as separator: 1234.5 becomes "R$ 1234,50".
QString Reais(Currency valor) { return QStringLiteral("R$ ") + valor.ToString(2, u','); }

void Registra(const QString& nome, const QByteArray& hash, const TResumoImportacao& r)
{
    // Opens no transaction of its own. The station written is DiarioImportacao::Estacao, and the
    // row is stamped with the current time.
    TQuery q;
    q.SetDatabaseName(QStringLiteral("N_VENDAS"));
    q.SQL().Add(QStringLiteral("insert into \":N_VENDAS:TESK_RESUMO_IMPORTACAO\" "
                               "(\"Nome do Arquivo\", \"Hash do Conteudo\", \"Estacao\", \"Data da Importacao\", "
                               "\"Cupons\", \"Cupom Inicial\", \"Cupom Final\", \"Cancelados\", \"Documentos\", "
                               "\"Total\") values (:pNome, :pHash, :pEstacao, :pData, :pCupons, :pInicial, "
                               ":pFinal, :pCancelados, :pDocumentos, :pTotal)"));
    q.ParamByName(QStringLiteral("pNome")).SetAsString(nome);
    // Each byte of the hash becomes one Latin-1 character of the stored text.
    q.ParamByName(QStringLiteral("pHash")).SetAsString(QString::fromLatin1(hash));
    q.ParamByName(QStringLiteral("pEstacao")).SetAsString(DiarioImportacao::Estacao());
    q.ParamByName(QStringLiteral("pData")).SetAsDateTime(TDateTime::Now());
    q.ParamByName(QStringLiteral("pCupons")).SetAsInteger(r.Cupons);
    q.ParamByName(QStringLiteral("pInicial")).SetAsInteger(r.CupomInicial);
    q.ParamByName(QStringLiteral("pFinal")).SetAsInteger(r.CupomFinal);
    q.ParamByName(QStringLiteral("pCancelados")).SetAsInteger(r.Cancelados);
    q.ParamByName(QStringLiteral("pDocumentos")).SetAsInteger(r.Documentos);
    // The total leaves Currency as a double here, and DoDia turns it back with Moeda.
    q.ParamByName(QStringLiteral("pTotal")).SetAsCurrency(r.Total.ToDouble());
    q.ExecSQL();
}

void LinhaSucesso(const QString& nome, const TResumoImportacao& resumo)
{
    if (Log_)
        Log_->TextoOK(nome + QStringLiteral(": ") + resumo.Texto());
}

QList<TArquivoImportado> DoDia(const QDate& dia)
{
    DiarioImportacao::Garantir();
    // A half-open day runs from midnight of dia up to, but not including, the next midnight.
    const TDateTime inicio = TDateTime::FromDate(dia);
    const TDateTime fim = TDateTime::FromDate(dia.addDays(1));
    const auto consulta = [&](TQuery& q, const QString& tabela, const QString& colunas) {
        q.SetDatabaseName(QStringLiteral("N_VENDAS"));
        q.SQL().Add(QStringLiteral("select %1 from \":N_VENDAS:%2\" where (%2.\"Data da Importacao\" >= :pInicio) "
                                   "and (%2.\"Data da Importacao\" < :pFim)")
                        .arg(colunas, tabela));
        q.ParamByName(QStringLiteral("pInicio")).SetAsDateTime(inicio);
        q.ParamByName(QStringLiteral("pFim")).SetAsDateTime(fim);
        q.Open();
    };

    QHash<QString, TResumoImportacao> resumos;
    {
        TQuery q;
        consulta(q, QStringLiteral("TESK_RESUMO_IMPORTACAO"),
                 QStringLiteral("\"Nome do Arquivo\", \"Hash do Conteudo\", \"Cupons\", \"Cupom Inicial\", "
                                "\"Cupom Final\", \"Cancelados\", \"Documentos\", \"Total\""));
        for (q.First(); !q.Eof(); q.Next()) {
            TResumoImportacao r;
            r.Cupons = q.Fields(2).AsInteger();
            r.CupomInicial = q.Fields(3).AsInteger();
            r.CupomFinal = q.Fields(4).AsInteger();
            r.Cancelados = q.Fields(5).AsInteger();
            r.Documentos = q.Fields(6).AsInteger();
            r.Total = Moeda(q.Fields(7).AsFloat());
            // Keyed by name and hash joined with a newline, so the same name with different
            // contents keeps one summary per content. A repeated name and hash keeps the later
            // row, since insert replaces.
            resumos.insert(q.Fields(0).AsString() + u'\n' + q.Fields(1).AsString(), r);
        }
        q.Close();
    }

    QList<TArquivoImportado> lista;
    TQuery q;
    consulta(q, QStringLiteral("TESK_IMPORTADOS"),
             QStringLiteral("\"Nome do Arquivo\", \"Hash do Conteudo\", \"Estacao\", \"Data da Importacao\""));
    for (q.First(); !q.Eof(); q.Next()) {
        TArquivoImportado a;
        a.Nome = q.Fields(0).AsString();
        a.Estacao = Maquina(q.Fields(2).AsString());
        a.Quando = q.Fields(3).AsDateTime();
        // A journal row with no summary of the same name and hash keeps TemResumo false and a
        // zeroed Resumo.
        const auto r = resumos.constFind(a.Nome + u'\n' + q.Fields(1).AsString());
        a.TemResumo = r != resumos.constEnd();
        if (a.TemResumo)
            a.Resumo = *r;
        lista << a;
    }
    q.Close();
    // Newest first; stable_sort leaves rows with equal times in the order the query returned them.
    std::stable_sort(lista.begin(), lista.end(), [](const TArquivoImportado& a, const TArquivoImportado& b) {
        return a.Quando.Valor() > b.Quando.Valor();
    });
    return lista;
}

}  // namespace ResumoImportacao

/*
 * Copies the ERP's tables between two sessions, taking each table's columns and their types from
 * its model class. Every destination table is counted before anything is written, so a destination
 * that holds rows is refused before the first insert. The inserts then share one TTransacao on the
 * destination, confirmed only after the last table. Each table's row count goes to the result list
 * and to `progresso` as the table finishes.
 */
#include "data/uCopiaERP.h"

#include "data/uTransacao.h"
#include "engine/uEsquemaERP.h"
#include "engine/uQuery.h"
#include "engine/uSessao.h"
#include "model/UModel.h"
#include "support/uErros.h"

namespace {

QString Aspas(const QString& nome) { return u'"' + nome + u'"'; }

int ContaLinhas(TSessao& sessao, TTabelas t)
{
    TQuery q(sessao);
    q.SQL().SetText(QStringLiteral("select count(*) from %1").arg(ReferenciaTabela(t)));
    q.Open();
    return q.AsInteger(0);
}

// Binds one source value according to the property's declared type, so a null stays a null of that
// type; a property type outside the four cases leaves the parameter as it was.
void Liga(TParam& p, const TPropriedade& propriedade, const TQuery& origem, int campo)
{
    const bool nulo = origem.IsNull(campo);
    switch (propriedade.Tipo()) {
    case TTipoPropriedade::String:
        return nulo ? p.SetNull(TFieldType::ftString) : p.SetAsString(origem.AsString(campo));
    case TTipoPropriedade::Currency:
        return nulo ? p.SetNull(TFieldType::ftFloat) : p.SetAsFloat(origem.AsFloat(campo));
    case TTipoPropriedade::TDateTime:
        return nulo ? p.SetNull(TFieldType::ftDate) : p.SetAsDate(origem.AsDateTime(campo));
    case TTipoPropriedade::Integer:
        return nulo ? p.SetNull(TFieldType::ftInteger) : p.SetAsInteger(origem.AsInteger(campo));
    }
}

}  // namespace

QList<TCopiaTabela> CopiarERP(TSessao& origem, TSessao& destino, const std::function<void(const TCopiaTabela&)>& progresso)
{
    const QList<TTabelas> tabelas = TabelasDoEsquema();
    for (TTabelas t : tabelas)
        if (const int n = ContaLinhas(destino, t))
            throw EDatabaseError(QStringLiteral("O banco de destino já tem %1 linha(s) em %2: a cópia é só para um ERP vazio")
                                     .arg(n)
                                     .arg(NomeCompletoTabela(t)),
                                 TTipoFalhaBanco::Restricao);
    QList<TCopiaTabela> copiadas;
    TTransacao transacao(destino);
    for (TTabelas t : tabelas) {
        const TClasseModel& classe = *ClasseDaTabela(t);
        QStringList colunas, parametros;
        // Columns and parameters are numbered in the same property order, so parameter :p2 takes
        // the third selected column.
        int i = 0;
        for (const TPropriedade& p : classe.Propriedades()) {
            colunas << Aspas(p.Coluna());
            parametros << QStringLiteral(":p%1").arg(i++);
        }
        TQuery leitura(origem);
        leitura.SQL().SetText(QStringLiteral("select %1 from %2").arg(colunas.join(u", "), ReferenciaTabela(t)));
        leitura.Open();
        TQuery escrita(destino);
        escrita.SQL().SetText(QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(ReferenciaTabela(t), colunas.join(u", "), parametros.join(u", ")));
        TCopiaTabela copia{t, 0};
        for (leitura.First(); !leitura.Eof(); leitura.Next()) {
            // The read position c and the parameter pc come from the same index, which is why the
            // select names each column instead of using *.
            for (int c = 0; c < int(classe.Propriedades().size()); ++c)
                Liga(escrita.ParamByName(QStringLiteral("p%1").arg(c)), classe.Propriedades()[size_t(c)], leitura, c);
            escrita.ExecSQL();
            ++copia.Linhas;
        }
        // A table with no rows still gets an entry, with Linhas 0.
        copiadas << copia;
        if (progresso)
            progresso(copia);
    }
    transacao.Confirma();
    return copiadas;
}

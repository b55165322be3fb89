/*
 * Tests TraduzirSQL, which rewrites SQL that uses quoted ":ALIAS:TABLE" references and colon-named
 * parameters into a dialect's syntax. It also reports the parameter names, the column each
 * parameter meets, the columns a query reads and whether the text is a query. A test dialect
 * writes tables as <alias.table> and parameters as $n, so the expected strings show every place
 * where the translator called the dialect and with which arguments. Text that cannot be read must
 * raise EDatabaseError, and the message must quote the offending line with its number.
 */
#include "support/uErros.h"
#include "engine/uTradutorSQL.h"

#include <gtest/gtest.h>

namespace {

// Marks every rewritten piece visibly, so a case's expected output shows exactly what the
// translator handed to the dialect.
class TDialetoTeste : public TDialetoSQL
{
public:
    QString ReferenciaTabela(const QString& alias, const QString& tabela) const override
    {
        // For alias N_VENDAS and table NOTAC this yields <N_VENDAS.NOTAC>.
        return QStringLiteral("<%1.%2>").arg(alias, tabela);
    }
    // The cases expect numbers from 1, in the order each distinct name first appears.
    QString Parametro(int numero) const override { return QStringLiteral("$%1").arg(numero); }
};

// Holds no state, so all tests share one instance.
TDialetoTeste Dialeto;

}  // namespace

TEST(Tradutor, ReescreveTabelasEParametrosRespeitandoAspas)
{
    struct Caso
    {
        const char* entrada;
        const char* saida;
        QStringList params;
    };
    // A table with no alias, quoted like "Tab" or bare like T, takes the default alias given to
    // TraduzirSQL. A lower-case alias such as :n_cadastro: comes out upper case. A qualified name
    // like "x"."y" after select is not a table, and the text after -- is left alone.
    const Caso casos[] = {
        {"select NOTAC.* from \":N_VENDAS:NOTAC\" where (1=2)", "select NOTAC.* from <N_VENDAS.NOTAC> where (1=2)", {}},
        {"where (NOTAC.\"Codigo da Empresa\" =:pCodigo_da_Empresa) and \n(NOTAC.\"Serie\" =:pSerie)",
         "where (NOTAC.\"Codigo da Empresa\" =$1) and \n(NOTAC.\"Serie\" =$2)",
         {"pCodigo_da_Empresa", "pSerie"}},
        // Inside quotes nothing is a parameter or a table.
        {"select 'a:b :x' from T where \"x:y\" = :p", "select 'a:b :x' from <N_CADASTRO.T> where \"x:y\" = $1", {"p"}},
        {"select 'it''s :no' from \":n_cadastro:EMPRESAS\"", "select 'it''s :no' from <N_CADASTRO.EMPRESAS>", {}},
        // A name used twice is one parameter; names ignore case as the old engine's did.
        {"update T set \"A\" =:a, \"B\" =:A", "update <N_CADASTRO.T> set \"A\" =$1, \"B\" =$1", {"a"}},
        // SQL takes bare names where a column is assigned.
        {"insert into \":N_VENDAS:NOTAC\" (\nNOTAC.\"Serie\", \nNOTAC.\"Valor\") \nvalues(\n:aSerie, \n:aValor) ",
         "insert into <N_VENDAS.NOTAC> (\n\"Serie\", \n\"Valor\") \nvalues(\n$1, \n$2) ", {"aSerie", "aValor"}},
        {"update \":N_VENDAS:NOTAC\" Set \nNOTAC.\"Serie\" =:aSerie, \nNOTAC.\"Valor\" =:aValor  \nwhere \n(NOTAC.\"Serie\" =:pSerie)",
         "update <N_VENDAS.NOTAC> Set \n\"Serie\" =$1, \n\"Valor\" =$2  \nwhere \n(NOTAC.\"Serie\" =$3)",
         {"aSerie", "aValor", "pSerie"}},
        {"select \"x\".\"y\" from \"Tab\" -- :c comment", "select \"x\".\"y\" from <N_CADASTRO.Tab> -- :c comment", {}},
    };
    for (const Caso& c : casos) {
        // N_CADASTRO is the alias for tables written without one.
        auto t = TraduzirSQL(QString::fromUtf8(c.entrada), QStringLiteral("N_CADASTRO"), Dialeto);
        // Sql is held as UTF-8 bytes, hence the conversion before comparing.
        EXPECT_EQ(QString::fromUtf8(t->Sql).toStdString(), c.saida) << c.entrada;
        // Parametros lists each distinct name once, spelled as it was first written.
        EXPECT_EQ(t->Parametros, c.params) << c.entrada;
    }
}

TEST(Tradutor, DizAColunaDeCadaParametro)
{
    // An empty default alias works here because every table names its own.
    auto t = TraduzirSQL(QStringLiteral("insert into \":N_VENDAS:NOTAI\" (\nNOTAI.\"Codigo\", \nNOTAI.\"Data\") \n"
                                        "values(\n:aCodigo, \n:aData) "),
                         {}, Dialeto);
    // Alvos has one entry per parameter, in order. Entry 1 is :aData, paired by position with the
    // second column of the insert list.
    ASSERT_EQ(t->Alvos.size(), 2u);
    EXPECT_EQ(t->Alvos[1].Alias, QStringLiteral("N_VENDAS"));
    EXPECT_EQ(t->Alvos[1].Tabela, QStringLiteral("NOTAI"));
    EXPECT_EQ(t->Alvos[1].Coluna, QStringLiteral("Data"));

    auto u = TraduzirSQL(QStringLiteral("update \":N_VENDAS:NOTAC\" Set \nNOTAC.\"Data Emissao\" =:aData_Emissao  \n"
                                        "where \n(:pX = NOTAC.\"Hora\")"),
                         {}, Dialeto);
    // A parameter on the left of a comparison still gets the column on the right, here "Hora".
    ASSERT_EQ(u->Alvos.size(), 2u);
    EXPECT_EQ(u->Alvos[0].Coluna, QStringLiteral("Data Emissao"));
    EXPECT_EQ(u->Alvos[1].Coluna, QStringLiteral("Hora"));

    auto m = TraduzirSQL(QStringLiteral("SELECT MAX(NOTAC.\"Data\") FROM \":N_VENDAS:NOTAC\" "), {}, Dialeto);
    // Origens lists the columns a query reads, including one inside an aggregate such as MAX;
    // Consulta marks the text as a select.
    ASSERT_EQ(m->Origens.size(), 1u);
    EXPECT_EQ(m->Origens[0].Coluna.Coluna, QStringLiteral("Data"));
    EXPECT_TRUE(m->Consulta);
}

TEST(Tradutor, TextoIlegivelCitaALinha)
{
    struct Caso
    {
        const char* texto;
        const char* linha;
    };
    // Covers an unclosed double quote, an unclosed single quote, a colon followed by no name, and
    // an alias with no table. A quote left open across lines is reported on the line where it
    // opened.
    const Caso casos[] = {
        {"select *\nfrom T where \"Nome = :p", "linha 2: from T where \"Nome = :p"},
        {"select 'aberto\nfrom T", "linha 1: select 'aberto"},
        {"select * from T\nwhere x = : ", "linha 2: where x = : "},
        {"select * from \":N_VENDAS\"", "linha 1: select * from \":N_VENDAS\""},
    };
    for (const Caso& c : casos) {
        try {
            TraduzirSQL(QString::fromUtf8(c.texto), {}, Dialeto);
            // Reached only when no exception was raised.
            ADD_FAILURE() << "aceitou: " << c.texto;
        } catch (const EDatabaseError& e) {
            // Only containment is checked, so the message may hold more than the quoted line.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.linha))) << e.Message().toStdString();
        }
    }
}

/*
 * Tests TMemTable, an in-memory dataset with a cursor, edit states, typed fields, index ordering,
 * lookup fields and a byte snapshot, together with TMemTableModel, which exposes it to Qt views.
 * Fields are defined first and CreateDataSet opens the table. Writes need Append or Edit, and
 * Post, Cancel or a cursor move ends them. Helpers define a five-field table, append posted rows
 * and collect names in walk order.
 */
#include "engine/uMemTable.h"
#include "engine/uMemTableModel.h"

#include "support/Currency.h"
#include "support/uErros.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The shape of the desktop's file list, plus a value and a date column.
void Define(TMemTable& t)
{
    // This field order fixes the column indices the model test uses: 0 INDICE, 1 NOME, 2
    // EXECUTANDO, 3 VALOR, 4 DATA.
    AdicionaCampoInteiro(t, "INDICE");
    AdicionaCampoTexto(t, "NOME", 8);
    AdicionaCampoLogico(t, "EXECUTANDO");
    AdicionaCampoReal(t, "VALOR");
    AdicionaCampoData(t, "DATA");
    t.CreateDataSet();
}

// DATA and EXECUTANDO are left unset here, so they read back as null.
void Adiciona(TMemTable& t, int indice, const QString& nome, double valor = 0)
{
    t.Append();
    t.FieldByName("INDICE").SetAsInteger(indice);
    t.FieldByName("NOME").SetAsString(nome);
    t.FieldByName("VALOR").SetAsFloat(valor);
    t.Post();
}

// Walks from First until Eof, so the current index order applies and the cursor is left at the
// end.
QStringList Nomes(TMemTable& t)
{
    QStringList nomes;
    for (t.First(); !t.Eof(); t.Next())
        nomes << t.FieldByName("NOME").AsString();
    return nomes;
}

}  // namespace

TEST(MemTable, AppendPostWalkAndCount)
{
    TMemTable t;
    Define(t);
    EXPECT_TRUE(t.IsEmpty());
    t.First();
    // On an empty table, First already lands at Eof.
    EXPECT_TRUE(t.Eof());
    Adiciona(t, 1, "A");
    Adiciona(t, 2, "B");
    Adiciona(t, 3, "C");
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(Nomes(t), (QStringList{"A", "B", "C"}));
    t.Last();
    EXPECT_EQ(t.RecNo(), 3);
    // Next from the last record sets Eof but leaves the cursor on record 3, as the next check
    // shows.
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("INDICE").AsInteger(), 3);
}

TEST(MemTable, EditCancelDeleteAndAutoPostOnMove)
{
    TMemTable t;
    Define(t);
    Adiciona(t, 1, "A");
    Adiciona(t, 2, "B");
    t.First();
    t.Edit();
    t.FieldByName("NOME").SetAsString("X");
    // Cancel discards the unposted change and restores the posted "A".
    t.Cancel();
    EXPECT_EQ(t.FieldByName("NOME").AsString(), "A");

    t.Edit();
    t.FieldByName("NOME").SetAsString("Y");
    t.Next();  // moving posts the pending edit
    EXPECT_EQ(Nomes(t), (QStringList{"Y", "B"}));

    t.Append();
    t.FieldByName("NOME").SetAsString("Z");
    // Cancelling an Append drops the unposted record, so the count stays at 2.
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 2);

    t.First();
    t.Delete();
    EXPECT_EQ(Nomes(t), QStringList{"B"});
    // EmptyDataSet removes the records but keeps the table open.
    t.EmptyDataSet();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Active());
}

TEST(MemTable, WritingOutsideEditingIsRefused)
{
    TMemTable t;
    Define(t);
    Adiciona(t, 1, "A");
    // The record is posted and not in edit, so the write is refused.
    EXPECT_THROW(t.FieldByName("NOME").SetAsString("B"), EDatabaseError);
    t.Close();
    EXPECT_THROW(t.Append(), EDatabaseError);
}

TEST(MemTable, UnknownFieldNamesTheField)
{
    TMemTable t;
    Define(t);
    try {
        t.FieldByName("Codigo_Inexistente");
        FAIL() << "no error";
    } catch (const EFieldNotFound& e) {
        EXPECT_TRUE(e.Message().contains("Codigo_Inexistente")) << e.Message().toStdString();
    }
    EXPECT_EQ(t.FindField("Codigo_Inexistente"), nullptr);
    EXPECT_NE(t.FindField("nome"), nullptr);  // look-up ignores case
}

TEST(MemTable, ValuesAreKeptInTheFieldsType)
{
    TMemTable t;
    Define(t);
    t.Append();
    // NOME has size 8, so "ABCDEFGHIJ" is stored as "ABCDEFGH".
    t.FieldByName("NOME").SetAsString("ABCDEFGHIJ");  // longer than the field
    // SetValor converts the text to the field's integer type, which is checked below as
    // QMetaType::Int.
    t.FieldByName("INDICE").SetValor(QString("42"));
    // The Currency built from raw 12345 is read back from this float field as 1.2345.
    t.FieldByName("VALOR").SetValor(QVariant::fromValue(Currency::FromRaw(12345)));
    // The date field keeps only the day, so 14:30 is dropped.
    t.FieldByName("DATA").SetAsDateTime(TDateTime::Encode(2024, 3, 5, 14, 30));
    t.FieldByName("EXECUTANDO").SetAsBoolean(true);
    t.Post();
    EXPECT_EQ(t.FieldByName("NOME").AsString(), "ABCDEFGH");
    EXPECT_EQ(t.FieldByName("INDICE").Valor().metaType().id(), QMetaType::Int);
    EXPECT_EQ(t.FieldByName("INDICE").AsInteger(), 42);
    EXPECT_DOUBLE_EQ(t.FieldByName("VALOR").AsFloat(), 1.2345);
    EXPECT_EQ(t.FieldByName("DATA").AsDateTime(), TDateTime::Encode(2024, 3, 5));  // the day only
    EXPECT_TRUE(t.FieldByName("EXECUTANDO").AsBoolean());

    t.Edit();
    // "doze" does not convert to an integer, so the call throws and the earlier 42 is kept.
    EXPECT_THROW(t.FieldByName("INDICE").SetValor(QString("doze")), EConvertError);
    t.FieldByName("NOME").SetAsString("");
    t.FieldByName("VALOR").Clear();
    t.Post();
    EXPECT_TRUE(t.FieldByName("NOME").IsNull());
    EXPECT_TRUE(t.FieldByName("VALOR").IsNull());
    EXPECT_EQ(t.FieldByName("INDICE").AsInteger(), 42);
}

TEST(MemTable, LocateMovesToTheFirstMatch)
{
    TMemTable t;
    Define(t);
    Adiciona(t, 1, "ALFA");
    Adiciona(t, 2, "BETA");
    Adiciona(t, 2, "GAMA");
    // Two records have INDICE 2; the first in walk order, BETA at record 2, is taken.
    ASSERT_TRUE(t.Locate("INDICE", 2));
    EXPECT_EQ(t.FieldByName("NOME").AsString(), "BETA");
    // Several key fields are separated by ';' and get one value each; the text "2" matches the
    // integer field.
    ASSERT_TRUE(t.Locate("INDICE;NOME", QVariantList{QString("2"), QString("GAMA")}));
    EXPECT_EQ(t.RecNo(), 3);
    // By default, matching is exact and case-sensitive.
    EXPECT_FALSE(t.Locate("NOME", QString("gama")));
    EXPECT_EQ(t.RecNo(), 3);  // a miss leaves the cursor where it was
    EXPECT_TRUE(t.Locate("NOME", QString("gam"), TMemTable::loCaseInsensitive | TMemTable::loPartialKey));
    // "x" cannot match the integer field, and Locate returns false without throwing.
    EXPECT_FALSE(t.Locate("INDICE", QString("x")));
}

TEST(MemTable, IndexOrdersTheWalkAndClearingRestoresInsertionOrder)
{
    TMemTable t;
    Define(t);
    Adiciona(t, 2, "B1");
    Adiciona(t, 1, "A1");
    Adiciona(t, 2, "B2");
    // Rows are sorted by INDICE and then VALOR. B1 and B2 tie on both (2, 0), so they keep
    // insertion order.
    t.SetIndexFieldNames("INDICE;VALOR");
    EXPECT_EQ(Nomes(t), (QStringList{"A1", "B1", "B2"}));  // equal keys in insertion order
    Adiciona(t, 0, "Z0");  // a new record lands at its place in the index
    EXPECT_EQ(Nomes(t), (QStringList{"Z0", "A1", "B1", "B2"}));
    t.Locate("NOME", QString("A1"));
    t.Edit();
    // Raising A1's INDICE to 9 moves it to the end of the index, and the cursor goes with it to
    // record 4.
    t.FieldByName("INDICE").SetAsInteger(9);
    t.Post();
    EXPECT_EQ(t.FieldByName("NOME").AsString(), "A1");  // the cursor follows the record
    EXPECT_EQ(t.RecNo(), 4);
    // An empty list clears the index and restores insertion order, including A1's edited position.
    t.SetIndexFieldNames("");
    EXPECT_EQ(Nomes(t), (QStringList{"B1", "A1", "B2", "Z0"}));
    EXPECT_THROW(t.SetIndexFieldNames("INDICE;FALTA"), EFieldNotFound);
}

TEST(MemTable, RefusedRecreationLeavesTheTableUsable)
{
    TMemTable t;
    Define(t);
    Adiciona(t, 1, "A");
    // Field names are compared without case, so this duplicates NOME.
    AdicionaCampoTexto(t, "nome", 10);  // same name as NOME, other case
    // The refused recreation leaves the five fields and the posted record in place.
    EXPECT_THROW(t.CreateDataSet(), EDatabaseError);
    EXPECT_EQ(t.FieldCount(), 5);
    EXPECT_EQ(t.RecordCount(), 1);
    t.EmptyDataSet();
    t.Open();
    EXPECT_TRUE(t.Active());
    EXPECT_TRUE(t.IsEmpty());
}

TEST(MemTable, DisabledControlsTellViewsOnceAtTheEnd)
{
    TMemTable t;
    Define(t);
    QSignalSpy reinicios(&t, &TMemTable::Reiniciado);
    // Calls nest, so only the matching last EnableControls emits Reiniciado, once for all the
    // changes in between.
    t.DisableControls();
    t.DisableControls();
    Adiciona(t, 1, "A");
    Adiciona(t, 2, "B");
    t.EnableControls();
    EXPECT_EQ(reinicios.count(), 0);  // still disabled by the outer call
    t.EnableControls();
    EXPECT_EQ(reinicios.count(), 1);
    EXPECT_FALSE(t.ControlsDisabled());
}

TEST(MemTable, SnapshotCarriesFieldsAndRecords)
{
    TMemTable t;
    Define(t);
    Adiciona(t, 7, "SETE", 7.25);
    t.Append();
    t.FieldByName("DATA").SetAsDateTime(TDateTime::Encode(2023, 12, 31));
    t.FieldByName("EXECUTANDO").SetAsBoolean(false);
    t.Post();

    TMemTable copia;
    // Dados packs the field definitions, including sizes, and the records; CarregaDados rebuilds
    // both in the copy.
    copia.CarregaDados(t.Dados());
    EXPECT_EQ(copia.NomesCampos(), t.NomesCampos());
    EXPECT_EQ(copia.FieldByName("NOME").Tamanho(), 8);
    ASSERT_EQ(copia.RecordCount(), 2);
    copia.First();
    EXPECT_EQ(copia.FieldByName("INDICE").AsInteger(), 7);
    EXPECT_DOUBLE_EQ(copia.FieldByName("VALOR").AsFloat(), 7.25);
    EXPECT_TRUE(copia.FieldByName("DATA").IsNull());
    copia.Next();
    EXPECT_TRUE(copia.FieldByName("INDICE").IsNull());
    EXPECT_EQ(copia.FieldByName("DATA").AsDateTime(), TDateTime::Encode(2023, 12, 31));
    // A false boolean is a value, not null, and survives the snapshot as one.
    EXPECT_FALSE(copia.FieldByName("EXECUTANDO").IsNull());

    // A malformed packet throws and leaves the copy's fields and records as they were.
    EXPECT_THROW(copia.CarregaDados(QByteArray("lixo")), EDatabaseError);
    EXPECT_EQ(copia.RecordCount(), 2);  // a bad packet changes nothing
}

TEST(MemTable, LookupFieldShowsTheOtherTablesValue)
{
    TMemTable cidades;
    AdicionaCampoTexto(cidades, "CODIGO", 4);
    AdicionaCampoTexto(cidades, "NOME", 20);
    cidades.CreateDataSet();
    for (auto [c, n] : {std::pair{"0001", "CURITIBA"}, std::pair{"0002", "LONDRINA"}}) {
        cidades.Append();
        cidades.FieldByName("CODIGO").SetAsString(c);
        cidades.FieldByName("NOME").SetAsString(n);
        cidades.Post();
    }
    TMemTable clientes;
    AdicionaCampoTexto(clientes, "CIDADE", 4);
    clientes.CreateDataSet();
    TDefCampoMem def;
    def.Nome = "NOME_CIDADE";
    def.Tamanho = 20;
    def.CamposChave = "CIDADE";
    def.TabelaLookup = &cidades;
    def.CamposChaveLookup = "CODIGO";
    def.CampoResultado = "NOME";
    // The lookup value comes from the cidades record whose CODIGO equals this record's CIDADE,
    // taking that record's NOME.
    clientes.AdicionaCampoLookup(def);
    clientes.Append();
    clientes.FieldByName("CIDADE").SetAsString("0002");
    clientes.Post();
    EXPECT_EQ(clientes.FieldByName("NOME_CIDADE").AsString(), "LONDRINA");
    // cidades was left on record 2 by the last Post, and reading the lookup does not move it.
    EXPECT_EQ(cidades.RecNo(), 2);  // reading it leaves the other table's cursor alone
    cidades.First();
    EXPECT_EQ(clientes.FieldByName("NOME_CIDADE").AsString(), "LONDRINA");
    EXPECT_EQ(cidades.RecNo(), 1);
}

TEST(MemTableModel, GridFollowsTheTable)
{
    TMemTable t;
    Define(t);
    // Columns follow the fields and rows follow the records in the table's current order.
    TMemTableModel modelo(&t);
    EXPECT_EQ(modelo.columnCount(), 5);
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), "NOME");
    EXPECT_EQ(modelo.rowCount(), 0);
    Adiciona(t, 2, "B", 1.5);
    Adiciona(t, 1, "A");
    EXPECT_EQ(modelo.rowCount(), 2);
    EXPECT_EQ(modelo.data(modelo.index(0, 1)).toString(), "B");
    EXPECT_EQ(modelo.data(modelo.index(0, 3)).toString(), "1.5");
    // Row 1 never had DATA set, so the null shows as empty text.
    EXPECT_EQ(modelo.data(modelo.index(1, 4)).toString(), "");  // null date

    QSignalSpy mudancas(&modelo, &QAbstractItemModel::dataChanged);
    t.First();
    t.Edit();
    t.FieldByName("NOME").SetAsString("BB");
    t.Post();
    // Posting the edit emits exactly one dataChanged.
    EXPECT_EQ(mudancas.count(), 1);
    EXPECT_EQ(modelo.data(modelo.index(0, 1)).toString(), "BB");

    t.SetIndexFieldNames("INDICE");
    // The index reorders the rows: A, with INDICE 1, is now row 0.
    EXPECT_EQ(modelo.data(modelo.index(0, 1)).toString(), "A");
    t.Delete();
    EXPECT_EQ(modelo.rowCount(), 1);
}

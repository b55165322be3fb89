/*
 * Exercises the SQL engine through TSessao and TQuery on a temporary data drive, where each alias
 * folder gets its own SQLite file named after the folder. The Motor fixture registers two aliases,
 * creates their databases and two tables through the engine. Bruto then reads those files directly
 * with the SQLite C API, so a test can compare what was really written with what the engine
 * reports. The tests cover declared column types, parameter binding and typed nulls, stored value
 * formats, error messages and failure kinds, transactions across folders, reuse of prepared
 * commands and lock waits. One test needs the helper program from the build's bin folder, and
 * another lowers the POSIX file-size limit. Free tests at the end cover how dates are read from
 * text and written back as text.
 */
#include "support/uErros.h"
#include "engine/uQuery.h"
#include "engine/uSessao.h"
#include "engine/uValoresSQL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sqlite3.h>

namespace {

// The helper programs sit beside the test, in the build's bin folder.
QString PastaBin()
{
    // TV_BIN_DIR overrides the location; when it is unset or empty, the folder of the running test
    // executable is used.
    QString pasta = qEnvironmentVariable("TV_BIN_DIR");
    return pasta.isEmpty() ? QCoreApplication::applicationDirPath() : pasta;
}

// A data drive with two folders and one table of every declared type, made through the engine.
class Motor : public ::testing::Test
{
protected:
    // Each alias N_<folder> points at Sistemas/<folder> under the temporary folder, and CriarBanco
    // runs for both before any table is created, because the create statements address both
    // aliases. TIPOS has one column per declared type plus the unrecognised XYZ. EMPRESAS has a
    // quoted primary key with spaces in its name, which the key-violation cases rely on.
    void SetUp() override
    {
        // If the temporary folder could not be made, the ASSERT ends SetUp and gtest skips the
        // test body.
        ASSERT_TRUE(Dir.isValid());
        for (const char* f : {"VENDAS", "CADASTRO"}) {
            QString pasta = Dir.path() + QStringLiteral("/Sistemas/") + QString::fromLatin1(f);
            S.AddStandardAlias(QStringLiteral("N_") + QString::fromLatin1(f), pasta, QStringLiteral("PARADOX"));
            S.CriarBanco(QStringLiteral("N_") + QString::fromLatin1(f));
        }
        Exec({"create table \":N_VENDAS:TIPOS\" (",
              "\"Texto\" VARCHAR(20), \"Letra\" CHAR(1), \"Memo\" MEMO(240), \"Pequeno\" SMALLINT,",
              "\"Inteiro\" INTEGER, \"Real\" FLOAT, \"Valor\" CURRENCY, \"Data\" DATE, \"Hora\" TIME,",
              "\"Momento\" TIMESTAMP, \"Sim\" BOOLEAN, \"Id\" AUTOINC, \"Bcd\" BCD(18,4), \"Bin\" BLOB,",
              "\"Foto\" GRAPHIC, \"Estranho\" XYZ)"});
        Exec({"create table \":N_CADASTRO:EMPRESAS\" (\"Codigo da Empresa\" VARCHAR(4) PRIMARY KEY,",
              "\"Nome Fantasia\" VARCHAR(30), \"Desde\" DATE)"});
    }

    // Each piece becomes a separate SQL line of a fresh query that lives only for this call, so no
    // text or bound value carries over to the next call.
    void Exec(std::initializer_list<const char*> linhas)
    {
        TQuery q(S);
        for (const char* l : linhas)
            q.SQL().Add(QString::fromUtf8(l));
        q.ExecSQL();
    }

    // What the file really holds, read past the engine.
    QString Bruto(const QString& pasta, const QString& sql)
    {
        // The path follows Sistemas/<folder>/<folder>.db, e.g. "VENDAS" gives
        // Sistemas/VENDAS/VENDAS.db. Here the SQL names tables bare, because the file is opened
        // directly rather than through the engine's ":alias:table" form.
        QString arquivo = Dir.path() + "/Sistemas/" + pasta + "/" + pasta + ".db";
        sqlite3* db = nullptr;
        // Opened read-only, so a check cannot create or change the file. Failures are only
        // recorded by EXPECT, and the function carries on.
        EXPECT_EQ(sqlite3_open_v2(arquivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        QStringList r;
        // Columns are joined with '|' and rows with '\n', and SQL NULL is shown as <null>. For
        // example, two rows of two columns compare against "0001|LOJA UM\n0002|SEGUNDA".
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList linha;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                linha << (t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QStringLiteral("<null>"));
            }
            r << linha.join(u'|');
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return r.join(u'\n');
    }

    // Members are destroyed in reverse order, so the session S goes before the temporary folder is
    // removed.
    QTemporaryDir Dir;
    TSessao S;
};

// The condition (1=2) selects no rows, so every field definition must come from the declared
// column type alone. VARCHAR(20) and CHAR(1) both become ftString with their length, MEMO and BCD
// keep their declared size, the other types report size 0, and XYZ becomes ftUnknown.
TEST_F(Motor, TiposDeCampoVemDoTipoDeclarado)
{
    TQuery q(S);
    q.SetDatabaseName("N_VENDAS");
    q.SQL().Add("select TIPOS.* from \":N_VENDAS:TIPOS\" where (1=2)");
    q.Open();
    struct Esperado
    {
        const char* nome;
        TFieldType tipo;
        int tamanho;
    };
    const Esperado esperados[] = {
        {"Texto", TFieldType::ftString, 20},  {"Letra", TFieldType::ftString, 1},
        {"Memo", TFieldType::ftMemo, 240},    {"Pequeno", TFieldType::ftSmallint, 0},
        {"Inteiro", TFieldType::ftInteger, 0}, {"Real", TFieldType::ftFloat, 0},
        {"Valor", TFieldType::ftCurrency, 0}, {"Data", TFieldType::ftDate, 0},
        {"Hora", TFieldType::ftTime, 0},      {"Momento", TFieldType::ftDateTime, 0},
        {"Sim", TFieldType::ftBoolean, 0},    {"Id", TFieldType::ftAutoInc, 0},
        {"Bcd", TFieldType::ftBCD, 18},       {"Bin", TFieldType::ftBlob, 0},
        {"Foto", TFieldType::ftGraphic, 0},   {"Estranho", TFieldType::ftUnknown, 0},
    };
    ASSERT_EQ(q.FieldCount(), int(std::size(esperados)));
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.Eof());
    for (int i = 0; i < q.FieldCount(); ++i) {
        EXPECT_EQ(q.FieldDef(i).Nome.toStdString(), esperados[i].nome);
        EXPECT_EQ(q.FieldDef(i).Tipo, esperados[i].tipo) << esperados[i].nome;
        EXPECT_EQ(q.FieldDef(i).Tamanho, esperados[i].tamanho) << esperados[i].nome;
    }
}

// Replays the statement shapes the data access code writes. These use qualified quoted column
// names, value parameters named a<column with underscores>, condition parameters named p<...>, and
// text split over lines that end in blanks.
TEST_F(Motor, FormasDosComandosDoAcessoADados)
{
    TQuery q(S);
    q.SetDatabaseName("N_CADASTRO");
    // Closing and clearing first means each insert runs only its own freshly added lines. Each
    // insert must then touch exactly one row.
    auto insere = [&](const QString& codigo, const QString& nome) {
        q.Close();
        q.SQL().Clear();
        q.SQL().Add("insert into \":N_CADASTRO:EMPRESAS\" (");
        q.SQL().Add("EMPRESAS.\"Codigo da Empresa\", ");
        q.SQL().Add("EMPRESAS.\"Nome Fantasia\", ");
        q.SQL().Add("EMPRESAS.\"Desde\") ");
        q.SQL().Add("values(");
        q.SQL().Add(":aCodigo_da_Empresa, ");
        q.SQL().Add(":aNome_Fantasia, ");
        q.SQL().Add(":aDesde) ");
        q.ParamByName("aCodigo_da_Empresa").SetAsString(codigo);
        q.ParamByName("aNome_Fantasia").SetAsString(nome);
        q.ParamByName("aDesde").SetAsDateTime(TDateTime::Encode(2024, 3, 5, 14, 30));
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1);
    };
    insere("0001", "LOJA UM");
    insere("0002", "LOJA DOIS");
    insere("0003", "LOJA DOIS");

    q.SQL().Clear();
    q.SQL().Add("select EMPRESAS.* from \":N_CADASTRO:EMPRESAS\" ");
    q.SQL().Add("where ");
    q.SQL().Add("(EMPRESAS.\"Nome Fantasia\" =:pNome_Fantasia) and ");
    q.SQL().Add("(EMPRESAS.\"Codigo da Empresa\" =:pCodigo_da_Empresa)");
    q.ParamByName("pNome_Fantasia").SetAsString("LOJA DOIS");
    q.ParamByName("pCodigo_da_Empresa").SetAsString("0003");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("Codigo da Empresa").AsString(), QStringLiteral("0003"));
    // Desde is a DATE column, so the 14:30 bound at insert comes back as the bare day.
    EXPECT_EQ(q.FieldByName("Desde").AsDateTime(), TDateTime::Encode(2024, 3, 5));
    q.Close();

    q.SQL().Clear();
    q.SQL().Add("update \":N_CADASTRO:EMPRESAS\" Set ");
    q.SQL().Add("EMPRESAS.\"Codigo da Empresa\" =:aCodigo_da_Empresa, ");
    q.SQL().Add("EMPRESAS.\"Nome Fantasia\" =:aNome_Fantasia  ");
    q.SQL().Add("where ");
    q.SQL().Add("(EMPRESAS.\"Codigo da Empresa\" =:pCodigo_da_Empresa)");
    // Rewrites the key to its own value together with the name, so row 0002 keeps its code and
    // becomes SEGUNDA.
    q.ParamByName("aCodigo_da_Empresa").SetAsString("0002");
    q.ParamByName("aNome_Fantasia").SetAsString("SEGUNDA");
    q.ParamByName("pCodigo_da_Empresa").SetAsString("0002");
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);

    // The id generator's shape: no trailing blank, no condition.
    TQuery m(S);
    m.SetDatabaseName("N_CADASTRO");
    // MAX over the VARCHAR key keeps the type ftString and returns the highest code, "0003".
    m.SQL().Add("SELECT MAX(EMPRESAS.\"Codigo da Empresa\") FROM \":N_CADASTRO:EMPRESAS\"");
    m.Open();
    ASSERT_EQ(m.FieldCount(), 1);
    EXPECT_EQ(m.FieldDef(0).Tipo, TFieldType::ftString);
    EXPECT_EQ(m.AsString(0), QStringLiteral("0003"));

    m.Close();
    m.SQL().Clear();
    // With no matching row, MAX still yields one row: its value is null and its type, ftDate,
    // comes from the column.
    m.SQL().Add("SELECT MAX(EMPRESAS.\"Desde\") FROM \":N_CADASTRO:EMPRESAS\" ");
    m.SQL().Add("where ");
    m.SQL().Add("(EMPRESAS.\"Nome Fantasia\" =:pNome_Fantasia)");
    m.ParamByName("pNome_Fantasia").SetAsString("NINGUEM");
    m.Open();
    EXPECT_EQ(m.FieldDef(0).Tipo, TFieldType::ftDate);
    EXPECT_TRUE(m.IsNull(0));

    // After the update only 0003 still has the name LOJA DOIS, so exactly one row goes. Bruto then
    // shows the file holding 0001 and 0002.
    q.SQL().Clear();
    q.SQL().Add("delete from \":N_CADASTRO:EMPRESAS\" ");
    q.SQL().Add("where ");
    q.SQL().Add("(EMPRESAS.\"Nome Fantasia\" =:pNome_Fantasia)");
    q.ParamByName("pNome_Fantasia").SetAsString("LOJA DOIS");
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    EXPECT_EQ(Bruto("CADASTRO", "select \"Codigo da Empresa\", \"Nome Fantasia\" from EMPRESAS order by 1"),
              QStringLiteral("0001|LOJA UM\n0002|SEGUNDA"));

    // A delete with no condition removes the two remaining rows.
    q.SQL().Clear();
    q.SQL().Add("delete from \":N_CADASTRO:EMPRESAS\" ");
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
}

// First checks the stored form in the file. Text is kept as UTF-8, a smallint parameter keeps all
// of 70000 as an integer, and Real is stored as real. DATE is stored as YYYY-MM-DD, TIME as
// HH:MM:SS, and TIMESTAMP as both joined by a space. Then the row is read back through the engine.
TEST_F(Motor, ValoresGravadosSeguemOContrato)
{
    TQuery q(S);
    q.SQL().Add("insert into \":N_VENDAS:TIPOS\" (TIPOS.\"Texto\", TIPOS.\"Pequeno\", TIPOS.\"Inteiro\", "
                "TIPOS.\"Real\", TIPOS.\"Valor\", TIPOS.\"Data\", TIPOS.\"Hora\", TIPOS.\"Momento\", TIPOS.\"Memo\") ");
    q.SQL().Add("values(:aTexto, :aPequeno, :aInteiro, :aReal, :aValor, :aData, :aHora, :aMomento, :aMemo) ");
    const TDateTime momento = TDateTime::Encode(2024, 12, 31, 23, 59, 58);
    q.ParamByName("aTexto").SetAsString(QStringLiteral("AçãO"));
    q.ParamByName("aPequeno").SetAsSmallInt(70000);  // the full number, whatever the type says
    q.ParamByName("aInteiro").SetAsInteger(-5);
    q.ParamByName("aReal").SetAsFloat(2.5);
    q.ParamByName("aValor").SetAsFloat(10);
    q.ParamByName("aData").SetAsDateTime(momento);
    q.ParamByName("aHora").SetAsDateTime(momento);
    q.ParamByName("aMomento").SetAsDateTime(momento);
    // An empty QString is stored as SQL NULL: typeof shows null, and reading it back gives an
    // invalid QVariant.
    q.ParamByName("aMemo").SetAsString(QString());
    q.ExecSQL();
    EXPECT_EQ(Bruto("VENDAS",
                    "select \"Texto\", \"Pequeno\", typeof(\"Pequeno\"), \"Inteiro\", typeof(\"Real\"), "
                    "\"Data\", \"Hora\", \"Momento\", typeof(\"Memo\") from TIPOS"),
              QStringLiteral("AçãO|70000|integer|-5|real|2024-12-31|23:59:58|2024-12-31 23:59:58|null"));

    TQuery l(S);
    l.SQL().Add("select TIPOS.* from \":N_VENDAS:TIPOS\"");
    l.Open();
    ASSERT_EQ(l.RecordCount(), 1);
    EXPECT_EQ(l.FieldByName("Data").AsDateTime(), TDateTime::Encode(2024, 12, 31));
    EXPECT_EQ(l.FieldByName("Momento").Value().value<TDateTime>(), momento);
    EXPECT_EQ(l.FieldByName("Hora").AsDateTime().ToTime(), QTime(23, 59, 58));
    EXPECT_DOUBLE_EQ(l.FieldByName("Valor").AsFloat(), 10.0);
    EXPECT_TRUE(l.FieldByName("Memo").IsNull());
    EXPECT_FALSE(l.FieldByName("Memo").Value().isValid());
}

// SetNull records the given type on the parameter, which DataType reports, while binding NULL; all
// four columns end up null in the file.
TEST_F(Motor, NulosTipadosEParametroSemValor)
{
    TQuery q(S);
    q.SQL().Add("insert into \":N_VENDAS:TIPOS\" (TIPOS.\"Texto\", TIPOS.\"Pequeno\", TIPOS.\"Real\", TIPOS.\"Data\") ");
    q.SQL().Add("values(:aTexto, :aPequeno, :aReal, :aData) ");
    q.ParamByName("aTexto").SetNull(TFieldType::ftString);
    q.ParamByName("aPequeno").SetNull(TFieldType::ftSmallint);
    q.ParamByName("aReal").SetNull(TFieldType::ftFloat);
    q.ParamByName("aData").SetNull(TFieldType::ftDateTime);
    EXPECT_EQ(q.ParamByName("aReal").DataType(), TFieldType::ftFloat);
    q.ExecSQL();
    EXPECT_EQ(Bruto("VENDAS", "select typeof(\"Texto\"), typeof(\"Pequeno\"), typeof(\"Real\"), typeof(\"Data\") from TIPOS"),
              QStringLiteral("null|null|null|null"));

    // Cleared and rewritten, the text forgets the old values: an unbound parameter must fail.
    q.SQL().Clear();
    // Only aTexto gets a value in the new text, so ExecSQL must throw a message naming aPequeno.
    // No row is added, so the count stays at the single row from the first insert.
    q.SQL().Add("insert into \":N_VENDAS:TIPOS\" (TIPOS.\"Texto\", TIPOS.\"Pequeno\") values(:aTexto, :aPequeno)");
    q.ParamByName("aTexto").SetAsString("X");
    try {
        q.ExecSQL();
        FAIL() << "executou com parâmetro sem valor";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parâmetro sem valor: aPequeno"));
    }
    // Asking for a name that is absent from the text throws rather than creating a parameter.
    EXPECT_THROW(q.ParamByName("naoExiste"), EDatabaseError);
    EXPECT_EQ(Bruto("VENDAS", "select count(*) from TIPOS"), QStringLiteral("1"));
}

// Each failing case lists fragments that the error message must contain. The last case lists none
// and must instead report a UNIQUE violation.
TEST_F(Motor, ErrosNomeiamAliasETabela)
{
    struct Caso
    {
        QString sql;
        QStringList trechos;
    };
    S.AddStandardAlias("N_ESTOQUE", Dir.path() + "/Sistemas/ESTOQUE", "PARADOX");  // no folder
    QDir().mkpath(Dir.path() + "/Sistemas/CTACOR");
    S.AddStandardAlias("N_CTACOR", Dir.path() + "/Sistemas/CTACOR", "PARADOX");  // folder, no file
    const Caso casos[] = {
        {"select NOTAX.* from \":N_VENDAS:NOTAX\" where (1=2)", {"N_VENDAS", "NOTAX"}},
        {"select SDESTQ.* from \":N_ESTOQUE:SDESTQ\"", {"N_ESTOQUE", "SDESTQ", "ESTOQUE"}},
        {"select CONTA.* from \":N_CTACOR:CONTA\"", {"N_CTACOR", "CONTA", "CTACOR.db"}},
        {"select X.* from \":N_NADA:X\"", {"N_NADA", "X"}},
        {"select TIPOS.*\nfrom \":N_VENDAS:TIPOS\"\nwhere ((TIPOS.\"Texto\" = 1)", {"linha 3", "where ((TIPOS"}},
        {"insert into \":N_CADASTRO:EMPRESAS\" (EMPRESAS.\"Codigo da Empresa\") values('0001')", {}},
    };
    TQuery q(S);
    // std::end(casos)[-1] is the last case. Running it once before the loop takes key 0001, so its
    // run inside the loop must fail.
    q.SQL().SetText(std::end(casos)[-1].sql);
    q.ExecSQL();  // the key is taken now: running it again must violate it
    for (const Caso& c : casos) {
        q.SQL().SetText(c.sql);
        try {
            q.ExecSQL();
            ADD_FAILURE() << "aceitou: " << c.sql.toStdString();
        } catch (const EDatabaseError& e) {
            for (const QString& t : c.trechos)
                EXPECT_TRUE(e.Message().contains(t)) << e.Message().toStdString() << " / " << t.toStdString();
            if (c.trechos.isEmpty()) {
                EXPECT_TRUE(e.Message().contains("UNIQUE")) << e.Message().toStdString();
            }
        }
    }
    // After these failures, neither the missing folder nor the missing file has been created.
    EXPECT_FALSE(QDir(Dir.path() + "/Sistemas/ESTOQUE").exists());
    EXPECT_FALSE(QFileInfo::exists(Dir.path() + "/Sistemas/CTACOR/CTACOR.db"));
}

// One transaction spans inserts into both CADASTRO and VENDAS. Rollback leaves both tables at 0
// rows and Commit makes both 1. A second Commit, with no transaction open, throws.
TEST_F(Motor, TransacaoAbrangeVariasPastas)
{
    // One query runs both statements, and the parameter a is set again after each SetText, since
    // changing the text drops earlier values.
    auto insere = [&] {
        TQuery q(S);
        q.SQL().SetText("insert into \":N_CADASTRO:EMPRESAS\" (EMPRESAS.\"Codigo da Empresa\") values(:a)");
        q.ParamByName("a").SetAsString("0009");
        q.ExecSQL();
        q.SQL().SetText("insert into \":N_VENDAS:TIPOS\" (TIPOS.\"Texto\") values(:a)");
        q.ParamByName("a").SetAsString("T");
        q.ExecSQL();
    };
    auto contagem = [&] {
        return Bruto("CADASTRO", "select count(*) from EMPRESAS") + "/" + Bruto("VENDAS", "select count(*) from TIPOS");
    };
    S.StartTransaction();
    EXPECT_TRUE(S.InTransaction());
    insere();
    S.Rollback();
    EXPECT_FALSE(S.InTransaction());
    EXPECT_EQ(contagem(), QStringLiteral("0/0"));
    S.StartTransaction();
    insere();
    S.Commit();
    EXPECT_EQ(contagem(), QStringLiteral("1/1"));
    EXPECT_THROW(S.Commit(), EDatabaseError);
}

// S.Comando looks up the session's cached command for a text. Two queries with the same text and
// different values must get the same IComando object, and reopening the first must keep it.
TEST_F(Motor, MesmoTextoReusaOComandoPreparado)
{
    const QString texto = "select EMPRESAS.* from \":N_CADASTRO:EMPRESAS\" where (EMPRESAS.\"Codigo da Empresa\" =:p)";
    TQuery a(S), b(S);
    a.SQL().SetText(texto);
    a.ParamByName("p").SetAsString("1");
    a.Open();
    IComando* preparado = S.Comando(texto, {})->Comando.get();
    ASSERT_NE(preparado, nullptr);
    b.SQL().SetText(texto);
    b.ParamByName("p").SetAsString("2");
    b.Open();
    a.Open();
    EXPECT_EQ(S.Comando(texto, {})->Comando.get(), preparado);
}

// A shared TTextoSQL loaded with SetSQL gives the query its lines and joined text. From then on
// the query runs whatever its lines hold. Loading the text again clears the bound values, as does
// loading another text.
TEST_F(Motor, TextoGuardadoRodaComoSuasLinhasECedeALinhasMudadas)
{
    Exec({"insert into \":N_CADASTRO:EMPRESAS\" (EMPRESAS.\"Codigo da Empresa\", EMPRESAS.\"Nome Fantasia\") "
          "values('0001', 'ALFA')"});
    Exec({"insert into \":N_CADASTRO:EMPRESAS\" (EMPRESAS.\"Codigo da Empresa\", EMPRESAS.\"Nome Fantasia\") "
          "values('0002', 'BETA')"});
    auto texto = std::make_shared<TTextoSQL>(QStringList{"select EMPRESAS.* from \":N_CADASTRO:EMPRESAS\" ",
                                                          "where (EMPRESAS.\"Codigo da Empresa\" =:p)"});
    TQuery q(S);
    q.SetDatabaseName("N_CADASTRO");
    // nome binds p only when a code is given, so passing nullptr tests whether an earlier value
    // survived. It returns "-" when no row matches.
    auto nome = [&](const char* codigo) {
        if (codigo)
            q.ParamByName("p").SetAsString(QString::fromLatin1(codigo));
        q.Open();
        const QString r = q.IsEmpty() ? QStringLiteral("-") : q.FieldByName("Nome Fantasia").AsString();
        q.Close();
        return r;
    };
    q.SetSQL(texto);
    EXPECT_EQ(q.SQL().Strings(), texto->Linhas());
    EXPECT_EQ(q.Text(), texto->Texto());
    EXPECT_EQ(nome("0001"), "ALFA");
    EXPECT_EQ(nome("0002"), "BETA");

    // A line changed after loading: the query runs what it holds now, the value kept by name.
    q.SQL().Set(1, "where (EMPRESAS.\"Codigo da Empresa\" <>:p)");
    // Now the condition is <> and p is still bound to 0002, so the only row that matches is 0001.
    EXPECT_EQ(nome(nullptr), "ALFA");

    // Loading it again is clearing the lines: the value bound to the other text is forgotten.
    q.SetSQL(texto);
    EXPECT_THROW(nome(nullptr), EDatabaseError);

    // Alternating with another text, as a look-up and the update of its row do: each text comes
    // back unbound, never with the value it had the last time it ran.
    auto outro = std::make_shared<TTextoSQL>(QStringList{"select EMPRESAS.* from \":N_CADASTRO:EMPRESAS\" ",
                                                          "where (EMPRESAS.\"Nome Fantasia\" =:n)"});
    auto codigo = [&](const char* nomeFantasia) {
        q.SetSQL(outro);
        if (nomeFantasia)
            q.ParamByName("n").SetAsString(QString::fromLatin1(nomeFantasia));
        q.Open();
        const QString r = q.IsEmpty() ? QStringLiteral("-") : q.FieldByName("Codigo da Empresa").AsString();
        q.Close();
        return r;
    };
    // Two passes show that the unbinding holds on every return to a text. Each pass starts with
    // texto loaded and ends by loading it again for the next pass.
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_EQ(nome("0002"), "BETA");
        EXPECT_EQ(codigo("ALFA"), "0001");
        q.SetSQL(texto);
        EXPECT_THROW(nome(nullptr), EDatabaseError);
        EXPECT_THROW(codigo(nullptr), EDatabaseError);
        q.SetSQL(texto);
    }

    // Closed and opened again, the session starts new generations: the text is found and
    // prepared in the current one, not run on what was prepared before.
    S.Close();
    q.SetSQL(texto);
    EXPECT_EQ(nome("0001"), "ALFA");
    EXPECT_EQ(nome("0002"), "BETA");
    // After the session was closed and reopened, its cache holds a prepared command for this text
    // under N_CADASTRO.
    EXPECT_NE(S.Comando(texto->Texto(), "N_CADASTRO")->Comando, nullptr);
}

// The helper tv_trava_sqlite holds an exclusive lock on VENDAS.db until its input closes. With a
// 300 ms wait, ExecSQL must fail with a message containing locked, kind Trava and code
// SQLITE_BUSY, after at least 250 ms. Once the helper exits, the same prepared query writes,
// giving 2 rows.
TEST_F(Motor, BancoTravadoPorOutroProgramaFalhaComEsperaLimitada)
{
    TQuery q(S);
    q.SQL().SetText("insert into \":N_VENDAS:TIPOS\" (TIPOS.\"Texto\") values(:a)");
    q.ParamByName("a").SetAsString("X");
    q.ExecSQL();  // prepared and attached before the lock

    QProcess trava;
    trava.start(PastaBin() + "/tv_trava_sqlite",
                {Dir.path() + "/Sistemas/VENDAS/VENDAS.db"});
    // Waiting for the helper's "travado" line ensures the lock is held before the timer starts.
    // The 10 s limit leaves room for a slow start.
    ASSERT_TRUE(trava.waitForReadyRead(10000)) << trava.errorString().toStdString();
    ASSERT_EQ(trava.readLine().trimmed(), QByteArray("travado"));

    S.SetTempoEsperaMs(300);
    QElapsedTimer relogio;
    relogio.start();
    try {
        q.ExecSQL();
        ADD_FAILURE() << "gravou com o banco travado";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("locked")) << e.Message().toStdString();
        EXPECT_EQ(e.Tipo(), TTipoFalhaBanco::Trava);
        EXPECT_EQ(e.Codigo(), QString::number(SQLITE_BUSY));
    }
    // It did wait for the lock before giving up.
    EXPECT_GE(relogio.elapsed(), 250);

    // Closing the helper's standard input ends its read loop, so it rolls back, releases the lock
    // and exits.
    trava.closeWriteChannel();
    ASSERT_TRUE(trava.waitForFinished(10000));
    q.ExecSQL();
    EXPECT_EQ(Bruto("VENDAS", "select count(*) from TIPOS"), QStringLiteral("2"));
}

// The engine tells the kind of a failure from SQLite's own result code: a key refused, and a
// database that cannot grow (full) or cannot be written (read-only).
TEST_F(Motor, FalhasTrazemSeuTipo)
{
    // Returns the kind and code of the thrown EDatabaseError, or (Outra, "sem falha") when the
    // statement succeeded, so a missing failure shows up in the comparison.
    const auto falha = [&](const QString& sql) {
        TQuery q(S);
        q.SQL().SetText(sql);
        try {
            q.ExecSQL();
        } catch (const EDatabaseError& e) {
            return std::make_pair(e.Tipo(), e.Codigo());
        }
        return std::make_pair(TTipoFalhaBanco::Outra, QStringLiteral("sem falha"));
    };
    TQuery cria(S);
    cria.SQL().SetText("create table \":N_VENDAS:CHAVES\" (\"Codigo\" VARCHAR(4) PRIMARY KEY, \"Texto\" VARCHAR(255))");
    cria.ExecSQL();
    const QString insere = "insert into \":N_VENDAS:CHAVES\" (CHAVES.\"Codigo\", CHAVES.\"Texto\") values('%1', '%2')";
    cria.SQL().SetText(insere.arg("0001", "A"));
    cria.ExecSQL();

    // A duplicate key must be kind Restricao, with SQLite's SQLITE_CONSTRAINT number given as
    // text.
    EXPECT_EQ(falha(insere.arg("0001", "B")), std::make_pair(TTipoFalhaBanco::Restricao, QString::number(SQLITE_CONSTRAINT)));
    EXPECT_EQ(falha("select * from \":N_VENDAS:NAOEXISTE\"").first, TTipoFalhaBanco::Outra);

    // A file-size limit at what the files hold now: the next rows find the disk full.
    struct rlimit antes {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limite = antes;
    // The soft RLIMIT_FSIZE is set to the file's current size, so any growth fails. SIGXFSZ was
    // ignored first, so going past the limit makes the write return an error instead of ending the
    // process. The 200000-character text forces the file to grow. The old limit and handler are
    // restored before the EXPECT.
    limite.rlim_cur = rlim_t(QFileInfo(Dir.path() + "/Sistemas/VENDAS/VENDAS.db").size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    const auto cheio = falha(insere.arg("0002", QString(200000, u'X')));
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    EXPECT_EQ(cheio.first, TTipoFalhaBanco::Armazenamento) << cheio.second.toStdString();

    // An ERP folder that is not there.
    QDir(Dir.path() + "/Sistemas/CADASTRO").removeRecursively();
    S.Close();
    // With the folder removed and the session closed, a query on CADASTRO must fail as
    // Armazenamento.
    EXPECT_EQ(falha("select * from \":N_CADASTRO:EMPRESAS\"").first, TTipoFalhaBanco::Armazenamento);
}

// Accepts a date, a date-time with a space or a T and milliseconds, and a bare time as a fraction
// of a day (08:00 gives 8/24). An impossible day such as Feb 30, or text that is no date, gives an
// empty value.
TEST(ValoresSQL, LeituraDeDatas)
{
    EXPECT_EQ(LerDataHora(u"2024-02-29"), TDateTime::Encode(2024, 2, 29));
    EXPECT_EQ(LerDataHora(u"2024-02-29 08:07:06"), TDateTime::Encode(2024, 2, 29, 8, 7, 6));
    EXPECT_EQ(LerDataHora(u"2024-02-29T08:07:06.500"), TDateTime::Encode(2024, 2, 29, 8, 7, 6, 500));
    EXPECT_EQ(LerDataHora(u"08:00:00").Valor(), 8.0 / 24);
    EXPECT_TRUE(LerDataHora(u"2024-02-30").IsEmpty());
    EXPECT_TRUE(LerDataHora(u"lixo").IsEmpty());
}

// The year is padded to four digits, e.g. 999 gives "0999". For -1.25 the test expects the day
// 1899-12-29 at 06:00, with the fraction's magnitude .25 read as the time of day. The combined
// form is always the date, a space, then the time.
TEST(ValoresSQL, FormasGravadasDeDatasEHoras)
{
    struct Caso
    {
        TDateTime valor;
        const char* data;
        const char* hora;
    };
    const Caso casos[] = {
        {TDateTime::Encode(2024, 12, 31, 23, 59, 58), "2024-12-31", "23:59:58"},
        {TDateTime::Encode(1, 1, 1, 0, 0, 0), "0001-01-01", "00:00:00"},
        {TDateTime::Encode(999, 7, 4, 9, 5, 1), "0999-07-04", "09:05:01"},
        {TDateTime::Encode(9999, 12, 31, 12, 0, 0), "9999-12-31", "12:00:00"},
        {TDateTime::Encode(1899, 12, 31, 0, 0, 1), "1899-12-31", "00:00:01"},
        {TDateTime(45352.9999999999), "2024-03-01", "23:59:59"},  // kept in its own day
        {TDateTime(-1.25), "1899-12-29", "06:00:00"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TextoData(c.valor), QByteArray(c.data)) << c.valor.Valor();
        EXPECT_EQ(TextoHora(c.valor), QByteArray(c.hora)) << c.valor.Valor();
        EXPECT_EQ(TextoDataHora(c.valor), QByteArray(c.data) + ' ' + c.hora) << c.valor.Valor();
    }
    // Years past four digits keep every digit instead of being cut.
    EXPECT_EQ(TextoData(TDateTime::FromDate(QDate(12345, 6, 7))), QByteArray("12345-06-07"));
}

}  // namespace

/*
 * Gives each import case a fresh data drive in a temporary folder. That drive has a fixed clock, a
 * silent console, the global company settings filled in, the demo ERP created, and one bar-coded
 * goods item with its month's balance. Cases build coupon lines with Cupom, Item and Pagto into a
 * TArquivoCupons. Deposita drops the file into Ruxo's ONLINE folder, and Importa or ImportaLote
 * runs it. Both runners share the fixture's Lista and Controladores, so state kept between imports
 * carries over within one case. The query helpers read results back, and TearDown undoes SetUp's
 * global settings in reverse order.
 */
#pragma once

// A real data drive in a temporary folder for the import of coupon files: the schema and demo
// company of `erp criar` / `erp demo`, the rows each case adds, and Ruxo's folders.

#include "ImprimeCupom.h"
#include "data/uController.h"
#include "support/uCp1252.h"
#include "coupon/uCupomDocumento.h"
#include "data/uDM_BDE.h"
#include "engine/uEsquemaERP.h"
#include "coupon/uExecCMD.h"
#include "coupon/uLoteImportacao.h"
#include "support/uLog.h"
#include "engine/uMemTable.h"
#include "engine/uQuery.h"
#include "exchange/uRuxoLayout.h"
#include "support/uSys.h"
#include "support/uUIConsole.h"
#include "uUnidadeTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace TesteImportacao {

// The parse result is dereferenced directly, so callers pass only valid numeric text such as
// "0.5".
inline Currency C(const char* texto) { return *Currency::Parse(QString::fromLatin1(texto)); }

// The one day the test clock, coupon dates and due dates are built from; the balance rows and
// Saldo use its year and month as literal strings, so changing it means changing those too.
inline const QDate Hoje(2026, 3, 15);

class Importacao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the case before anything is written into a folder that could not be created.
        ASSERT_TRUE(FPasta.isValid());
        // Every call to Now returns 10:30 on Hoje from here on, so timestamps are repeatable;
        // TearDown clears it.
        TDateTime::RelogioDeTeste([] { return QDateTime(Hoje, QTime(10, 30, 0)); });
        RegistrarClasses();
        // LogTem searches this fixture's Log, so the global log must point at it before the import
        // runs; TearDown sets it back to null.
        Log_ = &Log;
        Ui.Silencioso = true;
        DefinirUI(&Ui);
        // Starts from a default TSys so no value from an earlier case remains, then sets the codes
        // of the demo company the import runs for.
        Sys_ = TSys{};
        Sys_.Codigo_da_Empresa = QStringLiteral("0001");
        Sys_.Nome_Fantasia_Empresa = QStringLiteral("LOJA DEMO");
        Sys_.Atividade_da_Empresa = QStringLiteral("C");
        Sys_.Codigo_do_Usuario = QStringLiteral("0001");
        Sys_.Codigo_do_Cliente = QStringLiteral("000001");
        Sys_.Codigo_do_Vendedor = QStringLiteral("0001");
        Sys_.Codigo_da_Destinacao = QStringLiteral("001");
        Sys_.CFO = QStringLiteral("5102");
        Sys_.Tipo_Movimento_Estoque = QStringLiteral("S");
        Sys_.Numero_Controle_Dia = QStringLiteral("000007");
        Sys_.Numero_do_CRO = QStringLiteral("01");

        const QString raiz = FPasta.path() + QStringLiteral("/drive");
        // One folder per system database under the drive root that TUnidadeTeste and TDM_BDE are
        // given.
        for (const char* p : {"VENDAS", "CADASTRO", "CTACOR", "CTAREC", "CTAPAG", "ESTOQUE", "ICMS_IPI", "CHEQREC",
                              "COMPRAS", "UTILITAR"})
            QDir().mkpath(raiz + QStringLiteral("/Sistemas/") + QString::fromLatin1(p));
        FUnidade = std::make_unique<TUnidadeTeste>(raiz);
        // The schema is made below: a fresh server database has none yet.
        FDM = std::make_unique<TDM_BDE>(QStringList{raiz}, TSessao::Padrao(), false);
        // Constructing the data module must leave Sys_.Fechar unset, or the case stops here.
        ASSERT_FALSE(Sys_.Fechar);
        // A 100 ms wait keeps a locked database from stalling the case for long.
        TSessao::Padrao().SetTempoEsperaMs(100);
        // Must come after the clock is fixed, since the demo is stamped with Now.
        CriarDemoERP(TSessao::Padrao(), TDateTime::Now());

        // Dir ends in a slash because the helpers append "ONLINE/" and "REMESSA/" straight onto
        // it.
        Dir = FPasta.path() + QStringLiteral("/ruxo/");
        for (const char* p : {"ONLINE", "REMESSA"})
            QDir().mkpath(Dir + QString::fromLatin1(p));

        // The in-memory table handed to every import as FCDS; its four columns must exist and
        // CreateDataSet must run before Importa or ImportaLote uses it.
        AdicionaCampoInteiro(Lista, QStringLiteral("INDICE"));
        AdicionaCampoTexto(Lista, QStringLiteral("NOME"), 40);
        AdicionaCampoLogico(Lista, QStringLiteral("EXECUTANDO"));
        AdicionaCampoLogico(Lista, QStringLiteral("PROCESSADO"));
        Lista.CreateDataSet();

        // A goods item whose ICMS counts in the document ("D", 18 %), found by its bar code.
        TEST_ITENS item;
        // The item's bar code is what a scanned coupon line is matched by.
        item.Codigo_do_Item = QStringLiteral("000010");
        item.Descricao_do_Item = QStringLiteral("BERMUDA");
        item.Unidade_Fiscal = QStringLiteral("PC");
        item.Tributacao_de_ICMS = QStringLiteral("D");
        item.Aliquota_de_ICMS = Currency(18);
        item.Codigo_de_Barras = QStringLiteral("7890000000109");
        Grava(item);
        // Balance of 20 for the year and month of Hoje, the same period Saldo reads.
        TEST_SDESTQ saldo;
        saldo.Codigo_da_Empresa = QStringLiteral("0001");
        saldo.Codigo_do_Item = QStringLiteral("000010");
        saldo.Ano_Referencia = QStringLiteral("2026");
        saldo.Mes_Referencia = QStringLiteral("03");
        saldo.Saldo_Atual = Currency(20);
        Grava(saldo);
    }

    void TearDown() override
    {
        // Releases the shared controllers before the data module and session they use go away, and
        // removes the drive only after the session is closed.
        Controladores.Libera();
        FDM.reset();
        TSessao::Padrao().Close();
        FUnidade.reset();
        // An empty function puts the real clock back.
        TDateTime::RelogioDeTeste({});
        Log_ = nullptr;
        DefinirUI(nullptr);
        Sys_ = TSys{};
    }

    // Inserts through a DAO built from the object's own class directory and table; the ASSERT ends
    // only this helper, not the calling case.
    static void Grava(const TClasseBase& obj)
    {
        TDaoBDE dao(obj.Classe().Diretorio(), obj.Classe().Tabela());
        ASSERT_TRUE(dao.Inserir(obj));
    }

    // Printer 1 on Hoje, started at 9:45; the coupon value is products minus discount, so
    // Cupom(101, "20", "0.5") carries 19.5.
    static TReg_011 Cupom(int numero, const char* produtos, const char* desconto = "0")
    {
        TReg_011 c;
        c.Numero_do_ECF = 1;
        c.Numero_do_Cupom = numero;
        c.Data = TDateTime::FromDate(Hoje);
        c.Valor_dos_Produtos = C(produtos);
        c.Valor_do_desconto = C(desconto);
        c.Valor_do_Cupom = c.Valor_dos_Produtos - c.Valor_do_desconto;
        c.Horario_de_inicio = TDateTime::Encode(2026, 3, 15, 9, 45);
        return c;
    }

    // The description and additional code follow from the product code, e.g. "000001" gives
    // "PRODUTO 000001"; quantity and price are parsed from text.
    static TReg_012 Item(int cupom, int ordem, const char* codigo, const char* q, const char* p)
    {
        TReg_012 i;
        i.Numero_do_ECF = 1;
        i.Numero_do_Cupom = cupom;
        i.Ordem_do_item = ordem;
        i.Codigo_Produto = QString::fromLatin1(codigo);
        i.Descricao_do_produto = QStringLiteral("PRODUTO ") + i.Codigo_Produto;
        i.Unidade = QStringLiteral("UN");
        i.Quantidade = C(q);
        i.Preco_de_venda = C(p);
        i.IAT = QStringLiteral("A");
        i.Codigo_adicional_informado = i.Codigo_Produto;
        return i;
    }

    // The same record as Ruxo sends it cancelled: a whole coupon, or an item.
    template <class TRegistro>
    static TRegistro Cancelado(TRegistro r)
    {
        // Works on a copy, so any record type with a Cancelado field, such as TReg_011 or
        // TReg_012, can be passed by value.
        r.Cancelado = QStringLiteral("C");
        return r;
    }

    // The due date is always 30 days after Hoje; the condition defaults to "V" and the note to
    // empty.
    static TReg_013 Pagto(int cupom, int forma, const char* valor, const char* condicao = "V", const char* obs = "")
    {
        TReg_013 p;
        p.Numero_do_ECF = 1;
        p.Numero_do_Cupom = cupom;
        p.Forma_de_pagamento = forma;
        p.Valor = C(valor);
        p.Data_de_Vencimento = TDateTime::FromDate(Hoje.addDays(30));
        p.Condicao_de_Pagamento = QString::fromLatin1(condicao);
        p.Observacao = QString::fromLatin1(obs);
        return p;
    }

    // The lines of a coupon file in Ruxo's order: each coupon, its items, its payments.
    struct TArquivoCupons
    {
        // Lines keep the order the records were streamed in; each operator returns the object so
        // calls chain.
        QStringList Linhas;
        TArquivoCupons& operator<<(const TReg_011& r) { Linhas << Ruxo::GerarLinha(r); return *this; }
        TArquivoCupons& operator<<(const TReg_012& r) { Linhas << Ruxo::GerarLinha(r); return *this; }
        TArquivoCupons& operator<<(const TReg_013& r) { Linhas << Ruxo::GerarLinha(r); return *this; }
    };

    // Writes the file in CP1252 into ONLINE. Unless companheiros is false, it adds one-line
    // companion files named by TExecCmd::NomeCompanheiro with 'A' and 'L'.
    void Deposita(const QString& nome, const QStringList& linhas, bool companheiros = true)
    {
        GravarArquivoCp1252(Dir + QStringLiteral("ONLINE/") + nome, linhas);
        if (companheiros) {
            GravarArquivoCp1252(Dir + QStringLiteral("ONLINE/") + TExecCmd::NomeCompanheiro(nome, u'A'), {QStringLiteral("a")});
            GravarArquivoCp1252(Dir + QStringLiteral("ONLINE/") + TExecCmd::NomeCompanheiro(nome, u'L'), {QStringLiteral("l")});
        }
    }

    void Importa(const QString& nome)
    {
        // Runs one file through TExecCmd with the demo company and user, reading from Dir.
        TExecCmd tarefa(true);
        tarefa.FCDS = &Lista;
        tarefa.FControladores = &Controladores;
        tarefa.SetCodigo_da_Empresa(QStringLiteral("0001"));
        tarefa.SetCGC_Empresa(QStringLiteral("12.345.678/0001-95"));
        tarefa.SetCodigo_do_Usuario(QStringLiteral("0001"));
        tarefa.SetNome_do_Usuario(QStringLiteral("OPERADOR DEMO"));
        tarefa.SetNome_Arquivo(nome);
        tarefa.SetDiretorio(Dir);
        tarefa.Execute();
    }

    // The files as the monitoring cycle hands on those of one tick: in batches.
    void ImportaLote(const QStringList& nomes)
    {
        TLoteImportacao::TDados dados;
        dados.Codigo_da_Empresa = QStringLiteral("0001");
        dados.CGC_Empresa = QStringLiteral("12.345.678/0001-95");
        dados.Codigo_do_Usuario = QStringLiteral("0001");
        dados.Nome_do_Usuario = QStringLiteral("OPERADOR DEMO");
        dados.Diretorio = Dir;
        dados.FCDS = &Lista;
        dados.FControladores = &Controladores;
        // The callback executes each batch as soon as it is formed.
        TLoteImportacao::ImportarArquivos(dados, nomes, [](TLoteImportacao& lote) { lote.Executar(); });
    }

    static QVariant Valor(const QString& alias, const QString& sql)
    {
        TQuery q;
        q.SetDatabaseName(alias);
        q.SQL().Add(sql);
        q.Open();
        // An empty result gives a null QVariant, so Conta on an empty table reads 0.
        return q.IsEmpty() ? QVariant() : q.Value(0);
    }
    // A statement on the ERP as someone editing it by hand would run it.
    static void ExecutaSQL(const QString& alias, const QString& sql)
    {
        TQuery q;
        q.SetDatabaseName(alias);
        q.SQL().Add(sql);
        q.ExecSQL();
    }
    static int Conta(const char* tabela)
    {
        // Counts rows of a table in the sales database, named as ":N_VENDAS:NOTAC" and the like.
        return Valor(QStringLiteral("N_VENDAS"),
                     QStringLiteral("select count(*) from \":N_VENDAS:%1\"").arg(QString::fromLatin1(tabela)))
            .toInt();
    }
    static Currency Saldo(const char* item)
    {
        TEST_SDESTQController c;
        // The balance row of company 0001 for the item in Hoje's year and month; the result is
        // dereferenced directly.
        return c.daoSDESTQ
            ->Busca({"Codigo da Empresa", "Codigo do Item", "Ano Referencia", "Mes Referencia"},
                    {QStringLiteral("0001"), QString::fromLatin1(item), QStringLiteral("2026"), QStringLiteral("03")})
            ->Saldo_Atual;
    }
    static std::unique_ptr<TVEN_NOTAC> Documento(const char* numero)
    {
        TVEN_NOTACController c;
        // Looks up the document under series X101 only.
        return c.daoNOTAC->Busca({"Codigo da Empresa", "Numero do Documento", "Serie do Documento"},
                                 {QStringLiteral("0001"), QString::fromLatin1(numero), QStringLiteral("X101")});
    }
    static std::unique_ptr<TVEN_NOTAI> LinhaItem(const char* numero, int item)
    {
        TVEN_NOTAIController c;
        return c.daoNOTAI->Busca({"Codigo da Empresa", "Numero do Documento", "Serie do Documento", "Item do Documento"},
                                 {QStringLiteral("0001"), QString::fromLatin1(numero), QStringLiteral("X101"), item});
    }
    static std::unique_ptr<TVEN_NOTAV> Parcela(const char* numero, const char* sequencia)
    {
        TVEN_NOTAVController c;
        return c.daoNOTAV->Busca({"Codigo da Empresa", "Numero do Documento", "Serie do Documento", "Sequencia"},
                                 {QStringLiteral("0001"), QString::fromLatin1(numero), QStringLiteral("X101"),
                                  QString::fromLatin1(sequencia)});
    }

    QStringList Arquivos(const QString& pasta) const
    {
        // Only plain files, sorted by name, so a subfolder such as REJEITADOS is not listed.
        return QDir(Dir + pasta).entryList(QDir::Files, QDir::Name);
    }

    // A statement the engine will refuse, put straight into the database file or onto the server.
    void Gatilho(const QString& banco, const QString& sql)
    {
        // A server database takes the statement directly. A SQLite drive first has its session
        // closed so the file is not held open, and then the file is named by banco twice, e.g.
        // CADASTRO/CADASTRO.db.
        if (FUnidade->Postgres()) {
            FUnidade->ExecutarNoServidor(sql);
            return;
        }
        TSessao::Padrao().Close();
        const QString arquivo = FPasta.path() + QStringLiteral("/drive/Sistemas/%1/%1.db").arg(banco);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(arquivo.toUtf8().constData(), &db), SQLITE_OK);
        char* erro = nullptr;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erro);
        // The message is copied before it is freed so the failing assertion can still print it.
        const std::string msg = erro ? erro : "";
        sqlite3_free(erro);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << msg;
    }

    bool LogTem(const QString& trecho) const
    {
        // Matches a substring anywhere in any logged line.
        for (const QString& l : Log.LtLog())
            if (l.contains(trecho))
                return true;
        return false;
    }

    TLog Log;
    TUIConsole Ui;
    TMemTable Lista;
    TControladoresCompartilhados Controladores;
    QString Dir;

private:
    // Declared before FUnidade and FDM, so it is destroyed after them and the drive outlives
    // whatever still refers to it.
    QTemporaryDir FPasta;
    std::unique_ptr<TUnidadeTeste> FUnidade;
    std::unique_ptr<TDM_BDE> FDM;
};

}  // namespace TesteImportacao

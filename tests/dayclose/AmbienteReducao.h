/*
 * Gives each day-closing case a fresh data drive inside a temporary folder and takes it down again
 * afterwards. SetUp fixes the clock, the log, the UI port and the company settings in globals,
 * then builds the drive folders, opens the data module over them and creates the schema. TearDown
 * releases the data module before closing the session and dropping the unit, then resets the
 * clock, the reduction step pause, the log pointer, the UI port and Sys_. The helpers build
 * reduction and rate records whose fields are easy to tell apart. They also read or change the
 * VENDAS database directly, on SQLite or on the server the unit reports, so a case can check what
 * was stored without going through the engine.
 */
#pragma once

// A data drive in a temporary folder with the ERP schema of `erp criar` (no demo rows: the
// cases add the day-closing rows they need), the exchange folder RETORNO, a fixed clock on
// 20/03/2026 10:00, a log with a remembering screen and a console UI port that stays quiet.

#include "model/UModel.h"
#include "data/uDM_BDE.h"
#include "engine/uEsquemaERP.h"
#include "dayclose/uImportaReducaoZTeste.h"
#include "support/uLog.h"
#include "dayclose/uReducaoZ.h"
#include "exchange/uRuxo.h"
#include "support/uSys.h"
#include "support/uTelaMemoria.h"
#include "support/uUIConsole.h"
#include "uUnidadeTeste.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

// Each text must be one that Currency::Parse accepts, such as "1000.11", because the parse result
// is dereferenced as it comes; every caller here passes a fixed decimal literal.
inline Currency C(const char* texto) { return *Currency::Parse(QString::fromLatin1(texto)); }
// A day of 2026, in March unless mes says otherwise: Dia(19) is 19/03/2026 and Dia(3, 2) is 3
// February.
inline TDateTime Dia(int dia, int mes = 3) { return TDateTime::Encode(2026, mes, dia); }

class AmbienteReducao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, the fatal failure stops SetUp, and gtest
        // skips the case body.
        ASSERT_TRUE(FPasta.isValid());
        // Every case reads 20/03/2026 10:00 as now, so any date worked out from the current time
        // is fixed.
        Relogio(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        RegistrarClasses();
        // The log writes to the in-memory screen Tela, which is what lets CorDaLinha read line
        // colours back.
        Log.RichEdit(&Tela);
        Log_ = &Log;
        // Silencioso is set before DefinirUI installs the port. That port comes from UIEmUso,
        // which a subclass may replace.
        UiConsole.Silencioso = true;
        DefinirUI(UIEmUso());
        // Sys_ is rebuilt from its defaults, so no field set by an earlier case leaks in; company
        // 0001 is the code the cases insert their rows under.
        Sys_ = TSys{};
        Sys_.Codigo_da_Empresa = QStringLiteral("0001");
        Sys_.CGC_da_Empresa = QStringLiteral("12.345.678/0001-95");
        Sys_.Nome_Fantasia_Empresa = QStringLiteral("LOJA DEMO");
        Sys_.Codigo_do_Usuario = QStringLiteral("0007");
        Sys_.Numero_Controle_Dia = QStringLiteral("000042");
        Sys_.Numero_do_ECF = QStringLiteral("01");

        // The loop below makes Raiz/Sistemas/<area> for each of the ten areas listed; VENDAS is
        // where Bruto and ExecutaBruto find VENDAS.db.
        Raiz = FPasta.path() + QStringLiteral("/drive");
        for (const char* p : {"VENDAS", "CADASTRO", "CTACOR", "CTAREC", "CTAPAG", "ESTOQUE", "ICMS_IPI", "CHEQREC",
                              "COMPRAS", "UTILITAR"})
            QDir().mkpath(Raiz + QStringLiteral("/Sistemas/") + QString::fromLatin1(p));
        // The unit is made before the data module, which is built over Raiz with the default
        // session; TearDown drops the two in the reverse order.
        FUnidade = std::make_unique<TUnidadeTeste>(Raiz);
        // The schema is made below: a fresh server database has none yet.
        FDM = std::make_unique<TDM_BDE>(QStringList{Raiz}, TSessao::Padrao(), false);
        // The case stops if building the data module left Sys_.Fechar set.
        ASSERT_FALSE(Sys_.Fechar);
        TSessao::Padrao().SetTempoEsperaMs(100);
        CriarEsquemaERP(TSessao::Padrao());

        // Dir keeps its trailing slash, so names are appended directly: Dir + "RETORNO" is the
        // folder that Retorno() lists.
        Dir = FPasta.path() + QStringLiteral("/ruxo/");
        QDir().mkpath(Dir + QStringLiteral("RETORNO"));
    }

    void TearDown() override
    {
        // The data module is released before the session is closed and the unit dropped, which is
        // the reverse of SetUp's order.
        FDM.reset();
        TSessao::Padrao().Close();
        FUnidade.reset();
        // The clock and the reduction step pause are reset, so whatever a case or a subclass set
        // does not carry over into the next case.
        TDateTime::RelogioDeTeste({});
        DefinirPausaPassoReducaoZ(-1);
        Log_ = nullptr;
        DefinirUI(nullptr);
        Sys_ = TSys{};
    }

    // Subclasses override this to put their own port in place; SetUp calls it only after the
    // console's Silencioso flag is set.
    virtual IUIPort* UIEmUso() { return &UiConsole; }

    static void Relogio(QDateTime agora)
    {
        // The lambda holds its own copy of agora, so the clock stays frozen at that instant
        // however long the case runs.
        TDateTime::RelogioDeTeste([agora] { return agora; });
    }

    // A reduction whose every field differs from the others, so a value in the wrong column shows.
    static TReg_017 Reducao(int pk, TDateTime data, int ecf = 1, int cro = 3)
    {
        TReg_017 z;
        z.PK_Cupom = pk;
        // The COO and counter fields move with pk, while the money totals are the same for every
        // pk. For example, pk 2 gives COO 102 to 202, CRZ 42 and a Z COO of 302.
        z.COO_Inicial = 100 + pk;
        z.COO_Final = 200 + pk;
        z.GT_Inicial = C("1000.11");
        z.GT_Final = C("2000.22");
        z.CRZ = 40 + pk;
        z.Total_Cancelados = C("3.33");
        z.Total_Acrescimo = C("4.44");
        z.Total_Descontos = C("5.55");
        z.Total_Isento = C("6.66");
        z.Total_nao_incidencia = C("7.77");
        z.Total_de_Substituicao = C("8.88");
        z.Data_Reducao = data;
        z.Numero_do_ECF = ecf;
        z.Total_Bruto = C("9999.99");
        z.COO_Reducao_Z = 300 + pk;
        z.Cancelado_ISS = C("1.01");
        z.Acrescimo_ISS = C("1.02");
        z.Desconto_ISS = C("1.03");
        z.Isento_ISS = C("1.04");
        z.Nao_incidente_ISS = C("1.05");
        z.Substituicao_tributaria_ISS = C("1.06");
        z.Numero_de_Serie_do_ECF = QStringLiteral("BE0910SERIE");
        z.Numero_do_CRO = cro;
        return z;
    }

    static TReg_018 Aliquota(int pk, const char* servico, const char* aliquota, const char* base, const char* valor,
                             int indice, int ecf = 1)
    {
        TReg_018 r;
        r.PK_Cupom = pk;
        r.Numero_do_ECF = ecf;
        r.Servico = QString::fromLatin1(servico);
        // Rate, base and value all go through C, so they must be decimal texts; servico is kept as
        // given, even when empty.
        r.Aliquota = C(aliquota);
        r.Base_de_calculo = C(base);
        r.Valor_Imposto = C(valor);
        r.Indice_da_aliquota = indice;
        return r;
    }

    // What the database file holds, read past the engine; one "a|b|c" text per row.
    QStringList Bruto(const QString& sql) const
    {
        QStringList r;
        // On a server drive the query goes to N_VENDAS, and each value is written out the way
        // SQLite would write it, so the expected rows read the same on both backends.
        if (FUnidade->Postgres()) {
            try {
                for (const QVariantList& valores : FUnidade->ConsultarNoServidor(sql, QStringLiteral("N_VENDAS"))) {
                    QStringList linha;
                    for (const QVariant& v : valores)
                        linha << (v.isNull() ? QStringLiteral("<null>") : TUnidadeTeste::TextoComoSQLite(v));
                    r << linha.join(u'|');
                }
            } catch (const Exception& e) {
                // A failed query becomes a test failure plus an empty or partial list, not an
                // exception that escapes to the case.
                ADD_FAILURE() << e.Message().toStdString();
            }
            return r;
        }
        // On SQLite the file is opened read-only on a separate handle, so reading never writes
        // through it.
        const QString arquivo = Raiz + QStringLiteral("/Sistemas/VENDAS/VENDAS.db");
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(arquivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "abrir " << arquivo.toStdString();
            // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed
            // on this path as well.
            sqlite3_close(db);
            return r;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << " em " << sql.toStdString();
            sqlite3_close(db);
            return r;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList linha;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                // SQL NULL comes back as a null pointer and is written as <null>; numbers come
                // back as their text, so count(*) reads as "3".
                linha << (t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QStringLiteral("<null>"));
            }
            r << linha.join(u'|');
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return r;
    }

    // A change made behind the engine's back, with its connection closed.
    void ExecutaBruto(const QString& sql) const
    {
        if (FUnidade->Postgres()) {
            // On the server the statement runs on N_VENDAS without closing anything, and a throw
            // becomes a failed expectation.
            EXPECT_NO_THROW(FUnidade->ExecutarNoServidor(sql, QStringLiteral("N_VENDAS")));
            return;
        }
        // On SQLite the engine's session is closed before the file is written through a handle of
        // its own.
        TSessao::Padrao().Close();
        const QString arquivo = Raiz + QStringLiteral("/Sistemas/VENDAS/VENDAS.db");
        sqlite3* db = nullptr;
        // A failed ASSERT here returns only from ExecutaBruto, not from the calling case, so the
        // case goes on running after a failed open.
        ASSERT_EQ(sqlite3_open(arquivo.toUtf8().constData(), &db), SQLITE_OK);
        char* erro = nullptr;
        // sqlite3_exec runs every statement in the text, so several statements separated by ';'
        // can be passed in one call.
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erro);
        EXPECT_EQ(rc, SQLITE_OK) << (erro ? erro : "");
        sqlite3_free(erro);
        sqlite3_close(db);
    }

    // Makes the database refuse inserts into `tabela` (when `condicao` holds) with `mensagem`,
    // by a trigger of whichever backend the drive is on.
    void Recusa(const char* tabela, const char* condicao, const char* mensagem) const
    {
        const QString t = QString::fromLatin1(tabela), c = QString::fromLatin1(condicao),
                      m = QString::fromLatin1(mensagem);
        // The table, condition and message are put into the SQL as given. On SQLite,
        // Recusa("ECF_T", "", "x") makes a trigger recusa before insert on "ECF_T" whose body is
        // select raise(abort, 'x'), and a condition adds "when <condicao>" before the body. Only
        // one trigger named recusa exists at a time, so SemRecusa must run before the next Recusa.
        if (FUnidade->Postgres())
            ExecutaBruto(QStringLiteral("create function recusa() returns trigger language plpgsql as "
                                        "$$ begin raise exception '%1'; end $$; "
                                        "create trigger recusa before insert on \"%2\" for each row %3 "
                                        "execute function recusa()")
                             .arg(m, t, c.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(c)));
        else
            ExecutaBruto(QStringLiteral("create trigger recusa before insert on \"%1\" %2 "
                                        "begin select raise(abort, '%3'); end")
                             .arg(t, c.isEmpty() ? QString() : QStringLiteral("when %1").arg(c), m));
    }

    void SemRecusa(const char* tabela) const
    {
        // The table is needed only by the server's drop trigger; there the function goes too, so
        // Recusa can create it again.
        if (FUnidade->Postgres())
            ExecutaBruto(QStringLiteral("drop trigger recusa on \"%1\"; drop function recusa()")
                             .arg(QString::fromLatin1(tabela)));
        else
            ExecutaBruto(QStringLiteral("drop trigger recusa"));
    }

    int Contagem(const char* tabela) const
    {
        const QStringList r = Bruto(QStringLiteral("select count(*) from \"%1\"").arg(QString::fromLatin1(tabela)));
        // -1 stands for a count that could not be read, because Bruto returns no rows when its
        // query fails.
        return r.isEmpty() ? -1 : r.first().toInt();
    }

    // The log's lines as plain text, framing and padding removed.
    QStringList Linhas() const
    {
        QStringList r;
        // Only the edge bars and the outer spaces go. For example, "|Ok     : Redução Z ...   |"
        // becomes "Ok     : Redução Z ...", and the padding after the tag stays.
        for (QString l : Log.LtLog()) {
            l = l.trimmed();
            if (l.startsWith(u'|'))
                l.remove(0, 1);
            if (l.endsWith(u'|'))
                l.chop(1);
            r << l.trimmed();
        }
        return r;
    }

    // The colour of the screen line holding `texto`; 0xFFFFFFFF when none does.
    uint CorDaLinha(const QString& texto) const
    {
        // Lines are searched in order, and the first piece whose text contains texto decides the
        // result, so texto must be specific enough to hit the intended line.
        for (const TTelaMemoria::TLinha& linha : Tela.Linhas) {
            for (const TTelaMemoria::TPeca& p : linha)
                if (p.Texto.contains(texto))
                    return p.Cor;
        }
        return 0xFFFFFFFF;
    }

    // Only files are listed, sorted by name; subfolders of RETORNO do not appear.
    QStringList Retorno() const { return QDir(Dir + QStringLiteral("RETORNO")).entryList(QDir::Files, QDir::Name); }

    // FPasta is declared first, so it is destroyed last, after the unit and the data module whose
    // files live inside it.
    QTemporaryDir FPasta;
    QString Raiz;
    QString Dir;
    std::unique_ptr<TUnidadeTeste> FUnidade;
    std::unique_ptr<TDM_BDE> FDM;
    TTelaMemoria Tela;
    // Log is declared after Tela, so it is destroyed first, while the screen it writes to still
    // exists.
    TLog Log;
    TUIConsole UiConsole;
};

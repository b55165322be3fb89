/*
 * Sets up a throwaway data drive, fills Ruxo's ONLINE folder with coupon files, runs the importer
 * executable as a child process and then inspects the result. The order a test follows is
 * CriaUnidade, then DepositaCupons (or CopiaPasta to reuse a prepared root), then either
 * Importador, or IniciaImportador and Termina when several runs must overlap, and finally Estado.
 * The fixed day Hoje ties the parts together: it is the clock while the demo company is created,
 * the date of every coupon and the date argument of each importer run. Estado opens the SQLite
 * files read-only with no session, so it sees what the child process committed.
 */
#pragma once
// The fixture of the importer-as-a-process tests: a data drive with the demo company and Ruxo's
// folders under one root, coupon files written line by line, the importer's runs, and what the
// ERP and the folders hold afterwards, read straight from the database files.

#include "support/Currency.h"
#include "support/TDateTime.h"
#include "model/UModel.h"
#include "support/uCp1252.h"
#include "data/uDM_BDE.h"
#include "engine/uEsquemaERP.h"
#include "coupon/uExecCMD.h"
#include "exchange/uRuxoLayout.h"
#include "engine/uSessao.h"
#include "support/uSys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace ArquivosTeste {

// Dates in the files and the importer's date argument both come from here, so a run never depends
// on the real day.
inline const QDate Hoje(2026, 3, 15);

// Parses a decimal literal such as "30" and dereferences the result directly, so the text must be
// one Currency::Parse accepts.
inline Currency C(const char* texto) { return *Currency::Parse(QString::fromLatin1(texto)); }

inline QString Drive(const QString& raiz) { return raiz + QStringLiteral("/drive"); }
// Unlike Drive, this path ends in a slash, which is why callers append "ONLINE/" or "REMESSA"
// directly.
inline QString Ruxo(const QString& raiz) { return raiz + QStringLiteral("/ruxo/"); }

inline void CriaUnidade(const QString& raiz)
{
    // The demo data is created at Hoje 10:30, the same clock the importer is given.
    TDateTime::RelogioDeTeste([] { return QDateTime(Hoje, QTime(10, 30, 0)); });
    RegistrarClasses();
    for (const char* p : {"VENDAS", "CADASTRO", "CTACOR", "CTAREC", "CTAPAG", "ESTOQUE", "ICMS_IPI", "CHEQREC",
                          "COMPRAS", "UTILITAR"})
        QDir().mkpath(Drive(raiz) + QStringLiteral("/Sistemas/") + QString::fromLatin1(p));
    for (const char* p : {"ONLINE", "REMESSA"})
        QDir().mkpath(Ruxo(raiz) + QString::fromLatin1(p));
    {
        TDM_BDE dm(QStringList{Drive(raiz)});
        CriarDemoERP(TSessao::Padrao(), TDateTime::Now());
        // The session is closed while the data module is still in scope, before the demo company's
        // files are used by other processes.
        TSessao::Padrao().Close();
    }
    // Resets the global system settings and the test clock, so nothing from setup leaks into later
    // code in the test process.
    Sys_ = TSys{};
    TDateTime::RelogioDeTeste({});
}

// `quantos` coupons from number `primeiro` on, two demo items each and one payment, in Ruxo's
// order; every third coupon is paid in instalments.
inline QStringList LinhasCupons(int quantos, int primeiro)
{
    QStringList linhas;
    const char* const itens[] = {"000001", "000002", "000003"};
    for (int n = primeiro; n < primeiro + quantos; ++n) {
        TReg_011 c;
        c.Numero_do_ECF = 1;
        c.Numero_do_Cupom = n;
        c.Data = TDateTime::FromDate(Hoje);
        c.Valor_dos_Produtos = C("30");
        c.Valor_do_Cupom = C("30");
        c.Horario_de_inicio = TDateTime::Encode(2026, 3, 15, 9, 45);
        linhas << Ruxo::GerarLinha(c);
        for (int ordem = 1; ordem <= 2; ++ordem) {
            TReg_012 i;
            i.Numero_do_ECF = 1;
            i.Numero_do_Cupom = n;
            i.Ordem_do_item = ordem;
            i.Codigo_Produto = QString::fromLatin1(itens[(n + ordem) % 3]);
            i.Descricao_do_produto = QStringLiteral("PRODUTO ") + i.Codigo_Produto;
            i.Unidade = QStringLiteral("UN");
            i.Quantidade = Currency(ordem);
            i.Preco_de_venda = C("10");
            i.IAT = QStringLiteral("A");
            i.Codigo_adicional_informado = i.Codigo_Produto;
            linhas << Ruxo::GerarLinha(i);
        }
        TReg_013 p;
        p.Numero_do_ECF = 1;
        p.Numero_do_Cupom = n;
        p.Forma_de_pagamento = 1;
        p.Valor = C("30");
        // The payment falls due 30 days after Hoje, on 2026-04-14.
        p.Data_de_Vencimento = TDateTime::FromDate(Hoje.addDays(30));
        p.Condicao_de_Pagamento = QStringLiteral("V");
        linhas << Ruxo::GerarLinha(p);
    }
    return linhas;
}

inline void DepositaCupons(const QString& raiz, const QString& nome, int quantos, int primeiro)
{
    const QString online = Ruxo(raiz) + QStringLiteral("ONLINE/");
    GravarArquivoCp1252(online + nome, LinhasCupons(quantos, primeiro));
    // Each coupon file gets two companion files named by NomeCompanheiro with 'A' and 'L', each
    // holding a single line.
    GravarArquivoCp1252(online + TExecCmd::NomeCompanheiro(nome, u'A'), {QStringLiteral("a")});
    GravarArquivoCp1252(online + TExecCmd::NomeCompanheiro(nome, u'L'), {QStringLiteral("l")});
}

inline bool CopiaPasta(const QString& de, const QString& para)
{
    QDirIterator it(de, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    if (!QDir().mkpath(para))
        return false;
    while (it.hasNext()) {
        const QString origem = it.next();
        // The destination is the source path with the `de` prefix replaced by `para`, so `de` must
        // be spelled exactly as the iterator returns it.
        const QString destino = para + origem.mid(de.size());
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(destino))
                return false;
        } else if (!QFile::copy(origem, destino)) {
            // The copy stops at the first failure and leaves whatever was already copied;
            // QFile::copy also fails when the destination file exists.
            return false;
        }
    }
    return true;
}

struct TRodada
{
    // These defaults describe a run that did not finish until Termina fills in the real values.
    QProcess::ExitStatus Saida = QProcess::CrashExit;
    int Codigo = -1;
    QString Log;     // the run's operation log
    QString Erros;   // standard error: the statement trace when asked for
};

inline QProcess* IniciaImportador(const QString& raiz, const QList<std::pair<QString, QString>>& ambiente = {},
                                  const QStringList& extras = {})
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables are removed from the inherited environment, so only values passed in
    // `ambiente` reach the child.
    env.remove(QStringLiteral("TESKVADO_MATAR_APOS"));
    env.remove(QStringLiteral("TESKVADO_SQL"));
    for (const auto& [k, v] : ambiente)
        env.insert(k, v);
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(TV_IMPORTADOR),
             QStringList{Drive(raiz), Ruxo(raiz), Hoje.toString(Qt::ISODate)} + extras);
    // The caller owns the returned process; Termina deletes it, and starting several before
    // calling Termina lets runs overlap.
    return p;
}

inline TRodada Termina(QProcess* p)
{
    TRodada r;
    // Waits at most 60 seconds; status, exit code and output are then read whatever the wait
    // returned.
    p->waitForFinished(60000);
    r.Saida = p->exitStatus();
    r.Codigo = p->exitCode();
    r.Log = QString::fromUtf8(p->readAllStandardOutput());
    r.Erros = QString::fromUtf8(p->readAllStandardError());
    delete p;
    return r;
}

inline TRodada Importador(const QString& raiz, const QList<std::pair<QString, QString>>& ambiente = {},
                          const QStringList& extras = {})
{
    return Termina(IniciaImportador(raiz, ambiente, extras));
}

// Columns are joined with '=' and rows with ' ', so a count reads as "3" and balances as "000001=5
// 000002=3"; if the file cannot be opened or the statement prepared, the QVariant stays invalid
// and toInt gives 0.
inline QVariant Consulta(const QString& arquivo, const char* sql)
{
    sqlite3* db = nullptr;
    QVariant r;
    if (sqlite3_open_v2(arquivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            QStringList linhas;
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList campos;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    campos << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                linhas << campos.join(u'=');
            }
            r = linhas.join(u' ');
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return r;
}

struct TEstado
{
    int Documentos = 0;
    int Itens = 0;
    int Parcelas = 0;
    int Diario = 0;
    int Remessas = 0;
    QString Saldos;        // item=balance, for every stock row
    QStringList Sobras;    // anything left in ONLINE/ and below it
};

// Counts come from VENDAS.db and balances from ESTOQUE.db; shipments are the RM*.R files in
// REMESSA, and leftovers are every ONLINE file except ".trava" ones, named relative to the Ruxo
// root, as in "ONLINE/name".
inline TEstado Estado(const QString& raiz)
{
    const QString vendas = Drive(raiz) + QStringLiteral("/Sistemas/VENDAS/VENDAS.db");
    const QString estoque = Drive(raiz) + QStringLiteral("/Sistemas/ESTOQUE/ESTOQUE.db");
    TEstado e;
    e.Documentos = Consulta(vendas, "select count(*) from NOTAC").toInt();
    e.Itens = Consulta(vendas, "select count(*) from NOTAI").toInt();
    e.Parcelas = Consulta(vendas, "select count(*) from NOTAV").toInt();
    e.Diario = Consulta(vendas, "select count(*) from TESK_IMPORTADOS").toInt();
    e.Saldos = Consulta(estoque, "select \"Codigo do Item\", \"Saldo Atual\" from SDESTQ order by 1").toString();
    e.Remessas = int(QDir(Ruxo(raiz) + QStringLiteral("REMESSA")).entryList({QStringLiteral("RM*.R")}, QDir::Files).size());
    QDirIterator it(Ruxo(raiz) + QStringLiteral("ONLINE"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.endsWith(QStringLiteral(".trava")))
            e.Sobras << f.mid(Ruxo(raiz).size());
    }
    return e;
}

}  // namespace ArquivosTeste

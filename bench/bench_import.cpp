// tv-bench-import: the coupon import's throughput on a data drive of realistic size, with the
// floor of the bare engine measured in the same run. See bench/README.md for the figures.

#include "support/uAlocador.h"
#include "model/UModel.h"
#include "data/uController.h"
#include "support/uCp1252.h"
#include "data/uDM_BDE.h"
#include "uDriveBench.h"
#include "support/uErros.h"
#include "coupon/uExecCMD.h"
#include "coupon/uLoteImportacao.h"
#include "support/uLog.h"
#include "engine/uMemTable.h"
#include "uPisoPostgres.h"
#include "uPisoSQLite.h"
#include "uServidorBench.h"
#include "engine/uQuery.h"
#include "support/uSys.h"
#include "support/uUIConsole.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// Defined only when the valgrind header is present, so the instrumentation macros around the timed
// import are compiled in only on such builds.
#define TV_CALLGRIND 1
#endif

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <ftw.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

const char* const Uso =
    "Uso: tv-bench-import [--arquivos K] [--repeticoes R] [--sem-piso] [--postgres] [--pasta DIR] N\n"
    "  Importa K arquivos (padrão 1) de N cupons cada (N de 1 a 1.000.000, K de 1 a 100.000,\n"
    "  no máximo 1.000.000 cupons ao todo) num drive temporário com 1.000 itens, 200 clientes e\n"
    "  50.000 documentos, e mede a mesma sequência de comandos no SQLite puro (o piso).\n"
    "  --sem-piso   não grava nem reproduz os comandos (só a importação)\n"
    "  --repeticoes R  mede a importação e o piso R vezes (1 a 20, padrão 1), alternados, cada\n"
    "               vez numa cópia nova do drive, e dá as medianas\n"
    "  --pasta DIR  onde criar a pasta temporária (padrão: a pasta temporária do sistema)\n"
    "  --postgres   o drive num servidor PostgreSQL (TESKVADO_TESTE_PG, ou PGHOST, PGPORT,\n"
    "               PGUSER, PGPASSWORD), num banco criado para a execução e apagado no fim;\n"
    "               o piso é a mesma sequência pelo libpq, no mesmo servidor\n";

// Flushes after every write, so each progress line is out before the next long step starts and
// stdout and stderr lines keep their order.
void Escreve(FILE* f, const QString& texto)
{
    const QByteArray b = texto.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fflush(f);
}

// Cupons stays 0 until the positional N is read; the other defaults are the ones the usage text
// gives.
struct TOpcoes
{
    int Cupons = 0;
    int Arquivos = 1;
    int Repeticoes = 1;
    bool Piso = true;
    bool Postgres = false;
    QString Pasta;
};

// Parses as 64-bit so that a number past int's range fails the bounds check instead of wrapping;
// on any failure `valor` is left as it was. For example "1000001" with a maximum of 1000000
// returns false.
bool Inteiro(const QString& texto, int minimo, int maximo, int& valor)
{
    bool ok = false;
    const qlonglong v = texto.toLongLong(&ok);
    if (!ok || v < minimo || v > maximo)
        return false;
    valor = int(v);
    return true;
}

// An option that needs a value but comes last fails the `i + 1 < args.size()` test and falls to
// the final else, as does a second positional argument, so both reject the whole command line.
bool LeOpcoes(const QStringList& args, TOpcoes& o)
{
    bool temN = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--arquivos" && i + 1 < args.size()) {
            if (!Inteiro(args[++i], 1, 100000, o.Arquivos))
                return false;
        } else if (a == u"--repeticoes" && i + 1 < args.size()) {
            if (!Inteiro(args[++i], 1, 20, o.Repeticoes))
                return false;
        } else if (a == u"--pasta" && i + 1 < args.size()) {
            o.Pasta = args[++i];
        } else if (a == u"--sem-piso") {
            o.Piso = false;
        } else if (a == u"--postgres") {
            o.Postgres = true;
        } else if (!temN && !a.startsWith(u'-')) {
            if (!Inteiro(a, 1, 1000000, o.Cupons))
                return false;
            temN = true;
        } else {
            return false;
        }
    }
    // The product is taken in 64 bits because 1,000,000 × 100,000 overflows int; N=1000 with
    // K=1001 gives 1,001,000 and is rejected, and a command line without N is rejected too.
    return temN && qint64(o.Cupons) * o.Arquivos <= 1000000;
}

// --- Leaving nothing behind when interrupted ----------------------------------------------------

#ifdef Q_OS_UNIX
char PastaTemporaria[4096];

// Called by nftw for each entry; failures of `remove` are ignored and 0 is returned so the walk
// goes on. With FTW_DEPTH a directory comes after its contents, so it is already empty when it is
// removed.
int ApagaEntrada(const char* caminho, const struct stat*, int, struct FTW*)
{
    ::remove(caminho);
    return 0;
}

// `_exit` skips destructors, so QTemporaryDir never cleans up after a signal; this walk does it
// instead, using only the static buffer. The exit code follows the 128 + signal convention, e.g.
// 130 for SIGINT.
void AoSinal(int sinal)
{
    // An empty buffer means no path was stored, and nothing is removed.
    if (PastaTemporaria[0])
        nftw(PastaTemporaria, ApagaEntrada, 16, FTW_DEPTH | FTW_PHYS);
    _exit(128 + sinal);
}

// The path is copied with its terminator before the handlers are installed, so a handler never
// reads a partial path. A path of 4096 bytes or more installs no handlers at all, and the signals
// keep their default action.
void ProtegePasta(const QString& pasta)
{
    const QByteArray b = QFile::encodeName(pasta);
    if (size_t(b.size()) >= sizeof PastaTemporaria)
        return;
    std::memcpy(PastaTemporaria, b.constData(), size_t(b.size()) + 1);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        std::signal(s, AoSinal);
}
#else
// Elsewhere nothing is installed; an interrupted run leaves its temporary folder behind.
void ProtegePasta(const QString&) {}
#endif

// --- Measures ---------------------------------------------------------------------------------

QString Carga()
{
    // The first three fields of /proc/loadavg, the 1, 5 and 15 minute averages; "?" where the file
    // does not exist.
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// The resident peak since the last reset, from the kernel's own count; 0 where there is none.
double PicoMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // VmHWM is given in kB, so "VmHWM:   204800 kB" yields 200.0 MiB.
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Writing 5 resets the kernel's peak resident size to the current one. If the file cannot be
// opened, the next PicoMiB reading covers the whole process life instead.
void ZeraPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// --- The drive --------------------------------------------------------------------------------

void CopiaArvore(const QString& de, const QString& para)
{
    // Each destination is the source path with the `de` prefix swapped for `para`. Only files are
    // copied, so empty folders are not recreated. QFile::copy does not overwrite, so the
    // destination must not already hold the files.
    QDirIterator it(de, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString origem = it.next();
        const QString destino = para + origem.mid(de.size());
        QDir().mkpath(QFileInfo(destino).path());
        if (!QFile::copy(origem, destino))
            throw EInOutError(QStringLiteral("Não foi possível copiar %1 para %2").arg(origem, destino));
    }
}

// Used both to create each drive's Sistemas folders and to find the floor's SQLite files, named
// <folder>/<folder>.db.
const char* const PastasERP[] = {"VENDAS", "CADASTRO", "CTACOR", "CTAREC", "CTAPAG",
                                 "ESTOQUE", "ICMS_IPI", "CHEQREC", "COMPRAS", "UTILITAR"};

// `exigeEsquemas`: false for the drive about to get its schema (a server's empty database).
std::unique_ptr<TDM_BDE> AbreDrive(const QString& raiz, bool exigeEsquemas = true)
{
    // mkpath succeeds on folders that already exist, so this runs for fresh and copied drives
    // alike.
    for (const char* p : PastasERP)
        QDir().mkpath(raiz + QStringLiteral("/Sistemas/") + QString::fromLatin1(p));
    auto dm = std::make_unique<TDM_BDE>(QStringList{raiz}, TSessao::Padrao(), exigeEsquemas);
    // The data module reports a failed open through Sys_.Fechar rather than by throwing; the throw
    // stops the caller from working on a drive that is not open.
    if (Sys_.Fechar)
        throw EInOutError(QStringLiteral("Drive não aberto: %1").arg(raiz));
    return dm;
}

// Resets the global Sys_ to its defaults, then fills in the session values the import reads; it
// must run before any drive is opened.
void Sessao()
{
    Sys_ = TSys{};
    Sys_.Codigo_da_Empresa = QStringLiteral("0001");
    Sys_.Nome_Fantasia_Empresa = QStringLiteral("LOJA DEMO");
    Sys_.Atividade_da_Empresa = QStringLiteral("C");
    Sys_.Codigo_do_Usuario = QStringLiteral("0001");
    Sys_.Codigo_do_Cliente = QStringLiteral("000001");
    Sys_.Codigo_do_Vendedor = QStringLiteral("0001");
    Sys_.Codigo_da_Destinacao = QStringLiteral("001");
    Sys_.CFO = QStringLiteral("5102");
    Sys_.Atualiza_Estoque = QStringLiteral("S");
    Sys_.Tipo_Movimento_Estoque = QStringLiteral("S");
    Sys_.Numero_Controle_Dia = QStringLiteral("000001");
    Sys_.Numero_do_CRO = QStringLiteral("01");
}

// The fingerprint of an import's result: three row counts and the stock balance sum. The defaulted
// == compares the double exactly, so every run must produce identical sums.
struct TContagem
{
    qint64 Notac = 0, Notai = 0, Notav = 0;
    double Saldo = 0;
    bool operator==(const TContagem&) const = default;
    QString Texto() const
    {
        return QStringLiteral("NOTAC %1, NOTAI %2, NOTAV %3, soma dos saldos %4")
            .arg(Notac).arg(Notai).arg(Notav).arg(Saldo, 0, 'f', 4);
    }
};

// Returns the first column of the first row; the alias must belong to a drive that is open at that
// moment.
QVariant Valor(const char* alias, const QString& sql)
{
    TQuery q;
    q.SetDatabaseName(QString::fromLatin1(alias));
    q.SQL().Add(sql);
    q.Open();
    return q.Value(0);
}

// Only called inside an AbreDrive scope, before sessao.Close.
TContagem Conta()
{
    TContagem c;
    c.Notac = Valor("N_VENDAS", QStringLiteral("select count(*) from \":N_VENDAS:NOTAC\"")).toLongLong();
    c.Notai = Valor("N_VENDAS", QStringLiteral("select count(*) from \":N_VENDAS:NOTAI\"")).toLongLong();
    c.Notav = Valor("N_VENDAS", QStringLiteral("select count(*) from \":N_VENDAS:NOTAV\"")).toLongLong();
    c.Saldo = Valor("N_ESTOQUE", QStringLiteral("select sum(SDESTQ.\"Saldo Atual\") from \":N_ESTOQUE:SDESTQ\"")).toDouble();
    return c;
}

// --- The import -------------------------------------------------------------------------------

struct TRodada
{
    // Wall time of the import alone; the release of the shared controllers happens after the clock
    // stops.
    double Segundos = 0;
    double SegundosCpu = 0;  // user + system time of the process over the same span
    // Files found in the rejected folder afterwards; Importa's caller counts any nonzero value, or
    // any nonzero Restantes, as a failure.
    int Rejeitados = 0;
    int Restantes = 0;
};

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double Mediana(std::vector<double> valores)
{
    // Only tempos, temposCpu, pisos and razoes are passed here, and all three RESULTADO lines
    // print only when there were no failures, so an empty vector never reaches those lines.
    if (valores.empty())
        return 0;
    std::sort(valores.begin(), valores.end());
    const size_t m = valores.size() / 2;
    // For {3, 1, 2, 4}: sorted 1, 2, 3, 4, m = 2, result (2 + 3) / 2 = 2.5.
    return valores.size() % 2 ? valores[m] : (valores[m - 1] + valores[m]) / 2;
}

QString Lista(const std::vector<double>& valores)
{
    QStringList t;
    for (double v : valores)
        t << QString::number(v, 'f', 2);
    return t.join(QStringLiteral(", "));
}

// What wall time minus this spent waiting: on the disk, mostly.
double SegundosCpu()
{
#ifdef Q_OS_UNIX
    // User plus system time of the whole process, with microseconds turned into seconds; callers
    // take the difference of two readings.
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    const auto s = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return s(uso.ru_utime) + s(uso.ru_stime);
#else
    return 0;
#endif
}

// Eight-digit, zero-padded number, e.g. 7 gives "00000007.S01".
QString NomeArquivo(int n) { return QStringLiteral("%1.S01").arg(n, 8, 10, QChar(u'0')); }

// The monitoring cycle's part of the work: the files in name order, in the cycle's batches, the
// session's shared controllers and the main window's file list kept across files.
TRodada Importa(const QString& ruxo, int arquivos, Bench::TGravadorComandos* gravador)
{
    // The file list the batches get through FCDS; its dataset is created once, before any batch,
    // and the same table serves every file.
    TMemTable lista;
    auto def = [](const char* nome, TTipoCampoMem tipo, int tamanho = 0) {
        TDefCampoMem d;
        d.Nome = QString::fromLatin1(nome);
        d.Tipo = tipo;
        d.Tamanho = tamanho;
        return d;
    };
    lista.AdicionaDef(def("INDICE", TTipoCampoMem::Inteiro));
    lista.AdicionaDef(def("NOME", TTipoCampoMem::Texto, 40));
    lista.AdicionaDef(def("EXECUTANDO", TTipoCampoMem::Logico));
    lista.AdicionaDef(def("PROCESSADO", TTipoCampoMem::Logico));
    lista.CreateDataSet();
    // Shared by every batch of the run and released only after the clock has stopped, so the
    // release time is not measured.
    TControladoresCompartilhados controladores;

    TLoteImportacao::TDados dados;
    dados.Codigo_da_Empresa = Sys_.Codigo_da_Empresa;
    dados.CGC_Empresa = QStringLiteral("12.345.678/0001-95");
    dados.Codigo_do_Usuario = Sys_.Codigo_do_Usuario;
    dados.Nome_do_Usuario = QStringLiteral("OPERADOR DEMO");
    dados.Diretorio = ruxo;
    dados.FCDS = &lista;
    dados.FControladores = &controladores;

    TRodada r;
    const double cpuInicio = SegundosCpu();
    QElapsedTimer relogio;
    relogio.start();
    if (gravador) {
        // The floor replays one transaction per file, so the recording marks where each ends:
        // each file is imported alone.
        for (int n = 1; n <= arquivos; ++n) {
            // One batch per file, so FimDeArquivo marks exactly where each file's statements end.
            TLoteImportacao lote(dados);
            lote.Adiciona(NomeArquivo(n), 0);
            lote.Executar();
            gravador->FimDeArquivo();
        }
    } else {
        QStringList nomes;
        for (int n = 1; n <= arquivos; ++n)
            nomes << NomeArquivo(n);
        // Here ImportarArquivos makes the batches itself from the whole name list; the callback
        // just runs each one.
        TLoteImportacao::ImportarArquivos(dados, nomes, [](TLoteImportacao& lote) { lote.Executar(); });
    }
    r.Segundos = relogio.nsecsElapsed() / 1e9;
    r.SegundosCpu = SegundosCpu() - cpuInicio;
    controladores.Libera();
    // Both counts are taken after the import. A clean run leaves no files in either folder.
    r.Rejeitados = int(QDir(TExecCmd::PastaRejeitados(ruxo)).entryList(QDir::Files).size());
    r.Restantes = int(QDir(ruxo + QStringLiteral("ONLINE")).entryList(QDir::Files).size());
    return r;
}

void PreparaRuxo(const QString& ruxo, const QString& cupons)
{
    for (const char* p : {"ONLINE", "REMESSA"})
        QDir().mkpath(ruxo + QString::fromLatin1(p));
    CopiaArvore(cupons, ruxo + QStringLiteral("ONLINE"));
}

int Executa(const TOpcoes& o, const QString& tmp)
{
    // The coupons are written with this date, and every run of the program sees the same day.
    const QDate hoje(2026, 3, 16);
    // A fixed "now", late on the coupons' day: every run imports the same rows, so the import,
    // the recording and the floor see the same statements.
    TDateTime::RelogioDeTeste([hoje] { return QDateTime(hoje, QTime(21, 30, 0)); });
    // The log and a silent console UI are installed before the session values, and Sessao runs
    // before the first drive is opened; Executa undoes all three at its end.
    RegistrarClasses();
    TLog log;
    Log_ = &log;
    TUIConsole ui;
    ui.Silencioso = true;
    DefinirUI(&ui);
    Sessao();
    TSessao& sessao = TSessao::Padrao();
    const Bench::TEscala escala;
    // At most 1,000,000, since LeOpcoes checks the product, so it fits in an int.
    const int total = o.Cupons * o.Arquivos;
    const QString cargaInicio = Carga();
    // On a server the drives' folders keep only BANCO.INI and the till's folders; copying a
    // drive is copying its folder and making its database from the original's as a template.
    std::unique_ptr<Bench::TServidorBench> servidor;
    if (o.Postgres)
        servidor = std::make_unique<Bench::TServidorBench>();
    // On a server a drive is both a folder and a database, so copying and deleting must handle
    // both; with SQLite only the folder exists.
    auto copiaDrive = [&](const QString& de, const QString& para) {
        CopiaArvore(de, para);
        if (servidor)
            servidor->CopiarDrive(de, para);
    };
    auto apagaDrive = [&](const QString& raiz) {
        QDir(raiz).removeRecursively();
        if (servidor)
            servidor->Apagar(raiz);
    };

    Escreve(stdout, QStringLiteral("tv-bench-import: %1 arquivo(s) de %2 cupons = %3 cupons; carga no início %4\n")
                        .arg(o.Arquivos).arg(o.Cupons).arg(total).arg(cargaInicio));
    if (servidor)
        Escreve(stdout, QStringLiteral("servidor: %1; bancos %2_*\n").arg(servidor->Descricao(), servidor->Prefixo()));

    QElapsedTimer relogio;
    relogio.start();
    // Built and filled once; every run works on a fresh copy of it, so each run starts from the
    // same rows.
    const QString base = tmp + QStringLiteral("/base");
    if (servidor)
        servidor->NovoDrive(base);
    {
        // The base drive has no schema yet (on a server its database is empty), so the schema
        // check is off; PovoarDrive creates the schema.
        auto dm = AbreDrive(base, false);
        Bench::PovoarDrive(escala, TDateTime::Now());
        // The session is closed inside the scope, before the data module is destroyed, and the
        // same order is kept in every later scope.
        sessao.Close();
    }
    const double sDrive = relogio.nsecsElapsed() / 1e9;

    relogio.restart();
    const QString cupons = tmp + QStringLiteral("/cupons");
    QDir().mkpath(cupons);
    for (int a = 0; a < o.Arquivos; ++a) {
        const QString nome = NomeArquivo(a + 1);
        // Coupon numbers continue after the existing documents and never repeat across files. With
        // 50,000 documents and 100 coupons per file, file 1 starts at 50001 and file 2 at 50101.
        const int primeiro = escala.Documentos + 1 + a * o.Cupons;
        GravarArquivoCp1252(cupons + u'/' + nome, Bench::LinhasCupons(primeiro, o.Cupons, hoje, escala));
        // Each coupon file gets an A and an L companion of one line each, named by
        // NomeCompanheiro.
        GravarArquivoCp1252(cupons + u'/' + TExecCmd::NomeCompanheiro(nome, u'A'), {QStringLiteral("A")});
        GravarArquivoCp1252(cupons + u'/' + TExecCmd::NomeCompanheiro(nome, u'L'), {QStringLiteral("L")});
    }
    Escreve(stdout, QStringLiteral("drive: %1 itens, %2 clientes, %3 documentos em %4 s; arquivos de cupons em %5 s\n")
                        .arg(escala.Itens).arg(escala.Clientes).arg(escala.Documentos)
                        .arg(sDrive, 0, 'f', 1).arg(relogio.nsecsElapsed() / 1e9, 0, 'f', 1));

    // First the import recording what it runs, on a fresh copy of the drive. It also warms the
    // file cache, so that the timed run after it does not pay for the copies just made.
    std::unique_ptr<Bench::TGravadorComandos> gravador;
    TRodada gravada;
    TContagem contagemGravada;
    if (o.Piso) {
        const QString cap = tmp + QStringLiteral("/captura");
        copiaDrive(base, cap);
        PreparaRuxo(cap + QStringLiteral("/ruxo/"), cupons);
        gravador = std::make_unique<Bench::TGravadorComandos>(tmp + QStringLiteral("/comandos.bin"));
        {
            auto dm = AbreDrive(cap);
            // The observer sees each translated statement with its parameters. It is removed
            // before Conta, so the counting queries are not recorded into what the floor replays.
            sessao.SetObservador([g = gravador.get()](const TTraducao& t, const TParams& p) { g->Observa(t, p); });
            gravada = Importa(cap + QStringLiteral("/ruxo/"), o.Arquivos, gravador.get());
            sessao.SetObservador({});
            // Closed before any replay reads comomandos.bin.
            gravador->Fecha();
            contagemGravada = Conta();
            sessao.Close();
        }
        apagaDrive(cap);
    }

    // The import as the program runs it, with nothing watching, then the floor, each on a fresh
    // copy of the drive; with --repeticoes the pair again, alternating, so that a machine whose
    // speed drifts between minutes slows both sides of a pair alike. The medians are reported.
    auto importa = [&](TRodada& rodada, double& pico, TContagem& contagem) {
        const QString imp = tmp + QStringLiteral("/importacao");
        copiaDrive(base, imp);
        PreparaRuxo(imp + QStringLiteral("/ruxo/"), cupons);
        {
            auto dm = AbreDrive(imp);
            // Reset after the drive is opened and read right after the import, so the peak covers
            // the import and no earlier step.
            ZeraPico();
#ifdef TV_CALLGRIND
            // Under callgrind --instr-atstart=no only the timed import is profiled; elsewhere no-ops.
            CALLGRIND_START_INSTRUMENTATION;
#endif
            rodada = Importa(imp + QStringLiteral("/ruxo/"), o.Arquivos, nullptr);
#ifdef TV_CALLGRIND
            CALLGRIND_STOP_INSTRUMENTATION;
#endif
            pico = PicoMiB();
            contagem = Conta();
            sessao.Close();
        }
        apagaDrive(imp);
    };
    auto reproduz = [&](Bench::TResultadoPiso& r, TContagem& contagemPiso) {
        const QString piso = tmp + QStringLiteral("/piso");
        copiaDrive(base, piso);
        if (servidor) {
            // The server replay connects to the floor copy's own database, which copiaDrive made
            // from the base.
            r = Bench::ReproduzirPisoPostgres(tmp + QStringLiteral("/comandos.bin"), gravador->Distintos(), servidor->Conectar(piso));
        } else {
            std::vector<Bench::TBancoPiso> bancos;
            for (const char* p : PastasERP) {
                const QString arquivo = piso + QStringLiteral("/Sistemas/%1/%1.db").arg(QString::fromLatin1(p));
                // Only the folders whose database file exists are handed to the replay.
                if (QFileInfo::exists(arquivo))
                    bancos.push_back({QStringLiteral("N_") + QString::fromLatin1(p), arquivo});
            }
            r = Bench::ReproduzirPiso(tmp + QStringLiteral("/comandos.bin"), gravador->Distintos(), bancos);
        }
        {
            // The floor's result is counted through the same drive code as the import, so the
            // three fingerprints are comparable.
            auto dm = AbreDrive(piso);
            contagemPiso = Conta();
            sessao.Close();
        }
        apagaDrive(piso);
    };

    int falhas = 0;
    std::vector<double> tempos, temposCpu, pisos, razoes;
    double pico = 0;
    TContagem contagem;
    Bench::TResultadoPiso r;
    // The loop stops at the first failure, so later pairs never run on a run already known to be
    // wrong.
    for (int vez = 1; vez <= o.Repeticoes && falhas == 0; ++vez) {
        TRodada rodada;
        double picoVez = 0;
        TContagem contagemVez;
        importa(rodada, picoVez, contagemVez);
        // Compared with the previous run's count; as long as none differed, that is the first
        // run's.
        if (vez > 1 && !(contagemVez == contagem)) {
            Escreve(stderr, QStringLiteral("ERRO: a importação %1 gravou %2, a primeira %3\n")
                                .arg(vez).arg(contagemVez.Texto(), contagem.Texto()));
            ++falhas;
        }
        contagem = contagemVez;
        pico = std::max(pico, picoVez);
        tempos.push_back(rodada.Segundos);
        temposCpu.push_back(rodada.SegundosCpu);
        const QString vezTexto = o.Repeticoes > 1 ? QStringLiteral(" [%1/%2]").arg(vez).arg(o.Repeticoes) : QString();
        Escreve(stdout, QStringLiteral("importação%6: %1 s (CPU %5 s), %2 cupons/s, pico de memória %3 MiB; %4\n")
                            .arg(rodada.Segundos, 0, 'f', 3).arg(total / rodada.Segundos, 0, 'f', 0).arg(picoVez, 0, 'f', 1)
                            .arg(contagemVez.Texto()).arg(rodada.SegundosCpu, 0, 'f', 3).arg(vezTexto));
        // The recorded run is checked in every round. Without the floor, `gravada` keeps its zero
        // defaults and always passes.
        for (const TRodada& rr : {rodada, gravada}) {
            if (rr.Rejeitados > 0 || rr.Restantes > 0) {
                Escreve(stderr, QStringLiteral("ERRO: %1 arquivo(s) em REJEITADOS, %2 em ONLINE\n").arg(rr.Rejeitados).arg(rr.Restantes));
                for (const QString& l : log.LtLog())
                    if (l.contains(QLatin1StringView("Erro")))
                        Escreve(stderr, l + u'\n');
                ++falhas;
            }
        }
        if (!o.Piso || falhas > 0)
            continue;
        TContagem contagemPiso;
        reproduz(r, contagemPiso);
        pisos.push_back(r.Segundos);
        // The ratio is taken per pair, and the median of these ratios is reported, not the ratio
        // of the two medians.
        razoes.push_back(rodada.Segundos / r.Segundos);
        Escreve(stdout, QStringLiteral("piso %1%8: %2 s; %3 comandos (%4 distintos), %5 linhas gravadas, %6 linhas lidas, %7 transações\n")
                            .arg(servidor ? QStringLiteral("libpq") : QStringLiteral("SQLite"))
                            .arg(r.Segundos, 0, 'f', 3).arg(r.Comandos).arg(gravador->Distintos().size())
                            .arg(r.LinhasGravadas).arg(r.LinhasLidas).arg(r.Arquivos).arg(vezTexto));
        // The timed import, the recorded import and the replay must all end with the same counts,
        // or the floor did not measure the same work.
        if (!(contagem == contagemGravada) || !(contagem == contagemPiso)) {
            Escreve(stderr, QStringLiteral("ERRO: o piso não gravou o que a importação gravou\n  importação: %1\n  gravada:    %2\n  piso:       %3\n")
                                .arg(contagem.Texto(), contagemGravada.Texto(), contagemPiso.Texto()));
            ++falhas;
        }
    }
    // `tempos` has at least one entry here, because the first run is always pushed before any
    // check can stop the loop.
    const double segundos = Mediana(tempos);
    const double cps = total / segundos;
    if (o.Repeticoes > 1 && falhas == 0)
        Escreve(stdout, QStringLiteral("mediana de %1: importação %2 s (CPU %3 s), %4 cupons/s\n")
                            .arg(tempos.size()).arg(segundos, 0, 'f', 3).arg(Mediana(temposCpu), 0, 'f', 3)
                            .arg(cps, 0, 'f', 0));

    if (o.Piso && falhas == 0) {
        const double piso = Mediana(pisos);
        const double razao = Mediana(razoes);
        Escreve(stdout, QStringLiteral("razão importação/piso: %1%3; importação com gravação: %2 s\n")
                            .arg(razao, 0, 'f', 2).arg(gravada.Segundos, 0, 'f', 3)
                            .arg(o.Repeticoes > 1 ? QStringLiteral(" (mediana das razões dos pares %1)")
                                                        .arg(Lista(razoes))
                                                  : QString()));
        // Index use is reported only for the SQLite floor.
        if (!servidor)
            Escreve(stdout, QStringLiteral("consultas sem índice: %1 (fora %2 consultas de estrutura, que não leem linhas)\n")
                                .arg(r.SemIndice.size()).arg(r.Estrutura));
        for (const QString& sem : r.SemIndice)
            Escreve(stdout, QStringLiteral("  ") + sem + u'\n');
        // One machine-readable line; the last .arg fills both %11 (the load) and %12 (the database
        // kind).
        Escreve(stdout, QStringLiteral("RESULTADO banco=%12 arquivos=%1 cupons=%2 s=%3 cps=%4 mem_mib=%5 comandos=%6 linhas=%7 piso_s=%8 razao=%9 sem_indice=%10 carga=%11\n")
                            .arg(o.Arquivos).arg(total).arg(segundos, 0, 'f', 3).arg(cps, 0, 'f', 0)
                            .arg(pico, 0, 'f', 1).arg(r.Comandos).arg(r.LinhasGravadas)
                            .arg(piso, 0, 'f', 3).arg(razao, 0, 'f', 2)
                            .arg(servidor ? QStringLiteral("-") : QString::number(r.SemIndice.size()))
                            .arg(Carga(), servidor ? QStringLiteral("postgres") : QStringLiteral("sqlite")));
    } else if (falhas == 0) {
        Escreve(stdout, QStringLiteral("RESULTADO banco=%1 arquivos=%2 cupons=%3 s=%4 cps=%5 mem_mib=%6 carga=%7\n")
                            .arg(servidor ? QStringLiteral("postgres") : QStringLiteral("sqlite"))
                            .arg(o.Arquivos).arg(total).arg(segundos, 0, 'f', 3).arg(cps, 0, 'f', 0)
                            .arg(pico, 0, 'f', 1).arg(Carga()));
    }

    // These globals are reset only on a normal return; when Executa throws, main reports the error
    // without this teardown.
    DefinirUI(nullptr);
    Log_ = nullptr;
    TDateTime::RelogioDeTeste({});
    return falhas == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Runs before anything else, including the guard process below.
    AjustaAlocador();
    // The process that drops the server's databases of a run once the run is gone.
    if (argc == 2 && qstrcmp(argv[1], Bench::OpcaoGuarda) == 0)
        return Bench::GuardaPostgres();
    // Created only after the guard check, so the guard process runs without a QCoreApplication.
    QCoreApplication app(argc, argv);
    TOpcoes o;
    if (!LeOpcoes(app.arguments().mid(1), o)) {
        Escreve(stderr, QString::fromUtf8(Uso));
        return 2;
    }
    const QString pasta = o.Pasta.isEmpty() ? QDir::tempPath() : o.Pasta;
    // QTemporaryDir replaces the XXXXXX and removes the folder when it goes out of scope, after
    // Executa has returned or thrown.
    QTemporaryDir tmp(pasta + QStringLiteral("/tv-bench-XXXXXX"));
    if (!tmp.isValid()) {
        Escreve(stderr, QStringLiteral("Não foi possível criar uma pasta temporária em %1\n").arg(pasta));
        return 1;
    }
    // Registered only once the folder exists, so a signal deletes this run's folder and nothing
    // else.
    ProtegePasta(tmp.path());
    // Both kinds of exception end up at exit code 1, the same code Executa returns when a check
    // fails.
    try {
        return Executa(o, tmp.path());
    } catch (const Exception& e) {
        Escreve(stderr, QStringLiteral("ERRO: ") + e.Message() + u'\n');
    } catch (const std::exception& e) {
        Escreve(stderr, QStringLiteral("ERRO: ") + QString::fromLocal8Bit(e.what()) + u'\n');
    }
    return 1;
}

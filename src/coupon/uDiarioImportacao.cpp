/*
 * Lets several processes import from one ONLINE folder. A process claims a file by moving it into
 * its own folder under IMPORTANDO, and a lock file beside that folder shows the process is alive.
 * A finished import is recorded by file name and SHA-256 hash in TESK_IMPORTADOS. Reserva claims,
 * Registra records and Libera releases the lock. Recuperar visits only folders whose lock it can
 * take: for each file it either cleans up, when name and hash are already recorded, or restores
 * the cancelled-items store and puts the file back in ONLINE, or among the rejected files when a
 * new file has taken its name.
 */
#include "coupon/uDiarioImportacao.h"

#include "data/uUmaVezPorSessao.h"
#include "support/uCp1252.h"
#include "support/uErros.h"
#include "engine/uEsquemaERP.h"
#include "coupon/uExecCMD.h"
#include "support/uLog.h"
#include "exchange/uMotivoRejeicao.h"
#include "engine/uQuery.h"
#include "engine/uSessao.h"
#include "support/uSha256.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <map>
#include <memory>

namespace DiarioImportacao {

namespace {

// The lock of a folder is a file beside it: IMPORTANDO/<station>.trava.
const QString Sufixo = QStringLiteral(".trava");

QString Caminho(const QString& c) { return QDir::toNativeSeparators(c); }

// The locks of this process's claim folders, one per monitored directory, held while an import
// runs: a live lock is what tells another process's recovery to keep its hands off the folder.
std::map<QString, std::unique_ptr<QLockFile>>& Travas()
{
    // Erasing an entry destroys its QLockFile, which releases the lock.
    static std::map<QString, std::unique_ptr<QLockFile>> travas;
    return travas;
}

QString PastaPropria(const QString& pastaOnline)
{
    const QString reservas = PastaReservas(pastaOnline);
    const QString pasta = reservas + Estacao() + u'/';
    auto& travas = Travas();
    if (travas.find(pasta) == travas.end()) {
        if (!QDir().mkpath(pasta))
            throw EInOutError(QStringLiteral("Não foi possível criar a pasta ") + Caminho(pasta));
        auto trava = std::make_unique<QLockFile>(reservas + Estacao() + Sufixo);
        // A stale time of 0 keeps the lock from being taken over because of its age, so only a
        // released lock can be acquired.
        trava->setStaleLockTime(0);
        // Another process's recovery may hold it a moment while it removes our empty folder.
        if (!trava->tryLock(5000) || !QDir().mkpath(pasta))
            throw EInOutError(QStringLiteral("Não foi possível travar ") + Caminho(reservas + Estacao() + Sufixo));
        // The lock is kept only once it is held; if a throw comes first, the lock object is
        // destroyed along with it.
        travas.emplace(pasta, std::move(trava));
    }
    return pasta;
}

void Remove(const QString& caminho)
{
    // A missing file is not an error; a file that cannot be removed throws.
    if (QFileInfo::exists(caminho) && !QFile::remove(caminho))
        throw EInOutError(QStringLiteral("Erro ao apagar: ") + Caminho(caminho));
}

void Linha(bool erro, const QString& texto)
{
    if (!Log_)
        return;
    if (erro)
        Log_->TextoErro(texto);
    else
        Log_->TextoAtencao(texto);
}

// One claimed file of a process that is gone.
void RecuperaArquivo(const QString& pastaOnline, const QString& reservado)
{
    const QString nome = QFileInfo(reservado).fileName();
    const QByteArray hash = HashArquivo(reservado);
    // HashArquivo gives an empty result when the file cannot be opened.
    if (hash.isEmpty())
        throw EInOutError(QStringLiteral("Não foi possível ler ") + Caminho(reservado));

    // A recorded name and hash means the import was committed. All that remains is to remove the
    // claimed file, its 'A' and 'L' companions in ONLINE, and the saved copy.
    if (Registrado(nome, hash)) {
        Remove(reservado);
        Remove(pastaOnline + TExecCmd::NomeCompanheiro(nome, u'A'));
        Remove(pastaOnline + TExecCmd::NomeCompanheiro(nome, u'L'));
        ApagaCopiaCancelados(reservado);
        Linha(false, QStringLiteral("Importação interrompida do arquivo %1 já gravada: limpeza concluída").arg(nome));
        return;
    }

    // The store of cancelled items goes back to what the interrupted reading found, so the file
    // reads the same when the next cycle imports it.
    const QString copia = CopiaCancelados(reservado);
    // The monitored directory is pastaOnline without "ONLINE/": ".../X/ONLINE/" gives
    // ".../X/CANCELADOS/CANCELADOS.V".
    const QString cancelados = pastaOnline.left(pastaOnline.size() - QStringLiteral("ONLINE/").size()) +
                               QStringLiteral("CANCELADOS/CANCELADOS.V");
    // A copy restores the old content, and a ".SEM" marker means the store did not exist, so it is
    // deleted. With neither, the store is left alone.
    if (QFileInfo::exists(copia)) {
        QFile c(copia);
        if (!c.open(QIODevice::ReadOnly))
            throw EInOutError(QStringLiteral("Não foi possível ler ") + Caminho(copia));
        GravarArquivoAtomico(cancelados, c.readAll());
    } else if (QFileInfo::exists(copia + QStringLiteral(".SEM"))) {
        Remove(cancelados);
    }

    QString destino = pastaOnline + nome;
    bool rejeitado = false;
    if (QFileInfo::exists(destino)) {
        // Ruxo wrote a new file of the same name meanwhile; neither may be lost.
        const QString rejeitados = TExecCmd::PastaRejeitados(pastaOnline.left(pastaOnline.size() - 7));
        QDir().mkpath(rejeitados);
        destino = rejeitados + nome;
        // Suffixes .1, .2 and so on are tried until a name is free.
        for (int n = 1; QFileInfo::exists(destino); ++n)
            destino = rejeitados + nome + u'.' + QString::number(n);
        rejeitado = true;
    }
    if (!QFile::rename(reservado, destino))
        throw EInOutError(QStringLiteral("Não foi possível devolver ") + Caminho(reservado) +
                          QStringLiteral(" para ") + Caminho(destino));
    ApagaCopiaCancelados(reservado);
    const QString linha = QStringLiteral("Importação interrompida do arquivo %1 desfeita: arquivo devolvido para %2")
                              .arg(nome, Caminho(destino));
    // Logged as a warning when the file went back to ONLINE and as an error when it was rejected.
    // Only a rejected file gets a reason recorded.
    Linha(rejeitado, linha);
    if (rejeitado)
        MotivoRejeicao::Registra(destino, MotivoRejeicao::Monta(TTipoRejeicao::Outro, nullptr, linha));
}

}  // namespace

QString Estacao()
{
    QString host = QSysInfo::machineHostName();
    // The host name is made fit for a folder name, and the pid tells processes on one host apart:
    // "caixa 01" with pid 412 gives "caixa_01-412".
    for (QChar& c : host)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    return (host.isEmpty() ? QStringLiteral("local") : host) + u'-' + QString::number(QCoreApplication::applicationPid());
}

QString PastaReservas(const QString& pastaOnline) { return pastaOnline + QStringLiteral("IMPORTANDO/"); }

QString Reserva(const QString& pastaOnline, const QString& nome)
{
    const QString origem = pastaOnline + nome;
    // A file that is not there is not claimed, and the result is an empty path.
    if (!QFileInfo::exists(origem))
        return {};
    const QString destino = PastaPropria(pastaOnline) + nome;
    // A file of the same name already in this process's folder is never overwritten.
    if (QFileInfo::exists(destino))
        throw EInOutError(QStringLiteral("Arquivo já reservado: ") + Caminho(destino));
    if (QFile::rename(origem, destino))
        return destino;
    // The other importer's rename won between the look and ours.
    if (!QFileInfo::exists(origem))
        return {};
    throw EInOutError(QStringLiteral("Não foi possível mover ") + Caminho(origem) + QStringLiteral(" para ") +
                      Caminho(destino));
}

void Libera(const QString& pastaOnline)
{
    // Only releases the lock; the folder stays, and another process's recovery can then take it
    // over.
    Travas().erase(PastaReservas(pastaOnline) + Estacao() + u'/');
}

QString CopiaCancelados(const QString& reservado) { return reservado + QStringLiteral(".CANCELADOS"); }

void GuardaCopiaCancelados(const QString& reservado, bool existia, const QByteArray& conteudo)
{
    const QString copia = CopiaCancelados(reservado);
    // The marker tells RecuperaArquivo that the store did not exist, which an absent copy alone
    // would not tell it.
    if (existia) {
        GravarArquivoAtomico(copia, conteudo);
    } else {
        GravarArquivoAtomico(copia + QStringLiteral(".SEM"), QByteArray());
    }
}

void ApagaCopiaCancelados(const QString& reservado)
{
    const QString copia = CopiaCancelados(reservado);
    Remove(copia);
    Remove(copia + QStringLiteral(".SEM"));
}

QByteArray HashArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Sha256Hex(f);
}

void Garantir()
{
    static TUmaVezPorSessao garantida;
    // GarantirDiarioImportacao runs once for the default session.
    garantida.Garante(TSessao::Padrao(), [](TSessao& s) { GarantirDiarioImportacao(s); });
}

void Registra(const QString& nome, const QByteArray& hash)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("N_VENDAS"));
    q.SQL().Add(QStringLiteral("insert into \":N_VENDAS:TESK_IMPORTADOS\" "
                               "(\"Nome do Arquivo\", \"Hash do Conteudo\", \"Estacao\", \"Data da Importacao\") "
                               "values (:pNome, :pHash, :pEstacao, :pData)"));
    q.ParamByName(QStringLiteral("pNome")).SetAsString(nome);
    // The hash is stored as text, read as Latin-1 bytes.
    q.ParamByName(QStringLiteral("pHash")).SetAsString(QString::fromLatin1(hash));
    q.ParamByName(QStringLiteral("pEstacao")).SetAsString(Estacao());
    q.ParamByName(QStringLiteral("pData")).SetAsDateTime(TDateTime::Now());
    q.ExecSQL();
}

bool Registrado(const QString& nome, const QByteArray& hash)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("N_VENDAS"));
    q.SQL().Add(QStringLiteral("select count(*) from \":N_VENDAS:TESK_IMPORTADOS\" where "
                               "(TESK_IMPORTADOS.\"Nome do Arquivo\" = :pNome) and "
                               "(TESK_IMPORTADOS.\"Hash do Conteudo\" = :pHash)"));
    q.ParamByName(QStringLiteral("pNome")).SetAsString(nome);
    q.ParamByName(QStringLiteral("pHash")).SetAsString(QString::fromLatin1(hash));
    q.Open();
    const bool achou = !q.IsEmpty() && q.AsInteger(0) > 0;
    q.Close();
    return achou;
}

int Recuperar(const QString& diretorio)
{
    const QString pastaOnline = diretorio + QStringLiteral("ONLINE/");
    const QString reservas = PastaReservas(pastaOnline);
    // Without an IMPORTANDO folder there is nothing to recover, and the database is not touched.
    if (!QFileInfo(reservas).isDir())
        return 0;
    Garantir();
    int tratados = 0;
    const QStringList pastas = QDir(reservas).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& estacao : pastas) {
        const QString pasta = reservas + estacao + u'/';
        if (Travas().count(pasta))
            continue;  // our own, alive by definition
        // The lock is held through the cleanup and released at the end, or by the destructor if a
        // throw escapes.
        QLockFile trava(reservas + estacao + Sufixo);
        trava.setStaleLockTime(0);
        if (!trava.tryLock(0))
            continue;  // its process is still importing
        const QStringList arquivos = QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& nome : arquivos) {
            // Copies of the cancelled store are read during their own file's recovery, not
            // recovered as files.
            if (nome.endsWith(QStringLiteral(".CANCELADOS")) || nome.endsWith(QStringLiteral(".CANCELADOS.SEM")))
                continue;
            RecuperaArquivo(pastaOnline, pasta + nome);
            ++tratados;
        }
        // Leftovers: a copy whose file had already gone, a temporary file of an atomic write.
        for (const QString& nome : QDir(pasta).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(pasta + nome);
        QDir().rmdir(pasta);
        trava.unlock();
    }
    // Counts files handled, not folders.
    return tratados;
}

}  // namespace DiarioImportacao

/*
 * Keeps stock shipments that could not reach REMESSA and delivers them later, in the order they
 * were made. Each monitored directory has its own folder under Pasta(), holding numbered
 * ".pendente" entries. During delivery an entry is renamed ".envio" while its bytes sit in REMESSA
 * under a temporary name built from its token, so a crash between steps is completed by the next
 * Entregar. When that folder cannot be written, the shipment waits in a per-directory memory
 * queue, which Entregar empties after the disk entries. Enviar writes directly only when nothing
 * is waiting.
 */
#include "exchange/uRemessaPendente.h"

#include "support/uCp1252.h"
#include "support/uErros.h"
#include "support/uLog.h"
#include "exchange/uRemessa.h"
#include "exchange/uRuxo.h"
#include "exchange/uRuxoLayout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <deque>
#include <map>

namespace RemessaPendente {

namespace {

const QString Pendente = QStringLiteral(".pendente");
const QString Envio = QStringLiteral(".envio");
const QString Temporario = QStringLiteral("~tvpendente");

struct TItemMemoria
{
    QString Origem;
    QByteArray Conteudo;
};

// What one monitored directory has waiting in memory, and the cause last told, so that a cycle
// that meets the same cause again says nothing.
struct TFila
{
    std::deque<TItemMemoria> Memoria;
    QString UltimaCausa;
};

// Empty until DefinirPasta sets it; while empty, Pasta() uses the default location.
QString& PastaDefinida()
{
    static QString pasta;
    return pasta;
}

QString Normalizado(const QString& diretorio)
{
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(diretorio)).absoluteFilePath());
}

// The map is static, so queues and last causes last as long as the process. Keys are normalised,
// so two spellings of one directory share one queue.
TFila& Fila(const QString& diretorio)
{
    static std::map<QString, TFila> filas;
    return filas[Normalizado(diretorio)];
}

QString Caminho(const QString& c) { return QDir::toNativeSeparators(c); }

void Erro(const QString& texto)
{
    if (Log_)
        Log_->TextoErro(texto);
}

void Atencao(const QString& texto)
{
    if (Log_)
        Log_->TextoAtencao(texto);
}

// Entry names: eight-digit sequence, token, coupon file: "00000003-<16 hex>-00004001.S01.pendente".
QString Token(const QString& entrada) { return entrada.section(u'-', 1, 1); }
QString Origem(const QString& entrada)
{
    // "00000003-<token>-00004001.S01.pendente" gives "00004001.S01". Taking everything from the
    // third field on keeps any further '-' in the coupon file name.
    QString resto = entrada.section(u'-', 2);
    for (const QString& sufixo : {Pendente, Envio})
        if (resto.endsWith(sufixo))
            resto.chop(sufixo.size());
    return resto;
}

QStringList Entradas(const QString& pasta, const QString& sufixo)
{
    // Sorting by name puts the zero-padded sequence numbers in delivery order.
    return QDir(pasta).entryList({u'*' + sufixo}, QDir::Files | QDir::Hidden, QDir::Name);
}

QString PastaRemessa(const TRuxo& ruxo) { return ruxo.DirBase() + QStringLiteral("REMESSA"); }

// The waiting entry goes into this program's folder; false when the folder cannot take it.
bool GuardaEmDisco(const QString& diretorio, const QString& origem, const QByteArray& conteudo, QString& causa)
{
    const QString pasta = PastaDoDiretorio(diretorio);
    if (!QDir().mkpath(pasta)) {
        causa = QStringLiteral("Não foi possível criar a pasta ") + Caminho(pasta);
        return false;
    }
    // The new entry gets one past the highest number of either kind, so entries 3 and 5 give 6,
    // and it sorts after everything still waiting or in delivery.
    int ultimo = 0;
    for (const QString& sufixo : {Pendente, Envio})
        for (const QString& e : Entradas(pasta, sufixo))
            ultimo = qMax(ultimo, e.section(u'-', 0, 0).toInt());
    // 64 random bits are written as 16 zero-padded hex digits; this token links the entry to its
    // temporary file in REMESSA.
    const QString token = QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
    const QString nome = QStringLiteral("%1-%2-%3").arg(ultimo + 1, 8, 10, QChar(u'0')).arg(token, origem) + Pendente;
    try {
        // For a person looking into the folder: whose shipments these are.
        const QString dono = pasta + QStringLiteral("DIRETORIO.txt");
        // The file is written only when absent, and a failure to write it also keeps the shipment
        // off the disk.
        if (!QFileInfo::exists(dono))
            GravarArquivoAtomico(dono, Caminho(diretorio).toUtf8());
        GravarArquivoAtomico(pasta + nome, conteudo);
    } catch (const std::exception& e) {
        causa = MensagemDe(e);
        return false;
    }
    return true;
}

void Guarda(const QString& diretorio, const QString& origem, const QByteArray& conteudo)
{
    TFila& fila = Fila(diretorio);
    QString causa;
    // Behind one that waits in memory, a new one on disk would be delivered first.
    if (fila.Memoria.empty() && GuardaEmDisco(diretorio, origem, conteudo, causa))
        return;
    // An empty cause means the disk was skipped because older shipments are already in memory;
    // only a disk failure is logged.
    if (!causa.isEmpty())
        Erro(QStringLiteral("Remessa de estoque do arquivo %1 guardada só na memória até ser entregue: %2").arg(origem, causa));
    fila.Memoria.push_back({origem, conteudo});
}

// Tells a delivery failure once per cause.
void Falhou(TFila& fila, const QString& diretorio, const QString& causa)
{
    // The same cause met in later cycles stays silent. A new cause is told, and so is any cause
    // after a full delivery has cleared UltimaCausa.
    if (causa == fila.UltimaCausa)
        return;
    fila.UltimaCausa = causa;
    Erro(QStringLiteral("Remessa de estoque pendente não entregue (%1 aguardando): %2")
             .arg(Aguardando(diretorio))
             .arg(causa));
}

void Entregue(const QString& origem, const QString& nome)
{
    Atencao(QStringLiteral("Remessa de estoque pendente do arquivo %1 entregue: %2").arg(origem, Caminho(nome)));
}

bool GravaTemporario(const QString& caminho, const QByteArray& conteudo, QString& causa)
{
    QFile f(caminho);
    // Each step runs only if the one before succeeded; a failed close is caught by the error()
    // check that follows.
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(conteudo) == conteudo.size() && f.flush();
    if (ok)
        f.close();
    ok = ok && f.error() == QFileDevice::NoError;
    if (!ok) {
        causa = QStringLiteral("Não foi possível gravar o arquivo ") + Caminho(caminho) + QStringLiteral(": ") +
                f.errorString();
        f.close();
        // A partly written temporary file is removed, so no ".envio" entry can later find it and
        // move it into place.
        QFile::remove(caminho);
    }
    return ok;
}

}  // namespace

void DefinirPasta(const QString& pasta) { PastaDefinida() = pasta; }

QString Pasta()
{
    QString pasta = PastaDefinida();
    if (pasta.isEmpty()) {
        // Beside the Logs folder, which is the program's own folder when it can be written.
        QString base = QFileInfo(TLog::PastaArquivoPadrao()).path();
        // When the Logs folder's parent cannot be written, the per-user application data folder is
        // used.
        if (!QFileInfo(base).isWritable())
            base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        pasta = base + QStringLiteral("/RemessasPendentes");
    }
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

QString PastaDoDiretorio(const QString& diretorio)
{
    // The first 16 hex digits of the SHA-256 of the normalised path name the directory's folder,
    // so a path of any length becomes one short folder name.
    const QByteArray chave =
        QCryptographicHash::hash(Normalizado(diretorio).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return Pasta() + QString::fromLatin1(chave) + u'/';
}

int Aguardando(const QString& diretorio)
{
    const QString pasta = PastaDoDiretorio(diretorio);
    // Counts both kinds of disk entry plus the memory queue; a missing folder adds none.
    return int(Entradas(pasta, Pendente).size() + Entradas(pasta, Envio).size() + Fila(diretorio).Memoria.size());
}

void Enviar(TRemessa& remessa, const QString& diretorio, const QString& origem)
{
    TNumeracaoPasta numeracao = remessa.Numeracao();
    Enviar(remessa, diretorio, origem, numeracao);
}

void Enviar(TRemessa& remessa, const QString& diretorio, const QString& origem, TNumeracaoPasta& numeracao)
{
    TFila& fila = Fila(diretorio);
    // When anything is waiting, the new shipment joins the queue behind it and a delivery is tried
    // at once, so older shipments still reach REMESSA first.
    if (Aguardando(diretorio) > 0) {
        Guarda(diretorio, origem, remessa.Conteudo(rm035));
        Atencao(QStringLiteral("Remessa de estoque do arquivo %1 aguarda as anteriores").arg(origem));
        Entregar(diretorio);
        return;
    }
    try {
        remessa.Gerar(rm035, numeracao);
        return;
    } catch (const std::exception& e) {
        // The cause is kept so that Falhou stays silent when the next delivery meets it again,
        // since the line below already logs it.
        fila.UltimaCausa = MensagemDe(e);
    }
    Erro(QStringLiteral("Arquivo %1 importado, mas a remessa de estoque não foi gravada: %2; ela fica pendente e "
                        "vai para REMESSA quando a pasta aceitar")
             .arg(origem, fila.UltimaCausa));
    Guarda(diretorio, origem, remessa.Conteudo(rm035));
}

int Entregar(const QString& diretorio)
{
    TFila& fila = Fila(diretorio);
    const QString pasta = PastaDoDiretorio(diretorio);
    const TRuxo ruxo(diretorio);
    const QString remessa = PastaRemessa(ruxo);
    TNumeracaoPasta numeracao = ruxo.Remessa()->Numeracao();
    int entregues = 0;

    // A delivery a crash interrupted: the temporary file still there was not renamed yet.
    for (const QString& envio : Entradas(pasta, Envio)) {
        const QString temporario = remessa + u'/' + Temporario + Token(envio);
        // The temporary file is still there only if the crash came before the rename, so that
        // entry is moved now. If it is gone, the shipment was already renamed into place and only
        // the entry is removed.
        if (QFileInfo::exists(temporario)) {
            QString nome;
            try {
                nome = numeracao.Mover(temporario);
            } catch (const std::exception& e) {
                Falhou(fila, diretorio, QStringLiteral("Não foi possível mover ") + Caminho(temporario) +
                                            QStringLiteral(": ") + MensagemDe(e));
                // Stops at the first failure, leaving this ".envio" entry and every later entry
                // for the next call.
                return entregues;
            }
            Entregue(Origem(envio), nome);
            ++entregues;
        }
        QFile::remove(pasta + envio);
    }

    for (const QString& entrada : Entradas(pasta, Pendente)) {
        // REMESSA is checked before each entry, as it can disappear while this loop runs.
        if (!QFileInfo(remessa).isDir()) {
            Falhou(fila, diretorio, QStringLiteral("Pasta não encontrada: %1").arg(Caminho(remessa)));
            return entregues;
        }
        QFile f(pasta + entrada);
        if (!f.open(QIODevice::ReadOnly)) {
            Falhou(fila, diretorio, QStringLiteral("Não foi possível ler ") + Caminho(pasta + entrada));
            return entregues;
        }
        const QByteArray conteudo = f.readAll();
        f.close();
        const QString temporario = remessa + u'/' + Temporario + Token(entrada);
        // "…S01.pendente" becomes "…S01.envio", keeping the same sequence number and token.
        const QString envio = pasta + entrada.chopped(Pendente.size()) + Envio;
        QString causa;
        // First the bytes go into REMESSA under the temporary name, then the entry becomes
        // ".envio", then Mover puts the file in place. A crash between the last two steps is
        // completed by the loop above.
        if (!GravaTemporario(temporario, conteudo, causa)) {
            Falhou(fila, diretorio, causa);
            return entregues;
        }
        // Without the ".envio" mark, a crash after Mover would deliver the same entry a second
        // time.
        if (!QFile::rename(pasta + entrada, envio)) {
            QFile::remove(temporario);
            Falhou(fila, diretorio, QStringLiteral("Não foi possível mover ") + Caminho(pasta + entrada));
            return entregues;
        }
        QString nome;
        try {
            nome = numeracao.Mover(temporario);
        } catch (const std::exception& e) {
            // Back to waiting before the temporary file goes: a ".envio" without it means delivered.
            QFile::rename(envio, pasta + entrada);
            QFile::remove(temporario);
            Falhou(fila, diretorio, MensagemDe(e));
            return entregues;
        }
        // The file is in place, so removing the entry ends its delivery.
        QFile::remove(envio);
        Entregue(Origem(entrada), nome);
        ++entregues;
    }

    // Memory items come after every older disk entry, and each leaves the queue only once its file
    // is in place.
    while (!fila.Memoria.empty()) {
        const TItemMemoria& item = fila.Memoria.front();
        if (!QFileInfo(remessa).isDir()) {
            Falhou(fila, diretorio, QStringLiteral("Pasta não encontrada: %1").arg(Caminho(remessa)));
            return entregues;
        }
        QString nome;
        QString temporario;
        try {
            temporario = GravarArquivoTemporario(remessa, item.Conteudo, numeracao.Nome(numeracao.PrimeiroLivre()));
            nome = numeracao.Mover(temporario);
        } catch (const std::exception& e) {
            if (!temporario.isEmpty())
                QFile::remove(temporario);
            Falhou(fila, diretorio, MensagemDe(e));
            return entregues;
        }
        Entregue(item.Origem, nome);
        fila.Memoria.pop_front();
        ++entregues;
    }
    // Cleared only when everything waiting has been delivered, so the next failure is logged
    // again.
    fila.UltimaCausa.clear();
    return entregues;
}

}  // namespace RemessaPendente

/*
 * Lists rejected coupon files and sends them back to ONLINE. Sufixo, NomeOriginal and
 * ArquivoDeCupom parse names to tell coupon files apart from companions and reason files. Lista
 * reads each file's reason through MotivoRejeicao. Devolve checks every destination before it
 * moves anything, renames the companions and then the coupon file, and reverses the renames
 * already done when one fails.
 */
#include "exchange/uRejeitados.h"

#include "support/uErros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace Rejeitados {

namespace {

QString Nativo(const QString& c) { return QDir::toNativeSeparators(c); }

// The rejection's suffix, ".1" and so on; empty for the first file of a name.
QString Sufixo(const QString& nome)
{
    const qsizetype ponto = nome.lastIndexOf(u'.');
    // "00004001.S01.2" gives ".2". "00004001.S01" gives nothing, because the part before its last
    // dot has no dot. "X.S01.MOTIVO" gives nothing either, because its last part is not all
    // digits.
    if (ponto <= 0 || ponto == nome.size() - 1 || nome.left(ponto).lastIndexOf(u'.') < 0)
        return {};
    const QString resto = nome.mid(ponto + 1);
    for (QChar c : resto)
        if (!c.isDigit())
            return {};
    return nome.mid(ponto);
}

// Ruxo names the companions after the coupon file: ".A" or ".L" and the two characters that
// follow "S" in an eight-point-three name.
QString Companheiro(const QString& original, QChar letra)
{
    const qsizetype ponto = original.lastIndexOf(u'.');
    const QString base = ponto < 0 ? original : original.left(ponto);
    // "00004001.S01" with 'A' gives "00004001.A01". The two characters are taken at positions 10
    // and 11 of the full name, so a name of another shape gets other characters, or fewer.
    return base + u'.' + letra + original.mid(10, 2);
}

// The monitored directory as the INI holds it may lack its closing separator.
QString ComSeparador(const QString& diretorio)
{
    // An empty directory stays empty, so Pasta then gives the relative "ONLINE/REJEITADOS/".
    return diretorio.isEmpty() || diretorio.endsWith(u'/') || diretorio.endsWith(u'\\') ? diretorio : diretorio + u'/';
}

}  // namespace

QString Pasta(const QString& diretorio) { return ComSeparador(diretorio) + QStringLiteral("ONLINE/REJEITADOS/"); }

QString NomeOriginal(const QString& nomeRejeitado)
{
    return nomeRejeitado.left(nomeRejeitado.size() - Sufixo(nomeRejeitado).size());
}

bool ArquivoDeCupom(const QString& nomeRejeitado)
{
    if (nomeRejeitado.endsWith(QStringLiteral(".MOTIVO"), Qt::CaseInsensitive))
        return false;
    const QString original = NomeOriginal(nomeRejeitado);
    const qsizetype ponto = original.lastIndexOf(u'.');
    // The test ignores case, so ".s01" counts; a name without a dot never does.
    return ponto >= 0 && original.mid(ponto + 1).startsWith(u'S', Qt::CaseInsensitive);
}

QList<TArquivoRejeitado> Lista(const QString& diretorio)
{
    QList<TArquivoRejeitado> r;
    const QString pasta = Pasta(diretorio);
    // Hidden files are included and the list is sorted by name; a missing folder lists nothing.
    const QFileInfoList arquivos = QDir(pasta).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : arquivos) {
        if (!ArquivoDeCupom(info.fileName()))
            continue;
        TArquivoRejeitado a;
        a.Nome = info.fileName();
        a.NomeOriginal = NomeOriginal(a.Nome);
        a.Motivo = MotivoRejeicao::Le(info.filePath());
        // When the reason holds no valid time, the file's modification time is used instead.
        a.Data = a.Motivo.Quando.isValid() ? a.Motivo.Quando : info.lastModified();
        r << a;
    }
    return r;
}

QString Devolve(const QString& diretorio, const QString& nome)
{
    const QString pasta = Pasta(diretorio);
    const QString origem = pasta + nome;
    // Only a bare file name that lists as a rejected coupon file is accepted; a name with a
    // separator could point outside the folder.
    if (nome.isEmpty() || nome.contains(u'/') || nome.contains(u'\\') || !ArquivoDeCupom(nome) ||
        !QFileInfo(origem).isFile())
        throw EInOutError(QStringLiteral("%1 não está entre os arquivos rejeitados de %2").arg(nome, Nativo(pasta)));

    const QString online = ComSeparador(diretorio) + QStringLiteral("ONLINE/");
    const QString original = NomeOriginal(nome);
    const QString sufixo = Sufixo(nome);
    // Companions first, the coupon file last; a destination already taken stops it all at once.
    std::vector<std::pair<QString, QString>> movimentos;
    for (QChar letra : {u'A', u'L'}) {
        const QString companheiro = Companheiro(original, letra);
        // A companion is looked for under the same rejection suffix as the coupon file, and it
        // goes back to ONLINE without that suffix.
        if (QFileInfo::exists(pasta + companheiro + sufixo))
            movimentos.emplace_back(pasta + companheiro + sufixo, online + companheiro);
    }
    movimentos.emplace_back(origem, online + original);
    // Every destination is checked before the first rename, so a clash leaves all the files in
    // REJEITADOS.
    for (const auto& [de, para] : movimentos)
        if (QFileInfo::exists(para))
            throw EInOutError(QStringLiteral("%1 não devolvido: ONLINE já tem um arquivo %2")
                                  .arg(nome, QFileInfo(para).fileName()));

    std::vector<std::pair<QString, QString>> feitos;
    for (const auto& [de, para] : movimentos) {
        if (!QFile::rename(de, para)) {
            // When a rename fails, the moves already made are renamed back, latest first, and the
            // error names the move that failed.
            for (auto it = feitos.rbegin(); it != feitos.rend(); ++it)
                QFile::rename(it->second, it->first);
            throw EInOutError(QStringLiteral("Não foi possível mover %1 para %2").arg(Nativo(de), Nativo(para)));
        }
        feitos.emplace_back(de, para);
    }
    // The reason file is dropped only after every move has worked. If removing it fails, the error
    // is raised with the files already back in ONLINE.
    MotivoRejeicao::Apaga(origem);
    return original;
}

}  // namespace Rejeitados

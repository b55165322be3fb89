/*
 * Converts between Windows-1252 bytes and QString, and reads and writes whole text files in that
 * encoding. Decoding maps each byte to one UTF-16 unit, using Faixa80 for 0x80..0x9F. Encoding
 * looks each character up the other way and writes '?' for anything the code page lacks. Reads
 * split lines on CR, LF or CRLF, and writes end every line with CRLF. Each write first goes to a
 * temporary file in the target's folder, which is then renamed over the target, so the target is
 * replaced in one rename rather than rewritten in place.
 */
#include "support/uCp1252.h"

#include "support/uErros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <filesystem>
#include <system_error>

namespace {

// 0x80..0x9F; the unassigned positions hold their own value.
constexpr std::array<char16_t, 32> Faixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char ByteDe(char32_t cp)
{
    // Code points below 0x80 and from 0xA0 to 0xFF equal their byte, so only the 0x80..0x9F range
    // needs the table search. Because unassigned table slots keep their own value, U+0081 encodes
    // back to 0x81, so decoding and then encoding returns the same bytes.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return char(cp);
    for (size_t i = 0; i < Faixa80.size(); ++i)
        if (Faixa80[i] == cp)
            return char(0x80 + i);
    return '?';
}

}  // namespace

QString DecodificaCp1252(QByteArrayView bytes)
{
    QString r;
    // One UTF-16 unit per byte, so the result is exactly as long as the input.
    r.resize(bytes.size());
    QChar* d = r.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(Faixa80[b - 0x80]) : QChar(char16_t(b));
    }
    return r;
}

QByteArray CodificaCp1252(QStringView texto)
{
    QByteArray r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        QChar c = texto[i];
        // A surrogate pair is a single character outside the code page and yields one '?', not
        // two. A lone surrogate also becomes '?' through ByteDe.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            r.append('?');
            ++i;
            continue;
        }
        r.append(ByteDe(c.unicode()));
    }
    return r;
}

QStringList DivideLinhas(const QString& texto)
{
    QStringList linhas;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = texto[i];
        // CRLF counts as one break. "a\n\nb" gives "a", "", "b". A final break adds no empty last
        // line, and empty text gives an empty list.
        if (c == u'\r' || c == u'\n') {
            linhas << texto.mid(inicio, i - inicio);
            if (c == u'\r' && i + 1 < n && texto[i + 1] == u'\n')
                ++i;
            inicio = i + 1;
        }
    }
    if (inicio < n)
        linhas << texto.mid(inicio);
    return linhas;
}

namespace {

EInOutError FalhaLeitura(const QString& caminho, const QString& motivo)
{
    return EInOutError(QStringLiteral("Não foi possível ler o arquivo ") + QDir::toNativeSeparators(caminho) +
                       QStringLiteral(": ") + motivo);
}

QStringList LeLinhas(const QString& caminho, qint64 limite)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw FalhaLeitura(caminho, f.errorString());
    // Reading one byte past the limit lets a file of exactly limite bytes pass while a larger one
    // is caught without reading all of it.
    QByteArray bytes = limite < 0 ? f.readAll() : f.read(limite + 1);
    if (f.error() != QFileDevice::NoError)
        throw FalhaLeitura(caminho, f.errorString());
    if (limite >= 0 && bytes.size() > limite)
        throw FalhaLeitura(caminho, QStringLiteral("passa de %1 KiB").arg(limite / 1024));
    return DivideLinhas(DecodificaCp1252(bytes));
}

}  // namespace

QStringList LerArquivoCp1252(const QString& caminho) { return LeLinhas(caminho, -1); }

// A negative limit becomes 0, so only an empty file passes. The internal -1, meaning no limit, is
// reachable only through the one-argument overload.
QStringList LerArquivoCp1252(const QString& caminho, qint64 limite) { return LeLinhas(caminho, qMax<qint64>(limite, 0)); }

namespace {

EInOutError FalhaGravacao(const QString& caminho, const QString& motivo)
{
    return EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + caminho + QStringLiteral(": ") + motivo);
}

}  // namespace

QString GravarArquivoTemporario(const QString& pasta, QByteArrayView conteudo, const QString& destino)
{
    const QDir dir(pasta);
    if (!dir.exists())
        throw FalhaGravacao(destino, QStringLiteral("a pasta não existe"));

    // The temporary name carries no dot, so no folder pattern such as "*.S*" or "*.R" of the
    // exchange ever picks up a file that is still being written.
    QFile temp;
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        // The name is "~tv" and 16 hex digits. NewOnly fails on an existing name, so a clash draws
        // a new name, up to 16 times. If every try fails, the last attempt's error is reported.
        QString nome = QStringLiteral("~tv%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
        temp.setFileName(dir.filePath(nome));
        if (temp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
    }
    if (!temp.isOpen())
        throw FalhaGravacao(destino, temp.errorString());
    // On a short write or a failed flush, the error text is taken before closing and the partial
    // file is removed, so no stray ~tv file is left behind.
    bool ok = temp.write(conteudo.data(), conteudo.size()) == conteudo.size() && temp.flush();
    QString erro = temp.errorString();
    temp.close();
    if (!ok) {
        temp.remove();
        throw FalhaGravacao(destino, erro);
    }
    // The full path is returned, and the caller must rename or remove the file.
    return temp.fileName();
}

void GravarArquivoAtomico(const QString& caminho, QByteArrayView conteudo)
{
    QFileInfo destino(caminho);
    // The temporary file sits in the target's own folder, so the rename stays on one filesystem.
    const QString temp = GravarArquivoTemporario(destino.absolutePath(), conteudo, caminho);
    // std::filesystem::rename replaces an existing target in one step on both POSIX and Windows;
    // QFile::rename refuses to overwrite.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(destino.absoluteFilePath().toStdU16String()), ec);
    if (ec) {
        // If the rename fails, the temporary file is removed and the target keeps its old content.
        QFile::remove(temp);
        throw FalhaGravacao(caminho, QString::fromStdString(ec.message()));
    }
}

void GravarArquivoCp1252(const QString& caminho, const QStringList& linhas)
{
    QByteArray bytes;
    for (const QString& linha : linhas) {
        bytes += CodificaCp1252(linha);
        // The last line also ends in CRLF, and an empty list writes an empty file.
        bytes += "\r\n";
    }
    GravarArquivoAtomico(caminho, bytes);
}

#include "support/uIni.h"

#include "support/uCp1252.h"
#include "support/uErros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

std::optional<QString> NomeSecao(const QString& linha)
{
    QString t = linha.trimmed();
    if (t.startsWith(u'[')) {
        qsizetype fim = t.indexOf(u']');
        if (fim > 0)
            return t.mid(1, fim - 1).trimmed();
    }
    return std::nullopt;
}

// The byte-order mark as the file's code page decodes it.
const QString& MarcaUtf8()
{
    static const QString marca = DecodificaCp1252("\xEF\xBB\xBF");
    return marca;
}

bool Comentario(const QString& t) { return t.startsWith(u';') || t.startsWith(u'#'); }

// Key of a "key=value" line; nullopt for comments, lines without "=" and lines without a key.
std::optional<QString> NomeChave(const QString& linha)
{
    QString t = linha.trimmed();
    if (t.isEmpty() || Comentario(t))
        return std::nullopt;
    qsizetype igual = t.indexOf(u'=');
    if (igual < 0)
        return std::nullopt;
    QString chave = t.left(igual).trimmed();
    if (chave.isEmpty())
        return std::nullopt;
    return chave;
}

bool Igual(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// How an ignored line is named in the log: short, and with what cannot be shown replaced, so a
// binary file makes one readable line and not a screenful of control characters.
QString TrechoVisivel(const QString& linha)
{
    constexpr qsizetype Maximo = 40;
    QString r = linha.trimmed().left(Maximo);
    for (QChar& c : r)
        if (!c.isPrint())
            c = u'?';
    if (linha.trimmed().size() > Maximo)
        r += QStringLiteral("...");
    return r;
}

}  // namespace

TArquivoIni TArquivoIni::Ler(const QString& arquivo)
{
    TArquivoIni r;
    if (!QFileInfo::exists(arquivo))
        return r;
    r.FExiste = true;
    try {
        r.FLinhas = LerArquivoCp1252(arquivo, TamanhoMaximoIni);
    } catch (const EInOutError& e) {
        r.FProblema = e.Message();
        return r;
    }
    // A file saved by an editor as UTF-8 starts with the byte-order mark; it is not part of
    // the first section's name.
    if (!r.FLinhas.isEmpty() && r.FLinhas[0].startsWith(MarcaUtf8())) {
        r.FLinhas[0].remove(0, MarcaUtf8().size());
        r.FMarcaUtf8 = true;
    }
    return r;
}

QString TArquivoIni::Valor(const QString& secao, const QString& chave, const QString& padrao) const
{
    bool naSecao = false;
    for (const QString& linha : FLinhas) {
        if (auto s = NomeSecao(linha)) {
            if (naSecao)
                break;  // the first section of that name is the one that counts
            naSecao = Igual(*s, secao);
            continue;
        }
        if (!naSecao)
            continue;
        auto k = NomeChave(linha);
        if (k && Igual(*k, chave)) {
            QString valor = linha.mid(linha.indexOf(u'=') + 1).trimmed();
            if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'')
                && valor.back() == valor.front())
                valor = valor.mid(1, valor.size() - 2);
            return valor;
        }
    }
    return padrao;
}

QList<TLinhaIgnoradaIni> TArquivoIni::Ignoradas() const
{
    QList<TLinhaIgnoradaIni> r;
    for (qsizetype i = 0; i < FLinhas.size(); ++i) {
        const QString t = FLinhas[i].trimmed();
        if (t.isEmpty() || Comentario(t) || NomeSecao(t) || NomeChave(t))
            continue;
        r.append({int(i + 1), FLinhas[i]});
    }
    return r;
}

QString LerValorIni(const QString& arquivo, const QString& secao, const QString& chave,
                    const QString& padrao)
{
    return TArquivoIni::Ler(arquivo).Valor(secao, chave, padrao);
}

void GravarValorIni(const QString& arquivo, const QString& secao, const QString& chave,
                    const QString& valor)
{
    QString limpo = valor;
    limpo.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    limpo.replace(u'\r', u' ');
    limpo.replace(u'\n', u' ');
    const QString novaLinha = chave + u'=' + limpo;

    // Rewriting a file we could not read, or one marked read-only, would lose what it holds.
    const TArquivoIni lido = TArquivoIni::Ler(arquivo);
    QFileInfo info(arquivo);
    // The write bits are checked too, not only access: a file marked read-only stays so even
    // for an administrator, as the read-only attribute does on Windows.
    const auto escrita = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!lido.Problema().isEmpty())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ") +
                          lido.Problema());
    if (info.exists() && (!info.isWritable() || !(info.permissions() & escrita)))
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    QStringList linhas = lido.Linhas();
    const auto grava = [&] {
        if (lido.ComMarcaUtf8())
            linhas[0].prepend(MarcaUtf8());
        GravarArquivoCp1252(arquivo, linhas);
    };
    qsizetype inicio = -1;        // line of the section header
    qsizetype ultimaChave = -1;   // last key line of that section
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (auto s = NomeSecao(linhas[i])) {
            if (inicio >= 0)
                break;
            if (Igual(*s, secao)) {
                inicio = i;
                ultimaChave = i;
            }
            continue;
        }
        if (inicio < 0)
            continue;
        auto k = NomeChave(linhas[i]);
        if (!k)
            continue;
        if (Igual(*k, chave)) {
            linhas[i] = novaLinha;
            grava();
            return;
        }
        ultimaChave = i;
    }
    if (inicio >= 0) {
        linhas.insert(ultimaChave + 1, novaLinha);
    } else {
        linhas << u'[' + secao + u']' << novaLinha;
    }
    grava();
}

QString AvisoDoArquivoIni(const TArquivoIni& ini, const QString& arquivo)
{
    if (!ini.Problema().isEmpty())
        return ini.Problema() + QStringLiteral("; valem os valores padrão");
    const QList<TLinhaIgnoradaIni> ignoradas = ini.Ignoradas();
    if (ignoradas.isEmpty())
        return {};
    constexpr qsizetype Nomeadas = 5;
    QStringList partes;
    for (qsizetype i = 0; i < qMin(Nomeadas, ignoradas.size()); ++i)
        partes << QStringLiteral("%1 \"%2\"").arg(ignoradas[i].Numero).arg(TrechoVisivel(ignoradas[i].Texto));
    QString texto = QStringLiteral("Linhas ignoradas em %1 (não são chave=valor, ficam como estão): ")
                        .arg(QDir::toNativeSeparators(arquivo)) +
                    partes.join(QStringLiteral(", "));
    if (ignoradas.size() > Nomeadas)
        texto += QStringLiteral(" e mais %1").arg(ignoradas.size() - Nomeadas);
    return texto;
}

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A private-profile INI reader/writer of our own. QSettings would reorder the keys and quote
// the values, and the file is also edited by hand at the shops, so it is kept as written.
// Sections and keys match without regard to case; the file is Windows-1252 with CR LF.

// An INI is a few hundred bytes; anything past this is not one, and is not read.
constexpr qint64 TamanhoMaximoIni = 1024 * 1024;

// A line that is none of: a section header, key=value, a comment (";" or "#"), blank. Reading
// passes over it and writing keeps it where it is.
struct TLinhaIgnoradaIni
{
    int Numero;  // from 1
    QString Texto;
};

// The file as read once, for a caller that asks several keys or must know why it failed.
class TArquivoIni
{
public:
    // Never throws: a missing file reads as empty, an unreadable one (or one past
    // TamanhoMaximoIni) as empty with Problema saying why.
    static TArquivoIni Ler(const QString& arquivo);

    bool Existe() const { return FExiste; }
    // "Não foi possível ler o arquivo <path>: <cause>"; empty when the file was read or is missing.
    const QString& Problema() const { return FProblema; }

    // The value of `chave` in the first section named `secao`, blanks around it trimmed and one
    // pair of enclosing quotes removed; `padrao` when there is none.
    QString Valor(const QString& secao, const QString& chave, const QString& padrao) const;
    QList<TLinhaIgnoradaIni> Ignoradas() const;
    const QStringList& Linhas() const { return FLinhas; }
    // Whether the file began with UTF-8's byte-order mark, which Linhas leaves out; writing the
    // file again puts it back, or the first line would change under the user's feet.
    bool ComMarcaUtf8() const { return FMarcaUtf8; }

private:
    bool FExiste = false;
    bool FMarcaUtf8 = false;
    QString FProblema;
    QStringList FLinhas;
};

// The value of `chave` in `secao` as TArquivoIni::Valor gives it. A missing, unreadable or
// non-INI file, or a missing key, gives `padrao`.
QString LerValorIni(const QString& arquivo, const QString& secao, const QString& chave,
                    const QString& padrao);

// Replaces the key's line in place, or appends the key at the end of its section, or appends
// the section at the end of the file; the file is created when missing. Every other line stays
// as it was, ignored ones included. Line breaks in the value become blanks, so a value can never
// spill into new keys. EInOutError carrying the path when the file cannot be read or written.
void GravarValorIni(const QString& arquivo, const QString& secao, const QString& chave,
                    const QString& valor);

// One line for the log about what reading `arquivo` passed over: the ignored lines by number
// and text (the first few, then how many more), or why the file could not be read. Empty when
// there is nothing to say.
QString AvisoDoArquivoIni(const TArquivoIni& ini, const QString& arquivo);

/*
 * Formatting helpers for the report commands: a strict day/month/year parser, a text table padded
 * with blanks, and a semicolon CSV line quoted where needed.
 */
#include "app/uCmdRelatorio.h"

#include <algorithm>

namespace CmdRelatorio {

std::optional<QDate> Data(const QString& texto)
{
    // A text in any other layout, or an impossible day, gives an invalid QDate and so nothing.
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString Tabela(const QStringList& cabecalho, const QList<QStringList>& linhas, const QList<bool>& direita)
{
    QList<qsizetype> larguras;
    for (const QString& c : cabecalho)
        larguras << c.size();
    // Widths start at the header sizes, and cells past the header's column count are ignored;
    // short rows print blanks for missing cells. For example, header Nome and a row cell abc123
    // give width 6.
    for (const QStringList& l : linhas)
        for (qsizetype i = 0; i < l.size() && i < larguras.size(); ++i)
            larguras[i] = std::max(larguras[i], l[i].size());
    const auto linha = [&](const QStringList& celulas) {
        QStringList partes;
        for (qsizetype i = 0; i < larguras.size(); ++i) {
            const QString c = i < celulas.size() ? celulas[i] : QString();
            const bool aDireita = i < direita.size() && direita[i];
            // The last column is not padded, so no line ends in blanks.
            partes << (aDireita ? c.rightJustified(larguras[i]) : i + 1 == larguras.size() ? c : c.leftJustified(larguras[i]));
        }
        return partes.join(QStringLiteral("  ")) + u'\n';
    };
    QString texto = linha(cabecalho);
    for (const QStringList& l : linhas)
        texto += linha(l);
    return texto;
}

QString LinhaCsv(const QStringList& celulas)
{
    QStringList partes;
    for (QString c : celulas) {
        // Quotes are doubled inside the quoted cell, so a;b"c becomes "a;b""c".
        if (c.contains(u';') || c.contains(u'"') || c.contains(u'\n')) {
            c.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            c = u'"' + c + u'"';
        }
        partes << c;
    }
    return partes.join(u';') + u'\n';
}

}  // namespace CmdRelatorio

/*
 * Turns a declared column type such as "VARCHAR(20)" or "BCD(10,2)" into a field type with a size,
 * and gives each field type its enumerator spelling as text. TipoDeclarado reads the name before
 * any parenthesis, looks it up in the Tipos table ignoring case, and then takes the size from the
 * first number inside the parentheses.
 */
#include "engine/uTiposCampo.h"

namespace {

struct TNomeTipo
{
    const char* Nome;
    TFieldType Tipo;
};

// Searched in order and the first match wins; VARCHAR and CHAR both give ftString, and a name not
// listed leaves the result at ftUnknown.
constexpr TNomeTipo Tipos[] = {
    {"VARCHAR", TFieldType::ftString}, {"CHAR", TFieldType::ftString},
    {"MEMO", TFieldType::ftMemo},      {"SMALLINT", TFieldType::ftSmallint},
    {"INTEGER", TFieldType::ftInteger}, {"FLOAT", TFieldType::ftFloat},
    {"CURRENCY", TFieldType::ftCurrency}, {"DATE", TFieldType::ftDate},
    {"TIME", TFieldType::ftTime},      {"TIMESTAMP", TFieldType::ftDateTime},
    {"BOOLEAN", TFieldType::ftBoolean}, {"AUTOINC", TFieldType::ftAutoInc},
    {"BCD", TFieldType::ftBCD},        {"BLOB", TFieldType::ftBlob},
    {"GRAPHIC", TFieldType::ftGraphic},
};

}  // namespace

TTipoDeclarado TipoDeclarado(QStringView declarado)
{
    TTipoDeclarado r;
    QStringView t = declarado.trimmed();
    qsizetype abre = t.indexOf(u'(');
    // The name is the text before "(", trimmed, so " varchar ( 20 )" looks up "varchar".
    QStringView nome = (abre < 0 ? t : t.left(abre)).trimmed();
    for (const auto& n : Tipos) {
        if (nome.compare(QLatin1StringView(n.Nome), Qt::CaseInsensitive) == 0) {
            r.Tipo = n.Tipo;
            break;
        }
    }
    // An unknown name returns at once, so its parentheses are never read and the size stays at its
    // default.
    if (r.Tipo == TFieldType::ftUnknown)
        return r;
    if (abre >= 0) {
        qsizetype fecha = t.indexOf(u')', abre);
        // For "BCD(10,2)" the text between the parentheses is "10,2", cut at the comma to "10", so
        // Tamanho becomes 10 and the scale is dropped.
        if (fecha > abre) {
            // BCD(p,s) keeps its precision in the size, where the ERP's tables expect it.
            QStringView dentro = t.mid(abre + 1, fecha - abre - 1);
            qsizetype virgula = dentro.indexOf(u',');
            if (virgula >= 0)
                dentro = dentro.left(virgula);
            bool ok = false;
            int n = dentro.trimmed().toInt(&ok);
            // A size that is not a number, or is zero or negative, is ignored, leaving the size at
            // its default.
            if (ok && n > 0)
                r.Tamanho = n;
        }
    }
    // This also covers CHAR with no size and "VARCHAR(0)", since a zero size was never stored.
    if (r.Tipo == TFieldType::ftString && r.Tamanho == 0)
        r.Tamanho = 255;  // a bare VARCHAR: Paradox's widest alpha field
    return r;
}

QString NomeTipoCampo(TFieldType tipo)
{
    switch (tipo) {
    case TFieldType::ftUnknown: return QStringLiteral("ftUnknown");
    case TFieldType::ftString: return QStringLiteral("ftString");
    case TFieldType::ftMemo: return QStringLiteral("ftMemo");
    case TFieldType::ftSmallint: return QStringLiteral("ftSmallint");
    case TFieldType::ftInteger: return QStringLiteral("ftInteger");
    case TFieldType::ftFloat: return QStringLiteral("ftFloat");
    case TFieldType::ftCurrency: return QStringLiteral("ftCurrency");
    case TFieldType::ftDate: return QStringLiteral("ftDate");
    case TFieldType::ftTime: return QStringLiteral("ftTime");
    case TFieldType::ftDateTime: return QStringLiteral("ftDateTime");
    case TFieldType::ftBoolean: return QStringLiteral("ftBoolean");
    case TFieldType::ftAutoInc: return QStringLiteral("ftAutoInc");
    case TFieldType::ftBCD: return QStringLiteral("ftBCD");
    case TFieldType::ftBlob: return QStringLiteral("ftBlob");
    case TFieldType::ftGraphic: return QStringLiteral("ftGraphic");
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to
    // TFieldType.
    return QStringLiteral("ftUnknown");
}

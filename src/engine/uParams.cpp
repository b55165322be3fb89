/*
 * Turns a bound TParam into text or a QVariant according to its stored type, and formats it for
 * the statement trace. It also looks parameters up by name, through the translation's own index
 * when the list has one.
 */
#include "engine/uParams.h"

#include "support/uErros.h"
#include "engine/uTradutorSQL.h"

QString TParam::AsString() const
{
    switch (FTipo) {
    case TFieldType::ftString: return FTexto;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    // Booleans are stored as 0 or 1 in FInteiro, so they read back as "0" or "1".
    case TFieldType::ftBoolean: return QString::number(FInteiro);
    case TFieldType::ftFloat:
    // Uses 17 significant digits, enough to give back the exact double.
    case TFieldType::ftCurrency: return QString::number(FReal, 'g', 17);
    case TFieldType::ftDate: return TDateTime(FReal).DatePart().ToString();
    case TFieldType::ftDateTime: return TDateTime(FReal).ToString();
    default: return {};
    }
}

QVariant TParam::Value() const
{
    if (FNulo)
        return {};
    switch (FTipo) {
    case TFieldType::ftString: return FTexto;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: return FInteiro;
    case TFieldType::ftBoolean: return FInteiro != 0;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: return FReal;
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: return QVariant::fromValue(TDateTime(FReal));
    default: return {};
    }
}

QString TParam::Descricao() const
{
    // An unbound parameter is told apart from a bound null.
    if (!FBound)
        return QStringLiteral("(sem valor)");
    QString tipo = NomeTipoCampo(FTipo);
    if (FNulo)
        return QStringLiteral("NULL (%1)").arg(tipo);
    if (FTipo == TFieldType::ftString)
        return QStringLiteral("'%1' (%2)").arg(FTexto, tipo);
    return QStringLiteral("%1 (%2)").arg(AsString(), tipo);
}

int TParams::IndexOf(const QString& nome) const
{
    // With a translation the position comes from it. The linear case-insensitive scan runs only
    // for a list that has none.
    if (FTraducao)
        return FTraducao->IndiceParametro(nome);
    for (int i = 0; i < Count(); ++i)
        if (FItens[size_t(i)].Name().compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TParam* TParams::FindParam(const QString& nome)
{
    int i = IndexOf(nome);
    return i < 0 ? nullptr : &FItens[size_t(i)];
}

TParam& TParams::ParamByName(const QString& nome)
{
    TParam* p = FindParam(nome);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parâmetro não encontrado: %1").arg(nome));
    return *p;
}

/*
 * Keeps a table of rows in memory with typed fields, a cursor, edit buffering, sort indexes,
 * look-ups and a binary package format. Field definitions (FDefs) become TCampoMem objects in
 * CriaCampos. Each data field owns a slot in every row vector, while lookup fields have no slot
 * and compute their value through another table's Lookup. Rows stay in FRegistros in insertion
 * order, FOrdem lists their numbers in display order and FAtual is a position in FOrdem. Edit and
 * Append fill FBuffer, SetValor converts values into it and Post stores it and re-places the row;
 * any navigation posts a pending edit first. Changes reach views through Avisa signals, held back
 * while controls are disabled.
 */
#include "engine/uMemTable.h"

#include "support/Currency.h"
#include "support/uErros.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Builds a definition with only name, type and size set; the As* getters use it as a temporary
// target type for Converte.
TDefCampoMem NovaDef(const QString& nome, TTipoCampoMem tipo, int tamanho = 0)
{
    TDefCampoMem def;
    def.Nome = nome;
    def.Tipo = tipo;
    def.Tamanho = tamanho;
    return def;
}

// Type names used only in conversion error messages.
const char* NomeTipo(TTipoCampoMem tipo)
{
    switch (tipo) {
    case TTipoCampoMem::Texto: return "texto";
    case TTipoCampoMem::Inteiro: return "inteiro";
    case TTipoCampoMem::Real: return "real";
    case TTipoCampoMem::Data: return "data";
    case TTipoCampoMem::Logico: return "lógico";
    }
    return "?";
}

// Coincide catches this EConvertError to turn an unconvertible search value into "no match"; every
// other caller lets it propagate.
[[noreturn]] void FalhaConversao(const QVariant& valor, const QString& campo, TTipoCampoMem tipo)
{
    throw EConvertError(QStringLiteral("Valor '%1' inválido para o campo %2 (%3)")
                            .arg(valor.toString(), campo, QString::fromUtf8(NomeTipo(tipo))));
}

// Text here means QString, QByteArray or QChar; those go through parsing rather than numeric
// conversion.
bool EhTexto(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// Numbers written by people or by Ruxo may use either separator.
std::optional<double> TextoParaReal(const QString& texto)
{
    bool ok = false;
    const QString t = texto.trimmed();
    // The separator-neutral parse is tried first; "1.5" passes, "1,5" fails and becomes "1.5"
    // below, while "1.234,56" becomes "1.234.56" and fails both times.
    double d = t.toDouble(&ok);
    if (ok)
        return d;
    d = QString(t).replace(u',', u'.').toDouble(&ok);
    if (ok)
        return d;
    return std::nullopt;
}

std::optional<TDateTime> TextoParaData(const QString& texto)
{
    const QString t = texto.trimmed();
    // The whole trimmed text must match one of these formats; for each format a date-and-time is
    // tried before a date alone.
    for (const char* formato : {"dd/MM/yyyy", "yyyy-MM-dd", "dd/MM/yyyy hh:mm:ss", "yyyy-MM-dd hh:mm:ss"}) {
        const QDateTime dh = QDateTime::fromString(t, QString::fromLatin1(formato));
        if (dh.isValid())
            return TDateTime::FromDateTime(dh);
        const QDate d = QDate::fromString(t, QString::fromLatin1(formato));
        if (d.isValid())
            return TDateTime::FromDate(d);
    }
    return std::nullopt;
}

// Any value the callers hand in, as a number; nullopt when it is none.
std::optional<double> ComoReal(const QVariant& v)
{
    // Dates become their TDateTime day number (Valor), booleans become 1 or 0 and text is parsed;
    // any other type has no numeric value.
    const QMetaType tipo = v.metaType();
    if (tipo == QMetaType::fromType<Currency>())
        return v.value<Currency>().ToDouble();
    if (tipo == QMetaType::fromType<TDateTime>())
        return v.value<TDateTime>().Valor();
    if (EhTexto(v))
        return TextoParaReal(v.toString());
    switch (tipo.id()) {
    case QMetaType::Bool: return v.toBool() ? 1.0 : 0.0;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QDate: return TDateTime::FromDate(v.toDate()).Valor();
    case QMetaType::QDateTime: return TDateTime::FromDateTime(v.toDateTime()).Valor();
    default: return std::nullopt;
    }
}

// Converts a value to the storage form of a field: null, or QString/int/double/TDateTime/bool.
QVariant Converte(const TDefCampoMem& def, const QVariant& v)
{
    // Most values come from the model's properties already in the field's own form: a row of a
    // coupon's document is about three hundred of them, so they skip the general conversion.
    const int tipo = v.metaType().id();
    // An empty string becomes null, and a text longer than a positive Tamanho is cut: with Tamanho
    // 3, "ABCDE" is stored as "ABC". Tamanho 0 means no limit.
    if (def.Tipo == TTipoCampoMem::Texto && tipo == QMetaType::QString) {
        const QString& s = *static_cast<const QString*>(v.constData());
        if (s.isEmpty())
            return QVariant();
        return def.Tamanho > 0 && s.size() > def.Tamanho ? QVariant(s.left(def.Tamanho)) : v;
    }
    // Values already in the field's storage type are kept as they are.
    if ((def.Tipo == TTipoCampoMem::Inteiro && tipo == QMetaType::Int) ||
        (def.Tipo == TTipoCampoMem::Real && tipo == QMetaType::Double) ||
        (def.Tipo == TTipoCampoMem::Logico && tipo == QMetaType::Bool))
        return v;
    // An invalid or null value becomes null whatever the field's type, before any conversion is
    // tried.
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (def.Tipo) {
    case TTipoCampoMem::Texto: {
        // Currency and TDateTime use their own text forms. Doubles keep 15 significant digits, so
        // 0.1 + 0.2 is stored as "0.3".
        QString s;
        if (v.metaType() == QMetaType::fromType<Currency>())
            s = v.value<Currency>().ToString();
        else if (v.metaType() == QMetaType::fromType<TDateTime>())
            s = v.value<TDateTime>().ToString();
        else if (v.metaType().id() == QMetaType::Double)
            s = QString::number(v.toDouble(), 'g', 15);
        else if (v.canConvert<QString>())
            s = v.toString();
        else
            FalhaConversao(v, def.Nome, def.Tipo);
        // A conversion that yields an empty text is stored as null, the same as an empty QString.
        if (s.isEmpty())
            return QVariant();
        if (def.Tamanho > 0 && s.size() > def.Tamanho)
            s.truncate(def.Tamanho);
        return s;
    }
    case TTipoCampoMem::Inteiro: {
        // Blank text means null, not zero.
        if (EhTexto(v) && v.toString().trimmed().isEmpty())
            return QVariant();
        const auto d = ComoReal(v);
        // Values beyond ±2147483647, infinities and NaN are refused; the rest are rounded, so 2.5
        // becomes 2 and 3.5 becomes 4.
        if (!d || !std::isfinite(*d) || std::fabs(*d) > 2147483647.0)
            FalhaConversao(v, def.Nome, def.Tipo);
        return int(std::nearbyint(*d));  // the default rounding mode is half to even
    }
    case TTipoCampoMem::Real: {
        if (EhTexto(v) && v.toString().trimmed().isEmpty())
            return QVariant();
        const auto d = ComoReal(v);
        if (!d)
            FalhaConversao(v, def.Nome, def.Tipo);
        return *d;
    }
    case TTipoCampoMem::Data: {
        // Text is parsed with TextoParaData and numbers are read as day numbers. Either way
        // DatePart drops the time of day, so a date field never keeps hours.
        if (EhTexto(v)) {
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            const auto d = TextoParaData(v.toString());
            if (!d)
                FalhaConversao(v, def.Nome, def.Tipo);
            return QVariant::fromValue(d->DatePart());
        }
        const auto d = ComoReal(v);
        if (!d)
            FalhaConversao(v, def.Nome, def.Tipo);
        return QVariant::fromValue(TDateTime(*d).DatePart());
    }
    case TTipoCampoMem::Logico: {
        // Only "true", "1", "false" and "0" are accepted as text, in any case and with spaces
        // trimmed; "sim" throws. A number counts as true when it is non-zero.
        if (v.metaType().id() == QMetaType::Bool)
            return v.toBool();
        if (EhTexto(v)) {
            const QString t = v.toString().trimmed().toLower();
            if (t.isEmpty())
                return QVariant();
            if (t == u"true" || t == u"1")
                return true;
            if (t == u"false" || t == u"0")
                return false;
            FalhaConversao(v, def.Nome, def.Tipo);
        }
        const auto d = ComoReal(v);
        if (!d)
            FalhaConversao(v, def.Nome, def.Tipo);
        return *d != 0;
    }
    }
    // Reached only for a type value outside the enumeration.
    return QVariant();
}

// Returns a negative, zero or positive value. A null sorts before any value (a null and 5 give
// -1), two nulls compare equal, and text compares case-sensitively.
int Compara(TTipoCampoMem tipo, const QVariant& a, const QVariant& b)
{
    const bool na = a.isNull(), nb = b.isNull();
    if (na || nb)
        return int(nb) - int(na);  // nulls first
    switch (tipo) {
    case TTipoCampoMem::Texto:
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    case TTipoCampoMem::Inteiro: {
        const int x = a.toInt(), y = b.toInt();
        return (x > y) - (x < y);
    }
    case TTipoCampoMem::Real: {
        const double x = a.toDouble(), y = b.toDouble();
        return (x > y) - (x < y);
    }
    case TTipoCampoMem::Data: {
        const double x = a.value<TDateTime>().Valor(), y = b.value<TDateTime>().Valor();
        return (x > y) - (x < y);
    }
    case TTipoCampoMem::Logico:
        return int(a.toBool()) - int(b.toBool());
    }
    return 0;
}

// Written at the head of every package by Dados; CarregaDados refuses any package whose magic or
// version differ.
constexpr quint32 MagicoPacote = 0x54564d54;  // "TVMT"
constexpr quint16 VersaoPacote = 1;

}  // namespace

// --- TCampoMem ------------------------------------------------------------------------------

QVariant TCampoMem::Valor() const
{
    // Reads through the owning table at its current record, so the same field object follows
    // navigation.
    return FTabela->LeValor(*this, FTabela->RegistroAtual());
}

bool TCampoMem::IsNull() const
{
    return Valor().isNull();
}

// Formats the stored value by the field's type; reals use 15 significant digits, the same as in
// Converte.
QString TCampoMem::AsString() const
{
    const QVariant v = Valor();
    if (v.isNull())
        return QString();
    switch (FDef.Tipo) {
    case TTipoCampoMem::Texto: return v.toString();
    case TTipoCampoMem::Inteiro: return QString::number(v.toInt());
    case TTipoCampoMem::Real: return QString::number(v.toDouble(), 'g', 15);
    case TTipoCampoMem::Data: return v.value<TDateTime>().ToString();
    case TTipoCampoMem::Logico: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

// Null gives 0; anything else is converted again as if for an integer field, so text "12" gives 12
// and text "abc" throws EConvertError.
int TCampoMem::AsInteger() const
{
    const QVariant v = Valor();
    if (v.isNull())
        return 0;
    return Converte(NovaDef(FDef.Nome, TTipoCampoMem::Inteiro), v).toInt();
}

double TCampoMem::AsFloat() const
{
    const QVariant v = Valor();
    if (v.isNull())
        return 0;
    return Converte(NovaDef(FDef.Nome, TTipoCampoMem::Real), v).toDouble();
}

// Text fields are parsed with the same formats as in Converte, and other non-null types are read
// as day numbers; the time part is kept here.
TDateTime TCampoMem::AsDateTime() const
{
    const QVariant v = Valor();
    if (v.isNull())
        return TDateTime();
    if (FDef.Tipo == TTipoCampoMem::Data)
        return v.value<TDateTime>();
    if (FDef.Tipo == TTipoCampoMem::Texto) {
        const auto d = TextoParaData(v.toString());
        if (!d)
            FalhaConversao(v, FDef.Nome, TTipoCampoMem::Data);
        return *d;
    }
    const auto d = ComoReal(v);
    if (!d)
        FalhaConversao(v, FDef.Nome, TTipoCampoMem::Data);
    return TDateTime(*d);
}

bool TCampoMem::AsBoolean() const
{
    const QVariant v = Valor();
    if (v.isNull())
        return false;
    return Converte(NovaDef(FDef.Nome, TTipoCampoMem::Logico), v).toBool();
}

// Allowed only between Edit or Append and Post. The value is converted on write, so the buffer
// always holds the storage form.
void TCampoMem::SetValor(const QVariant& valor)
{
    if (FTabela->FEstado != TMemTable::TEstado::Editando && FTabela->FEstado != TMemTable::TEstado::Inserindo)
        throw EDatabaseError(QStringLiteral("Tabela não está em edição ou inclusão: campo %1").arg(FDef.Nome));
    // Lookup fields have slot -1: their value is computed on read and cannot be set.
    if (FSlot < 0)
        throw EDatabaseError(QStringLiteral("O campo %1 é de consulta e não recebe valores").arg(FDef.Nome));
    FTabela->FBuffer[size_t(FSlot)] = Converte(FDef, valor);
}

// --- TMemTable ------------------------------------------------------------------------------

TMemTable::TMemTable(QObject* parent) : QObject(parent) {}

TMemTable::~TMemTable() = default;

namespace {

// Names are compared in upper case, so "Nome" and "NOME" clash, in line with the case-insensitive
// fallback of FindField.
void ValidaDefs(const std::vector<TDefCampoMem>& defs)
{
    QSet<QString> nomes;
    for (const TDefCampoMem& def : defs) {
        const QString chave = def.Nome.toUpper();
        if (def.Nome.isEmpty() || nomes.contains(chave))
            throw EDatabaseError(QStringLiteral("Nome de campo duplicado ou vazio: '%1'").arg(def.Nome));
        nomes.insert(chave);
    }
}

}  // namespace

// Slots are numbered only over data fields, so a field's index and its slot differ once a lookup
// field sits before it: [A, L (lookup), B] gives A slot 0, L -1, B slot 1 and FSlots 2.
void TMemTable::CriaCampos(const std::vector<TDefCampoMem>& defs)
{
    ValidaDefs(defs);
    FCampos.clear();
    FSlots = 0;
    // Bumped on every change of shape so holders of field positions can tell that they changed.
    ++FVersaoCampos;
    FNomes.clear();
    for (const TDefCampoMem& def : defs) {
        const int slot = def.Lookup ? -1 : FSlots++;
        FNomes.insert(def.Nome, int(FCampos.size()));
        FCampos.push_back(std::unique_ptr<TCampoMem>(new TCampoMem(this, def, int(FCampos.size()), slot)));
    }
}

// Leaves the table active and empty with fresh fields from FDefs.
void TMemTable::CreateDataSet()
{
    // Checked before anything is dropped, so a refused re-creation leaves the table usable.
    const std::vector<TDefCampoMem> defs = FDefs;
    ValidaDefs(defs);
    Close();
    CriaCampos(defs);
    FEstado = TEstado::Navegando;
    // The index names are cleared before being reapplied because SetIndexFieldNames resolves them
    // against the new fields.
    const QString indice = FIndexFieldNames;
    FIndexFieldNames.clear();
    FCamposIndice.clear();
    try {
        SetIndexFieldNames(indice);
    } catch (const EFieldNotFound&) {
        // The index named a field the new shape no longer has; walk in insertion order.
    }
    AjustaLimites();
    Avisa();
}

// A no-op when already active, so rows are never re-sorted twice. Fields are built from FDefs on
// first use.
void TMemTable::Open()
{
    if (Active())
        return;
    if (FCampos.empty()) {
        if (FDefs.empty())
            throw EDatabaseError(QStringLiteral("Tabela sem campos não pode ser aberta"));
        CriaCampos(FDefs);
    }
    FEstado = TEstado::Navegando;
    FOrdem.clear();
    // FOrdem is rebuilt from every stored row in insertion order and then stably sorted, so rows
    // with equal keys keep that order; CarregaDados relies on this after installing rows.
    for (int i = 0; i < int(FRegistros.size()); ++i)
        FOrdem.push_back(i);
    if (!FCamposIndice.empty())
        std::stable_sort(FOrdem.begin(), FOrdem.end(), [this](int a, int b) { return Menor(a, b); });
    FAtual = FOrdem.empty() ? -1 : 0;
    AjustaLimites();
    Avisa();
}

// Drops every row but keeps the fields, so a later Open gives an empty table of the same shape.
void TMemTable::Close()
{
    FEstado = TEstado::Inativo;
    FRegistros.clear();
    FOrdem.clear();
    FBuffer.clear();
    FAtual = -1;
    FEof = FBof = true;
    Avisa();
}

// The field is always text with no slot, so existing rows need no change. It is also appended to
// FDefs so a later CreateDataSet keeps it.
TCampoMem& TMemTable::AdicionaCampoLookup(const TDefCampoMem& def)
{
    if (FindField(def.Nome))
        throw EDatabaseError(QStringLiteral("Nome de campo duplicado ou vazio: '%1'").arg(def.Nome));
    TDefCampoMem d = def;
    d.Lookup = true;
    d.Tipo = TTipoCampoMem::Texto;
    FNomes.insert(d.Nome, int(FCampos.size()));
    FCampos.push_back(std::unique_ptr<TCampoMem>(new TCampoMem(this, d, int(FCampos.size()), -1)));
    FDefs.push_back(d);
    ++FVersaoCampos;
    Avisa();
    return *FCampos.back();
}

void TMemTable::ForaDosLimites(int indice)
{
    throw EListError(QStringLiteral("Índice de campo fora dos limites (%1)").arg(indice));
}

// Exact hash look-up first, then a case-insensitive scan, so "codigo" finds "Codigo".
TCampoMem* TMemTable::FindField(const QString& nome) const
{
    const auto exato = FNomes.constFind(nome);
    if (exato != FNomes.cend())
        return FCampos[size_t(*exato)].get();
    for (const auto& campo : FCampos)
        if (campo->Nome().compare(nome, Qt::CaseInsensitive) == 0)
            return campo.get();
    return nullptr;
}

TCampoMem& TMemTable::FieldByName(const QString& nome) const
{
    if (TCampoMem* campo = FindField(nome))
        return *campo;
    throw EFieldNotFound(QStringLiteral("Campo '%1' não encontrado").arg(nome));
}

QStringList TMemTable::NomesCampos() const
{
    QStringList nomes;
    for (const auto& campo : FCampos)
        nomes << campo->Nome();
    return nomes;
}

void TMemTable::ExigeAtivo() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Operação não permitida com a tabela fechada"));
}

// A pending edit is posted first. The new row lives only in the buffer until Post; RecNo reports 0
// meanwhile, and Cancel discards it.
void TMemTable::Append()
{
    ExigeAtivo();
    PostSeEditando();
    FBuffer.assign(size_t(FSlots), QVariant());
    FEstado = TEstado::Inserindo;
    FEof = FBof = false;
}

// Calling it while already editing or inserting changes nothing. On an empty table it starts an
// insert instead.
void TMemTable::Edit()
{
    ExigeAtivo();
    if (FEstado == TEstado::Editando || FEstado == TEstado::Inserindo)
        return;
    if (FOrdem.empty()) {
        Append();
        return;
    }
    // The buffer is a copy of the current row, so the stored row changes only at Post.
    FBuffer = FRegistros[size_t(FOrdem[size_t(FAtual)])];
    FEstado = TEstado::Editando;
}

// An insert goes after the last row with an equal key, so on an index over Codigo with rows 1, 3 a
// new 2 lands at position 1, and the cursor follows it.
void TMemTable::Post()
{
    if (FEstado == TEstado::Inserindo) {
        FRegistros.push_back(std::move(FBuffer));
        const int registro = int(FRegistros.size()) - 1;
        const int pos = FCamposIndice.empty() ? int(FOrdem.size()) : PosicaoOrdenada(registro);
        FOrdem.insert(FOrdem.begin() + pos, registro);
        FAtual = pos;
        FEstado = TEstado::Navegando;
        FBuffer.clear();
        AjustaLimites();
        Avisa();
    } else if (FEstado == TEstado::Editando) {
        const int registro = FOrdem[size_t(FAtual)];
        FRegistros[size_t(registro)] = std::move(FBuffer);
        FBuffer.clear();
        FEstado = TEstado::Navegando;
        if (FCamposIndice.empty()) {
            Avisa(FAtual);
        } else {
            FOrdem.erase(FOrdem.begin() + FAtual);
            FAtual = PosicaoOrdenada(registro);
            FOrdem.insert(FOrdem.begin() + FAtual, registro);
            Avisa();
        }
        AjustaLimites();
    } else {
        // With no edit pending, Post only checks that the table is active.
        ExigeAtivo();
    }
}

// Discards the buffer; a row being inserted was never stored, so nothing else changes.
void TMemTable::Cancel()
{
    if (FEstado == TEstado::Editando || FEstado == TEstado::Inserindo) {
        FEstado = TEstado::Navegando;
        FBuffer.clear();
        AjustaLimites();
    }
}

void TMemTable::Delete()
{
    ExigeAtivo();
    if (FEstado == TEstado::Inserindo) {
        Cancel();
        return;
    }
    // A pending edit is dropped, not posted, before the current row is removed.
    Cancel();
    if (FOrdem.empty())
        throw EDatabaseError(QStringLiteral("Operação não permitida com a tabela vazia"));
    const int registro = FOrdem[size_t(FAtual)];
    FRegistros.erase(FRegistros.begin() + registro);
    FOrdem.erase(FOrdem.begin() + FAtual);
    // Erasing from FRegistros shifts later row numbers down by one, so FOrdem is renumbered to
    // match. With FOrdem [2,0,1] and the cursor on position 1 (row 0), FOrdem becomes [1,0].
    for (int& r : FOrdem)
        if (r > registro)
            --r;
    // Deleting the last row moves the cursor to the new last row.
    if (FAtual >= int(FOrdem.size()))
        FAtual = int(FOrdem.size()) - 1;
    AjustaLimites();
    Avisa();
}

// Keeps the fields and the active state and drops every row; a pending edit is cancelled, not
// posted.
void TMemTable::EmptyDataSet()
{
    if (FEstado == TEstado::Editando || FEstado == TEstado::Inserindo)
        Cancel();
    FRegistros.clear();
    FOrdem.clear();
    FAtual = -1;
    FEof = FBof = true;
    Avisa();
}

void TMemTable::PostSeEditando()
{
    if (FEstado == TEstado::Editando || FEstado == TEstado::Inserindo)
        Post();
}

// Keeps FAtual inside FOrdem and clears Eof/Bof whenever rows exist; with no rows the cursor is -1
// and both flags are set.
void TMemTable::AjustaLimites()
{
    if (FOrdem.empty()) {
        FAtual = -1;
        FEof = FBof = true;
    } else {
        FAtual = std::clamp(FAtual, 0, int(FOrdem.size()) - 1);
        FEof = FBof = false;
    }
}

// Bof is set even with rows; Eof only when the table is empty.
void TMemTable::First()
{
    ExigeAtivo();
    PostSeEditando();
    FAtual = FOrdem.empty() ? -1 : 0;
    FBof = true;
    FEof = FOrdem.empty();
}

// After Last, Eof is set just as Bof is after First.
void TMemTable::Last()
{
    ExigeAtivo();
    PostSeEditando();
    FAtual = int(FOrdem.size()) - 1;
    FEof = true;
    FBof = FOrdem.empty();
}

// At the last row the cursor stays put and Eof is set, so First followed by "while not Eof: …;
// Next" visits each row once.
void TMemTable::Next()
{
    ExigeAtivo();
    PostSeEditando();
    if (FAtual + 1 < int(FOrdem.size())) {
        ++FAtual;
        FBof = false;
    } else {
        FEof = true;
    }
}

void TMemTable::Prior()
{
    ExigeAtivo();
    PostSeEditando();
    if (FAtual > 0) {
        --FAtual;
        FEof = false;
    } else {
        FBof = true;
    }
}

// One-based position in display order; 0 while inserting or with no rows.
int TMemTable::RecNo() const
{
    if (FEstado == TEstado::Inserindo || FAtual < 0)
        return 0;
    return FAtual + 1;
}

// Valid numbers run from 1 to the number of rows; any other throws EListError.
void TMemTable::SetRecNo(int recNo)
{
    ExigeAtivo();
    PostSeEditando();
    if (recNo < 1 || recNo > int(FOrdem.size()))
        throw EListError(QStringLiteral("Registro %1 fora dos limites").arg(recNo));
    FAtual = recNo - 1;
    FEof = FBof = false;
}

// A null record reads as null. Lookup fields are computed from the same record on every read.
QVariant TMemTable::LeValor(const TCampoMem& campo, const TRegistro* registro) const
{
    if (!registro)
        return QVariant();
    if (campo.FSlot < 0)
        return ValorLookup(campo, registro);
    return (*registro)[size_t(campo.FSlot)];
}

// Key values are read from this record and the other table returns the first matching row's result
// field; with no lookup table set the value is null.
QVariant TMemTable::ValorLookup(const TCampoMem& campo, const TRegistro* registro) const
{
    const TDefCampoMem& def = campo.Def();
    if (!def.TabelaLookup)
        return QVariant();
    QVariantList chaves;
    for (TCampoMem* chave : CamposDe(def.CamposChave))
        chaves << LeValor(*chave, registro);
    return def.TabelaLookup->Lookup(def.CamposChaveLookup, chaves, def.CampoResultado);
}

// Splits a semicolon list, trimming names and skipping empty parts, so "A; B;" gives two fields.
// An unknown name throws EFieldNotFound.
std::vector<TCampoMem*> TMemTable::CamposDe(const QString& nomes) const
{
    std::vector<TCampoMem*> campos;
    for (const QString& nome : nomes.split(u';', Qt::SkipEmptyParts))
        campos.push_back(&FieldByName(nome.trimmed()));
    return campos;
}

namespace {

// The searched value is first converted to the field's type, so "12" matches an integer 12. A
// value that cannot be converted simply does not match; null matches only null.
bool Coincide(const TCampoMem& campo, const QVariant& atual, const QVariant& procurado, int opcoes)
{
    QVariant alvo;
    try {
        alvo = Converte(campo.Def(), procurado);
    } catch (const EConvertError&) {
        return false;
    }
    if (alvo.isNull() || atual.isNull())
        return alvo.isNull() && atual.isNull();
    if (campo.Tipo() == TTipoCampoMem::Texto) {
        const Qt::CaseSensitivity cs =
            (opcoes & TMemTable::loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // A partial key is a prefix test: "CAM" matches "CAMISETA".
        if (opcoes & TMemTable::loPartialKey)
            return atual.toString().startsWith(alvo.toString(), cs);
        return atual.toString().compare(alvo.toString(), cs) == 0;
    }
    return Compara(campo.Tipo(), atual, alvo) == 0;
}

}  // namespace

// Searches in display order and moves the cursor to the first match; when nothing matches the
// cursor stays where it was. Extra values beyond the fields are ignored.
bool TMemTable::Locate(const QString& campos, const QVariantList& valores, int opcoes)
{
    ExigeAtivo();
    PostSeEditando();
    const std::vector<TCampoMem*> chaves = CamposDe(campos);
    if (chaves.empty() || valores.size() < qsizetype(chaves.size()))
        throw EDatabaseError(QStringLiteral("Locate: campos e valores não correspondem"));
    for (int pos = 0; pos < int(FOrdem.size()); ++pos) {
        const TRegistro& r = FRegistros[size_t(FOrdem[size_t(pos)])];
        bool igual = true;
        for (size_t i = 0; i < chaves.size() && igual; ++i)
            igual = Coincide(*chaves[i], LeValor(*chaves[i], &r), valores[qsizetype(i)], opcoes);
        if (igual) {
            FAtual = pos;
            FEof = FBof = false;
            return true;
        }
    }
    return false;
}

// Unlike Locate it leaves the cursor alone and answers null when the table is closed or there are
// too few values, but an unknown result field still throws.
QVariant TMemTable::Lookup(const QString& campos, const QVariantList& valores,
                           const QString& campoResultado) const
{
    if (!Active())
        return QVariant();
    const std::vector<TCampoMem*> chaves = CamposDe(campos);
    const TCampoMem& resultado = FieldByName(campoResultado);
    if (chaves.empty() || valores.size() < qsizetype(chaves.size()))
        return QVariant();
    for (int registro : FOrdem) {
        const TRegistro& r = FRegistros[size_t(registro)];
        bool igual = true;
        for (size_t i = 0; i < chaves.size() && igual; ++i)
            igual = Coincide(*chaves[i], LeValor(*chaves[i], &r), valores[qsizetype(i)], loNenhuma);
        if (igual)
            return LeValor(resultado, &r);
    }
    return QVariant();
}

// Compares field by field in index order; the first difference decides, and rows equal on every
// field are not "less".
bool TMemTable::Menor(int a, int b) const
{
    const TRegistro& ra = FRegistros[size_t(a)];
    const TRegistro& rb = FRegistros[size_t(b)];
    for (TCampoMem* campo : FCamposIndice) {
        const int c = Compara(campo->Tipo(), LeValor(*campo, &ra), LeValor(*campo, &rb));
        if (c != 0)
            return c < 0;
    }
    return false;
}

// Needs FOrdem sorted by Menor and the row being placed absent from it, which is why Post removes
// an edited row before calling this.
int TMemTable::PosicaoOrdenada(int registro) const
{
    // After every equal key, so that equal keys keep their insertion order.
    const auto it = std::upper_bound(FOrdem.begin(), FOrdem.end(), registro,
                                     [this](int r, int outro) { return Menor(r, outro); });
    return int(it - FOrdem.begin());
}

// Fields are resolved before anything changes, so an unknown name throws with the old order
// intact; CreateDataSet catches exactly that.
void TMemTable::SetIndexFieldNames(const QString& campos)
{
    std::vector<TCampoMem*> novos;
    if (!campos.trimmed().isEmpty())
        novos = CamposDe(campos);
    PostSeEditando();
    const int registroAtual = (FAtual >= 0 && FAtual < int(FOrdem.size())) ? FOrdem[size_t(FAtual)] : -1;
    FIndexFieldNames = campos;
    FCamposIndice = std::move(novos);
    if (FCamposIndice.empty()) {
        // Record order is insertion order, so an empty index name list walks rows as they were
        // added.
        std::sort(FOrdem.begin(), FOrdem.end());
    } else {
        // Sorting by record number before the stable sort makes rows with equal keys appear in
        // insertion order.
        std::sort(FOrdem.begin(), FOrdem.end());
        std::stable_sort(FOrdem.begin(), FOrdem.end(), [this](int a, int b) { return Menor(a, b); });
    }
    // The cursor follows the row it was on, not its old position.
    if (registroAtual >= 0)
        FAtual = int(std::find(FOrdem.begin(), FOrdem.end(), registroAtual) - FOrdem.begin());
    AjustaLimites();
    Avisa();
}

// A counter, so nested Disable/Enable pairs work; only the outermost Enable can emit.
void TMemTable::DisableControls()
{
    ++FDesabilitado;
}

void TMemTable::EnableControls()
{
    // Any change made while disabled, even a one-line one, comes out as a single Reiniciado.
    if (FDesabilitado > 0 && --FDesabilitado == 0 && FPendente) {
        FPendente = false;
        emit Reiniciado();
    }
}

// A negative line means the whole view must be rebuilt; otherwise only that display line changed.
void TMemTable::Avisa(int linha)
{
    if (FDesabilitado > 0) {
        FPendente = true;
        return;
    }
    if (linha < 0)
        emit Reiniciado();
    else
        emit LinhaAlterada(linha);
}

// Read by display line. While that line is being edited the buffer is shown, so unposted changes
// are visible; a row being inserted is not in FOrdem yet and so has no line.
QVariant TMemTable::ValorEm(int linha, int indice) const
{
    if (linha < 0 || linha >= int(FOrdem.size()) || indice < 0 || indice >= FieldCount())
        return QVariant();
    const TRegistro* r = (linha == FAtual && FEstado == TEstado::Editando)
                             ? &FBuffer
                             : &FRegistros[size_t(FOrdem[size_t(linha)])];
    return LeValor(*FCampos[size_t(indice)], r);
}

// Layout: magic, version and field count, then name, type byte and size for each field, then the
// row count, then for each value a null flag followed by the value when present. Lookup fields are
// left out and rows go in insertion order; the index names are not saved.
QByteArray TMemTable::Dados() const
{
    QByteArray pacote;
    QDataStream out(&pacote, QIODevice::WriteOnly);
    // The stream version is fixed so the writer and CarregaDados agree whatever Qt runs them.
    out.setVersion(QDataStream::Qt_6_0);
    out << MagicoPacote << VersaoPacote;
    std::vector<const TCampoMem*> dados;
    for (const auto& campo : FCampos)
        if (!campo->Lookup())
            dados.push_back(campo.get());
    out << quint32(dados.size());
    for (const TCampoMem* campo : dados)
        out << campo->Nome() << quint8(campo->Tipo()) << qint32(campo->Tamanho());
    out << quint32(FRegistros.size());
    for (const TRegistro& r : FRegistros) {
        for (const TCampoMem* campo : dados) {
            const QVariant& v = r[size_t(campo->FSlot)];
            out << bool(v.isNull());
            if (v.isNull())
                continue;
            switch (campo->Tipo()) {
            case TTipoCampoMem::Texto: out << v.toString(); break;
            case TTipoCampoMem::Inteiro: out << qint32(v.toInt()); break;
            case TTipoCampoMem::Real: out << v.toDouble(); break;
            case TTipoCampoMem::Data: out << v.value<TDateTime>().Valor(); break;
            case TTipoCampoMem::Logico: out << v.toBool(); break;
            }
        }
    }
    return pacote;
}

// Everything is parsed into locals before the table is touched, so a bad package throws
// EDatabaseError and leaves the current fields and rows as they were.
void TMemTable::CarregaDados(const QByteArray& dados)
{
    QDataStream in(dados);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magico = 0;
    quint16 versao = 0;
    quint32 nCampos = 0;
    in >> magico >> versao >> nCampos;
    // The field count is capped at 100000 before anything is allocated from it.
    if (in.status() != QDataStream::Ok || magico != MagicoPacote || versao != VersaoPacote || nCampos > 100000)
        throw EDatabaseError(QStringLiteral("Pacote de dados inválido"));
    std::vector<TDefCampoMem> defs;
    for (quint32 i = 0; i < nCampos; ++i) {
        TDefCampoMem def;
        quint8 tipo = 0;
        qint32 tamanho = 0;
        in >> def.Nome >> tipo >> tamanho;
        // A type byte beyond the last enumerator is refused.
        if (tipo > quint8(TTipoCampoMem::Logico))
            throw EDatabaseError(QStringLiteral("Pacote de dados inválido"));
        def.Tipo = TTipoCampoMem(tipo);
        def.Tamanho = tamanho;
        defs.push_back(def);
    }
    quint32 nRegistros = 0;
    in >> nRegistros;
    std::vector<TRegistro> registros;
    // The loop stops at the first stream error, and the status check below then rejects the whole
    // package, a truncated one included.
    for (quint32 n = 0; n < nRegistros && in.status() == QDataStream::Ok; ++n) {
        TRegistro r(defs.size());
        for (size_t i = 0; i < defs.size(); ++i) {
            bool nulo = true;
            in >> nulo;
            if (nulo)
                continue;
            switch (defs[i].Tipo) {
            case TTipoCampoMem::Texto: { QString s; in >> s; r[i] = s; break; }
            case TTipoCampoMem::Inteiro: { qint32 x; in >> x; r[i] = int(x); break; }
            case TTipoCampoMem::Real: { double x; in >> x; r[i] = x; break; }
            case TTipoCampoMem::Data: { double x; in >> x; r[i] = QVariant::fromValue(TDateTime(x)); break; }
            case TTipoCampoMem::Logico: { bool x; in >> x; r[i] = x; break; }
            }
        }
        registros.push_back(std::move(r));
    }
    if (in.status() != QDataStream::Ok)
        throw EDatabaseError(QStringLiteral("Pacote de dados inválido"));
    // FDefs is replaced by the package's fields, so lookup fields defined earlier are gone after
    // loading.
    FDefs = defs;
    CreateDataSet();
    FRegistros = std::move(registros);
    // CreateDataSet left the table active, so it is marked inactive to make Open rebuild FOrdem
    // and re-sort the installed rows.
    FEstado = TEstado::Inativo;
    Open();
}

// The same null-first ordering the table uses for its indexes, offered to other code.
int ComparaValoresMem(TTipoCampoMem tipo, const QVariant& a, const QVariant& b)
{
    return Compara(tipo, a, b);
}

// --- Field-definition helpers ---------------------------------------------------------------

void AdicionaCampoTexto(TMemTable& tabela, const QString& nome, int tamanho)
{
    // The helpers only append a definition; fields are built from it at the next CreateDataSet or
    // Open on a table without fields.
    tabela.AdicionaDef(NovaDef(nome, TTipoCampoMem::Texto, tamanho));
}

void AdicionaCampoData(TMemTable& tabela, const QString& nome)
{
    tabela.AdicionaDef(NovaDef(nome, TTipoCampoMem::Data));
}

void AdicionaCampoInteiro(TMemTable& tabela, const QString& nome)
{
    tabela.AdicionaDef(NovaDef(nome, TTipoCampoMem::Inteiro));
}

void AdicionaCampoReal(TMemTable& tabela, const QString& nome)
{
    tabela.AdicionaDef(NovaDef(nome, TTipoCampoMem::Real));
}

void AdicionaCampoLogico(TMemTable& tabela, const QString& nome)
{
    tabela.AdicionaDef(NovaDef(nome, TTipoCampoMem::Logico));
}

// Posts a pending edit or insert from outside the table, as navigation does; in any other state it
// does nothing.
void GravaSeEditando(TMemTable& tabela)
{
    if (tabela.State() == TMemTable::TEstado::Editando || tabela.State() == TMemTable::TEstado::Inserindo)
        tabela.Post();
}

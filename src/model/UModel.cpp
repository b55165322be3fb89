/*
 * Builds a runtime descriptor for each model class and reads and writes the fields of its objects
 * by name through typed member pointers. The table list in uTabelas.inc is expanded twice. The
 * first expansion defines each class's Descritor() as a function-local static. The second builds
 * an array of those functions indexed by table. RegistrarClasses walks that array to fill a name
 * registry, and lookups and object creation by name go through it. TPropriedade checks that an
 * object belongs to its class, converts incoming variants strictly to its own type, and throws
 * EPropertyError on any mismatch.
 */
#include "model/UModel.h"

#include "support/uErros.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Descriptors of the model classes, expanded from the same lists as the structs.

namespace {

// Each descriptor stores the instantiation made for its own class, so creating by name needs no
// switch.
template <class T>
std::unique_ptr<TClasseBase> Fabrica()
{
    return std::make_unique<T>();
}

} // namespace

// Each column entry becomes a TPropriedade with the member's name as a string and a pointer to
// that member. The tipo argument is unused, since the member pointer's type decides the property
// type.
#define TV_MODEL_PROP(coluna, nome, tipo) TPropriedade(coluna, #nome, &Classe::nome),
// Tables with known columns get a descriptor flagged true and built from their column list; Classe
// names the struct for the member pointers.
#define TV_MODEL_DESCRITOR_COLUNAS(nome)                                                   \
    const TClasseModel& T##nome::Descritor()                                                \
    {                                                                                        \
        using Classe = T##nome;                                                              \
        static const TClasseModel d(ttb##nome, true, &Fabrica<Classe>,                      \
                                    {TV_COLUNAS_##nome(TV_MODEL_PROP)});                     \
        return d;                                                                            \
    }
// Tables without known columns get a descriptor flagged false, with no properties, that can still
// create objects.
#define TV_MODEL_DESCRITOR_VAZIA(nome)                                                      \
    const TClasseModel& T##nome::Descritor()                                                \
    {                                                                                        \
        static const TClasseModel d(ttb##nome, false, &Fabrica<T##nome>, {});              \
        return d;                                                                            \
    }
// Tables of this kind get no Descritor at all.
#define TV_MODEL_DESCRITOR_SEM(nome)
// The third field of each table entry picks which of the three macros expands.
#define TV_TABELA(diretorio, nome, tipo) TV_MODEL_DESCRITOR_##tipo(nome)
#include "model/uTabelas.inc"
#undef TV_TABELA

namespace {

using TDescritorFn = const TClasseModel& (*)();

#define TV_MODEL_FN_COLUNAS(nome) &T##nome::Descritor,
#define TV_MODEL_FN_VAZIA(nome) &T##nome::Descritor,
// A null entry keeps the array position equal to the table's number for the tables that come after
// it.
#define TV_MODEL_FN_SEM(nome) nullptr,
#define TV_TABELA(diretorio, nome, tipo) TV_MODEL_FN_##tipo(nome)
constexpr TDescritorFn DescritoresPorTabela[] = {
#include "model/uTabelas.inc"
};
#undef TV_TABELA
// Guarantees exactly one entry per table, so indexing by a valid TTabelas stays in bounds.
static_assert(std::size(DescritoresPorTabela) == QtdTabelas);

// The registry is touched only on the main thread: filled before the main window, emptied after it.
struct TRegistro {
    std::vector<const TClasseModel*> Ordem;
    QHash<QString, const TClasseModel*> PorNome;
};

TRegistro& Registro()
{
    // A function-local static, built on its first use.
    static TRegistro r;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Conversions of a variant to each property type. Each returns nothing when the value does not
// convert exactly; the caller turns that into an error naming the property.

int TipoDe(const QVariant& v)
{
    return v.metaType().id();
}

bool EhInteiro(int t)
{
    switch (t) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool EhReal(int t)
{
    return t == QMetaType::Double || t == QMetaType::Float;
}

// An integral variant as a 64-bit value; unsigned values past the signed range give nothing.
std::optional<int64_t> Inteiro64(const QVariant& v)
{
    const int t = TipoDe(v);
    // Signed types go straight through toLongLong; only the unsigned 64-bit types can exceed its
    // range.
    if (t == QMetaType::ULongLong || t == QMetaType::ULong) {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return int64_t(u);
    }
    return int64_t(v.toLongLong());
}

// Accepts text, byte arrays, characters, any number, Currency and TDateTime. A QDate, a bool or
// any other type gives nothing.
std::optional<QString> ParaTexto(const QVariant& v)
{
    const int t = TipoDe(v);
    if (t == QMetaType::QString)
        return v.toString();
    if (t == QMetaType::QByteArray || t == QMetaType::QChar || EhInteiro(t) || EhReal(t))
        return v.toString();
    if (t == qMetaTypeId<Currency>())
        return v.value<Currency>().ToString();
    if (t == qMetaTypeId<TDateTime>())
        return v.value<TDateTime>().ToString();
    return std::nullopt;
}

std::optional<Currency> ParaCurrency(const QVariant& v)
{
    const int t = TipoDe(v);
    if (t == qMetaTypeId<Currency>())
        return v.value<Currency>();
    // Rejects integers whose product with Currency::Escala would leave the 64-bit range; the
    // limits are the int64 bounds divided by Escala.
    if (EhInteiro(t)) {
        const auto n = Inteiro64(v);
        if (!n || *n > std::numeric_limits<int64_t>::max() / Currency::Escala
            || *n < std::numeric_limits<int64_t>::min() / Currency::Escala)
            return std::nullopt;
        return Currency::FromInt64(*n);
    }
    if (EhReal(t)) {
        try {
            return Currency::FromDouble(v.toDouble());
        } catch (const EConvertError&) {
            return std::nullopt;
        }
    }
    if (t == QMetaType::QString)
        return Currency::Parse(v.toString());
    return std::nullopt;
}

// Integers are range-checked against int. Reals convert only when finite and whole: 3.0 gives 3,
// while 2.5 and 3e10 give nothing. Currency converts only with no fractional part. Strings are
// trimmed and read in base 10, so " 42 " gives 42, but "4.2" and "0x10" give nothing.
std::optional<int> ParaInteiro(const QVariant& v)
{
    const int t = TipoDe(v);
    auto naFaixa = [](auto n) -> std::optional<int> {
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(n);
    };
    if (EhInteiro(t)) {
        const auto n = Inteiro64(v);
        if (!n)
            return std::nullopt;
        return naFaixa(*n);
    }
    // A fraction is never cut silently: 2.5 items is not 2 items.
    if (EhReal(t)) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d))
            return std::nullopt;
        return naFaixa(d);
    }
    if (t == qMetaTypeId<Currency>()) {
        const Currency c = v.value<Currency>();
        if (c.Raw() % Currency::Escala != 0)
            return std::nullopt;
        return naFaixa(c.Raw() / Currency::Escala);
    }
    if (t == QMetaType::QString) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
        return n;
    }
    return std::nullopt;
}

std::optional<TDateTime> ParaData(const QVariant& v)
{
    const int t = TipoDe(v);
    if (t == qMetaTypeId<TDateTime>())
        return v.value<TDateTime>();
    // Numbers are taken as the TDateTime's raw value as they stand.
    if (EhInteiro(t) || EhReal(t)) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return TDateTime(d);
    }
    if (t == QMetaType::QDate)
        return TDateTime::FromDate(v.toDate());
    if (t == QMetaType::QDateTime)
        return TDateTime::FromDateTime(v.toDateTime());
    if (t == QMetaType::QTime)
        return TDateTime::FromTime(v.toTime());
    if (t == QMetaType::QString) {
        // The storage forms ("2024-03-05", "2024-03-05 14:30:00") and the user's ("05/03/2024").
        const QString s = v.toString().trimmed();
        static const char* const formatos[] = {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                               "yyyy-MM-dd HH:mm:ss.zzz", "dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss"};
        // The first format that parses wins. For example, "05/03/2024" fails the four yyyy-first
        // forms and matches dd/MM/yyyy, giving 5 March at 00:00.
        for (const char* f : formatos) {
            const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
            if (dt.isValid())
                return TDateTime::FromDateTime(dt);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Gives the quoted text and the type name, or only the type name when the value has no text form;
// it feeds the error messages.
QString DescreveValor(const QVariant& v)
{
    const QString tipo = QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "?");
    const auto texto = ParaTexto(v);
    return texto ? QStringLiteral("\"%1\" (%2)").arg(*texto, tipo) : tipo;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString NomeTipo(TTipoPropriedade tipo)
{
    switch (tipo) {
    case TTipoPropriedade::String: return QStringLiteral("string");
    case TTipoPropriedade::Currency: return QStringLiteral("Currency");
    case TTipoPropriedade::TDateTime: return QStringLiteral("TDateTime");
    case TTipoPropriedade::Integer: return QStringLiteral("Integer");
    }
    // Reached only for a value outside the enum.
    return QString();
}

// Compares descriptor addresses. Each class has a single static descriptor, so this is an identity
// test.
void TPropriedade::ConfereObjeto(const TClasseBase& objeto) const
{
    // A member pointer applied to an object of another class would read foreign memory.
    if (&objeto.Classe() != FClasse)
        throw EPropertyError(QStringLiteral("A propriedade %1 é de %2, não de %3")
                                 .arg(FNome, FClasse->Nome(), objeto.Classe().Nome()));
}

void TPropriedade::ErroTipo(TTipoPropriedade pedido) const
{
    // The member NomeTipo() names this property's own type; the global ::NomeTipo names the type
    // that was asked for.
    throw EPropertyError(QStringLiteral("A propriedade %1 de %2 é %3, não %4")
                             .arg(FNome, FClasse->Nome(), NomeTipo(), ::NomeTipo(pedido)));
}

// The variant holds a member pointer of exactly one type, so get_if with any other T yields null
// and throws. For example, Texto on an Integer property fails instead of reading the int as a
// string.
template <class T>
T& TPropriedade::Membro(TClasseBase& objeto, TTipoPropriedade tipo) const
{
    ConfereObjeto(objeto);
    auto* p = std::get_if<T TClasseBase::*>(&FMembro);
    if (!p)
        ErroTipo(tipo);
    return objeto.**p;
}

QString& TPropriedade::Texto(TClasseBase& o) const { return Membro<QString>(o, TTipoPropriedade::String); }
// The const overloads cast away const only to share Membro; they hand back a const reference or a
// copy, so nothing is written.
const QString& TPropriedade::Texto(const TClasseBase& o) const
{
    return Membro<QString>(const_cast<TClasseBase&>(o), TTipoPropriedade::String);
}
Currency& TPropriedade::Valor(TClasseBase& o) const { return Membro<Currency>(o, TTipoPropriedade::Currency); }
Currency TPropriedade::Valor(const TClasseBase& o) const
{
    return Membro<Currency>(const_cast<TClasseBase&>(o), TTipoPropriedade::Currency);
}
TDateTime& TPropriedade::Data(TClasseBase& o) const { return Membro<TDateTime>(o, TTipoPropriedade::TDateTime); }
TDateTime TPropriedade::Data(const TClasseBase& o) const
{
    return Membro<TDateTime>(const_cast<TClasseBase&>(o), TTipoPropriedade::TDateTime);
}
int& TPropriedade::Inteiro(TClasseBase& o) const { return Membro<int>(o, TTipoPropriedade::Integer); }
int TPropriedade::Inteiro(const TClasseBase& o) const
{
    return Membro<int>(const_cast<TClasseBase&>(o), TTipoPropriedade::Integer);
}

QVariant TPropriedade::Ler(const TClasseBase& objeto) const
{
    ConfereObjeto(objeto);
    // Wraps the member's current value in a QVariant of the member's own type.
    return std::visit([&](auto membro) { return QVariant::fromValue(objeto.*membro); }, FMembro);
}

QVariant TPropriedade::Converter(const QVariant& valor) const
{
    const TTipoPropriedade tipo = Tipo();
    // Only a null variant whose type is not QString maps straight to the property's empty value.
    // An invalid QVariant() written to an Integer property stores 0; strings always go through the
    // converters.
    if (valor.isNull() && TipoDe(valor) != QMetaType::QString) {
        switch (tipo) {
        case TTipoPropriedade::String: return QVariant::fromValue(QString());
        case TTipoPropriedade::Currency: return QVariant::fromValue(Currency());
        case TTipoPropriedade::TDateTime: return QVariant::fromValue(TDateTime());
        case TTipoPropriedade::Integer: return QVariant::fromValue(0);
        }
    }
    QVariant convertido;
    switch (tipo) {
    case TTipoPropriedade::String:
        if (auto v = ParaTexto(valor)) convertido = QVariant::fromValue(*v);
        break;
    case TTipoPropriedade::Currency:
        if (auto v = ParaCurrency(valor)) convertido = QVariant::fromValue(*v);
        break;
    case TTipoPropriedade::TDateTime:
        if (auto v = ParaData(valor)) convertido = QVariant::fromValue(*v);
        break;
    case TTipoPropriedade::Integer:
        if (auto v = ParaInteiro(valor)) convertido = QVariant::fromValue(*v);
        break;
    }
    // The error names the value, the property, its type and its class, so a bad import row can be
    // traced.
    if (!convertido.isValid())
        throw EPropertyError(QStringLiteral("Valor %1 inválido para a propriedade %2 (%3) de %4")
                                 .arg(DescreveValor(valor), FNome, NomeTipo(), FClasse->Nome()));
    return convertido;
}

void TPropriedade::Gravar(TClasseBase& objeto, const QVariant& valor) const
{
    ConfereObjeto(objeto);
    // Conversion happens before the member is touched, so a value that fails to convert leaves the
    // object unchanged.
    const QVariant v = Converter(valor);
    std::visit([&](auto membro) {
        using T = std::remove_reference_t<decltype(objeto.*membro)>;
        // v already holds exactly T after Converter, so value<T>() recovers it as is.
        objeto.*membro = v.value<T>();
    }, FMembro);
}

void TPropriedade::Limpar(TClasseBase& objeto) const
{
    ConfereObjeto(objeto);
    std::visit([&](auto membro) {
        using T = std::remove_reference_t<decltype(objeto.*membro)>;
        // Value-initialisation gives an empty string, 0, or a default Currency or TDateTime.
        objeto.*membro = T{};
    }, FMembro);
}

// ---------------------------------------------------------------------------------------------

TClasseModel::TClasseModel(TTabelas tabela, bool colunasConhecidas, TFabrica fabrica,
                           std::vector<TPropriedade> propriedades)
    : FNome(NomeClasseTabela(tabela)),
      FTabela(tabela),
      FColunasConhecidas(colunasConhecidas),
      FFabrica(fabrica),
      FPropriedades(std::move(propriedades))
{
    // Back-pointers and indices are set after the properties reach their final vector. They stay
    // valid because each descriptor is a static that is never copied. For a duplicate name, the
    // later index replaces the earlier one in FIndices.
    FIndices.reserve(qsizetype(FPropriedades.size()));
    for (int i = 0; i < int(FPropriedades.size()); ++i) {
        FPropriedades[i].FClasse = this;
        FPropriedades[i].FIndice = i;
        FIndices.insert(FPropriedades[i].Nome(), i);
    }
}

const TPropriedade& TClasseModel::Propriedade(int indice) const
{
    // An index outside 0..count-1 throws EListError rather than reading past the vector.
    if (indice < 0 || indice >= QtdPropriedades())
        throw EListError(QStringLiteral("Índice de propriedade fora da lista de %1: %2").arg(FNome).arg(indice));
    return FPropriedades[size_t(indice)];
}

const TPropriedade* TClasseModel::BuscaPropriedade(const QString& nome) const
{
    // Returns null for an unknown name; PropriedadePorNome throws and IndicePropriedade returns -1
    // for the same case.
    const auto it = FIndices.constFind(nome);
    return it == FIndices.cend() ? nullptr : &FPropriedades[size_t(*it)];
}

const TPropriedade& TClasseModel::PropriedadePorNome(const QString& nome) const
{
    if (const TPropriedade* p = BuscaPropriedade(nome))
        return *p;
    throw EPropertyError(QStringLiteral("Propriedade %1 não encontrada em %2").arg(nome, FNome));
}

int TClasseModel::IndicePropriedade(const QString& nome) const
{
    return FIndices.value(nome, -1);
}

QStringList TClasseModel::NomesPropriedades() const
{
    // The names come in declaration order, which is also index order.
    QStringList nomes;
    nomes.reserve(qsizetype(FPropriedades.size()));
    for (const TPropriedade& p : FPropriedades)
        nomes << p.Nome();
    return nomes;
}

// ---------------------------------------------------------------------------------------------

void RegistrarClasses()
{
    TRegistro& r = Registro();
    // Calling it again while classes are registered does nothing.
    if (!r.Ordem.empty())
        return;
    r.PorNome.reserve(QtdTabelas);
    for (TDescritorFn fn : DescritoresPorTabela) {
        if (!fn)
            continue;
        // The first call here constructs the descriptor's static; tables without a descriptor were
        // skipped just above.
        const TClasseModel& c = fn();
        r.Ordem.push_back(&c);
        r.PorNome.insert(c.Nome(), &c);
    }
}

void RemoverClasses()
{
    TRegistro& r = Registro();
    // Only the registry is emptied; the static descriptors remain, so ClasseDaTabela keeps working
    // after removal.
    for (const TClasseModel* c : r.Ordem)
        r.PorNome.remove(c->Nome());
    r.Ordem.clear();
}

bool ClassesRegistradas()
{
    return !Registro().Ordem.empty();
}

std::vector<const TClasseModel*> ListaClasses()
{
    // Returns a copy, so the caller's list is unaffected by a later RemoverClasses.
    return Registro().Ordem;
}

const TClasseModel* BuscaClasse(const QString& nome)
{
    return Registro().PorNome.value(nome, nullptr);
}

const TClasseModel& EncontrarClasse(const QString& nome)
{
    if (const TClasseModel* c = BuscaClasse(nome))
        return *c;
    throw EClassNotFound(QStringLiteral("Classe %1 não encontrada").arg(nome));
}

const TClasseModel* ClasseDaTabela(TTabelas tabela)
{
    // The unsigned cast rejects negatives in the same comparison: -1 becomes a huge value.
    if (unsigned(tabela) >= unsigned(QtdTabelas))
        return nullptr;
    const TDescritorFn fn = DescritoresPorTabela[tabela];
    // Goes straight to the descriptor table, without the registry, so it also works before
    // RegistrarClasses.
    return fn ? &fn() : nullptr;
}

std::unique_ptr<TClasseBase> CriarObjeto(const QString& nomeClasse)
{
    // An unknown or unregistered name throws EClassNotFound before any object is made.
    return EncontrarClasse(nomeClasse).Criar();
}

QVariant GetPropriedade(const TClasseBase& objeto, const QString& nome)
{
    return objeto.Classe().PropriedadePorNome(nome).Ler(objeto);
}

void SetPropriedade(TClasseBase& objeto, const QString& nome, const QVariant& valor)
{
    // An unknown name throws EPropertyError; the value then converts under the same strict rules
    // as Gravar.
    objeto.Classe().PropriedadePorNome(nome).Gravar(objeto, valor);
}

const std::vector<TPropriedade>& ListaPropriedades(const TClasseBase& objeto)
{
    return objeto.Classe().Propriedades();
}

/*
 * Implements the per-table data access object. It reads the table's columns once, with a query
 * that returns no rows, keeps them in FColunas and in a staging memory table, and builds SQL from
 * them. Inserts and updates use cached plans, one per model class plus one for the staging table,
 * that pair each value with a column and a parameter name. Other statements are cached as
 * TComandoDao by operation and condition fields. Both caches are rebuilt when FVersaoEstrutura
 * changes, and parameter positions are reused until the query's translation changes.
 */
#include "data/uDaoBDE.h"

#include "data/uTentativas.h"

#include "support/uBibliot.h"
#include "support/uErros.h"
#include "support/uLog.h"
#include "support/uUIPort.h"
#include "engine/uValoresSQL.h"

#include <cmath>
#include <cstddef>

namespace {

const QString& Aspas()
{
    static const QString a = QStringLiteral("\"");
    return a;
}

void Aviso(const char* tipo)
{
    UI().Mensagem(IUIPort::TTipoMensagem::Simples,
                  QStringLiteral("Falta %1 no SetParams").arg(QLatin1StringView(tipo)));
}

// Beyond this many statement shapes a DAO starts its list over: the import uses a handful per
// table, so only a caller that keeps inventing condition lists gets here.
constexpr size_t MaxComandosDao = 64;

// A float column's value as the Currency Currency::FromDouble makes of it, without its way
// through a text for the values the ERP stores. When the double is the one nearest to a whole
// number r of ten-thousandths below 10^15, that number has at most 15 digits, so the 15-digit
// text FromDouble reads back is exactly r; only other values take that way.
Currency MoedaDoBanco(double valor)
{
    // For 12.34 with ten-thousandths, r is 123400 and 123400 divided by the scale gives back
    // exactly 12.34, so the raw value is taken directly. A value such as one third fails the check
    // and goes through FromDouble.
    const double r = std::nearbyint(valor * double(Currency::Escala));
    if (std::fabs(r) < 1e15 && r / double(Currency::Escala) == valor)
        return Currency::FromRaw(int64_t(r));
    return Currency::FromDouble(valor);
}

// Whether b is a copy of a: the same characters in the same place, so equal without comparing.
bool MesmoTexto(const QString& a, const QString& b)
{
    // Compares only the shared buffer and the length: two equal texts held in different buffers
    // answer false, and a null string never counts as the same.
    return a.constData() == b.constData() && a.size() == b.size() && !a.isNull();
}

// Our values cross as QVariant; the names are those of the types the ERP code checked for.
const char* TipoSemLigacao(const QVariant& valor)
{
    // An invalid QVariant counts as varEmpty. Types the switch does not list return nullptr, and
    // no message is shown for them.
    if (!valor.isValid())
        return "varEmpty";
    switch (valor.metaType().id()) {
    case QMetaType::Nullptr: return "varNull";
    case QMetaType::Short: return "varSmallint";
    case QMetaType::Float: return "varSingle";
    case QMetaType::Bool: return "varBoolean";
    case QMetaType::SChar: return "varShortInt";
    case QMetaType::UShort: return "varWord";
    case QMetaType::UInt: return "varLongWord";
    case QMetaType::LongLong: return "varInt64";
    case QMetaType::ULongLong: return "varUInt64";
    case QMetaType::Long: return sizeof(long) == 8 ? "varInt64" : nullptr;
    case QMetaType::ULong: return sizeof(long) == 8 ? "varUInt64" : "varLongWord";
    default: return nullptr;
    }
}

}  // namespace

const QSet<QString>& ListaNuloQuandoZero()
{
    // Each entry is a parameter name as the plans build it, 'a' followed by the model field name,
    // in upper case, because NuloQuandoZero upper-cases the name before looking it up.
    static const QSet<QString> lista = {
        "AALIQUOTA_DE_ICMS", "AALIQUOTA_DE_IPI", "AALIQUOTA_DE_ISSQN", "AALIQUOTA_REDUZIDA_BCICMS",
        "AALIQUOTA_REDUZIDA_BCIPI", "ABC_SUBSTITUICAO_DESTINAT", "ACODIGO_SERVICO", "ACOFINS_ALIQUOTA",
        "ACOFINS_BC", "ACOFINS_VALOR", "ACOMISSAO_DO_ITEM", "ACOMISSAO_DO_REPRESENTANTE",
        "ACUSTO_MEDIO_UNITARIO", "AFATOR_DE_CONVERSAO", "AICMS_BC", "AICMS_ST_ALIQUOTA", "AICMS_ST_BC",
        "AICMS_ST_VALOR", "AICMS_UF_DESTINO", "AICMS_UF_ORIGEM", "AINDICE_PRECO_DE_VENDA", "AIPI_BC",
        "AISSQN_BC", "AISSQN_MUNICIPIO", "AITEM_DA_OC", "AMVA", "APIS_ALIQUOTA", "APIS_BC", "APIS_VALOR",
        "APRECO_TOTAL", "APRECO_UNITARIO", "APRECO_UNITARIO_TABELA", "APRECO_VENDA", "AQUANTIDADE",
        "AQUANTIDADE_CONVERTIDA", "ASEQUENCIA_DO_LANCAMENTO", "ASOMA_ITENS_SUBSTITUICAO",
        "ATAXA_DESCONTO_UNITARIO", "AVALOR_ACRESCIMOS_DESCTOS", "AVALOR_ACRESCIMO_TOTAL", "AVALOR_BCICMS",
        "AVALOR_BCISSQN", "AVALOR_BCSUBSTITUICAO_ICMS", "AVALOR_DESCONTO", "AVALOR_DESCONTO_TOTAL",
        "AVALOR_DESCONTO_UNITARIO", "AVALOR_DESPESAS_ACESSORIAS", "AVALOR_DO_FRETE", "AVALOR_DO_ICMS",
        "AVALOR_DO_IPI", "AVALOR_DO_ISSQN", "AVALOR_DO_SEGURO", "AVALOR_FRETE_TOTAL", "AVALOR_ICMS",
        "AVALOR_ICMS_FRETE", "AVALOR_IPI", "AVALOR_ISSQN", "AVALOR_MERCADORIA", "AVALOR_MERCADORIA_LIQUIDO",
        "AVALOR_NOTA_FISCAL", "AVALOR_OUTDESP_TOTAL", "AVALOR_SEGURO_TOTAL", "AVALOR_SERVICO",
        "AVALOR_SUBSTITUICAO_ICMS", "AVR_SUBSTITUICAO_DESTINAT",
    };
    return lista;
}

QString MaiusculasAZ(const QString& texto)
{
    qsizetype i = 0;
    const qsizetype n = texto.size();
    const QChar* c = texto.constData();
    // The scan stops at the first ASCII lowercase letter, and conversion starts there. Only a to z
    // are raised; accented letters stay as they are, so "ação" becomes "AçãO".
    while (i < n && !(c[i].unicode() >= u'a' && c[i].unicode() <= u'z'))
        ++i;
    if (i == n)
        return texto;  // nothing to change: no copy
    QString r = texto;
    QChar* d = r.data();
    for (; i < n; ++i) {
        const char16_t u = d[i].unicode();
        if (u >= u'a' && u <= u'z')
            d[i] = QChar(char16_t(u - (u'a' - u'A')));
    }
    return r;
}

// --- Construction --------------------------------------------------------------------------

TDaoBDE::TDaoBDE(TDiretorios dataBase, TTabelas tabela) : FTabela(tabela), FDataBase(dataBase)
{
    Inicializa();
}

TDaoBDE::~TDaoBDE()
{
    Finaliza();
}

void TDaoBDE::Inicializa()
{
    // The table and alias names are set first, because the structure query built by
    // CarregaEstrutura needs both for its reference.
    FNomeTabela = NomeTabela(FTabela);
    FAlias = NomeAlias(FDataBase);
    Query = std::make_unique<TQuery>();
    Query->SetDatabaseName(FAlias);
    FLtEstruturaTabela.clear();
    // A table that cannot be read throws here, out of the constructor.
    CarregaEstrutura();
}

void TDaoBDE::Finaliza()
{
    if (Query) {
        Query->Close();
        Query.reset();
    }
    if (FQueryAuxiliar) {
        FQueryAuxiliar->Close();
        FQueryAuxiliar.reset();
    }
    // The staging table is emptied and closed before it is freed, like the two queries before it.
    if (cdsTabela) {
        cdsTabela->EmptyDataSet();
        cdsTabela->Close();
        cdsTabela.reset();
    }
    FLtEstruturaTabela.clear();
}

void TDaoBDE::SetTabela(TTabelas tabela)
{
    FTabela = tabela;
    FNomeTabela = NomeTabela(FTabela);
    ++FVersaoEstrutura;  // the plans carry the table's name in their lines
}

void TDaoBDE::SetDataBase(TDiretorios dataBase)
{
    FDataBase = dataBase;
    // The alias is part of every plan's table reference, so the version moves as it does for a
    // change of table.
    FAlias = NomeAlias(FDataBase);
    ++FVersaoEstrutura;
}

void TDaoBDE::ErroClasse(const TClasseModel& pedida) const
{
    throw EClassNotFound(QStringLiteral("A tabela %1 não é da classe %2").arg(FNomeTabela, pedida.Nome()));
}

QString TDaoBDE::Referencia() const
{
    // Produces the quoted alias-and-table form used in FROM and INTO, such as
    // "":N_VENDAS:TESK_CUPONS_REDUCAO"".
    return Aspas() + u':' + FAlias + u':' + FNomeTabela + Aspas();
}

QString TDaoBDE::Coluna(const QString& C) const
{
    // Produces TABLE."column", the qualified form used in column lists and conditions.
    return FNomeTabela + u'.' + Aspas() + C + Aspas();
}

void TDaoBDE::NovoTexto(TQuery& query) const
{
    query.Close();
    query.SQL().Clear();
}

// --- Structure -----------------------------------------------------------------------------

void TDaoBDE::AdicionaColuna(const QString& nome, TFieldType tipo, int tamanho)
{
    // String and memo columns are listed with their size, as NAME=S(40); integer, float and date
    // columns are listed by a one-letter code, which reading later compares against the property
    // type.
    char codigo;
    switch (tipo) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        codigo = 'S';
        FLtEstruturaTabela << nome + QStringLiteral("=S(") + QString::number(tamanho) + u')';
        break;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        codigo = 'I';
        FLtEstruturaTabela << nome + QStringLiteral("=I");
        break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        codigo = 'F';
        FLtEstruturaTabela << nome + QStringLiteral("=F");
        break;
    case TFieldType::ftDate:
        codigo = 'D';
        FLtEstruturaTabela << nome + QStringLiteral("=D");
        break;
    default:
        return;  // a type this object does not handle: the column is invisible to it
    }
    const QString nomeModel = NomeCampoModel(nome);
    FColunas.push_back(TColuna{nome, nomeModel, codigo, tamanho});
    // When a model name repeats, for example because RecriaEstrutura appends the columns again,
    // the index keeps pointing at its first position.
    if (!FIndiceColunas.contains(nomeModel))
        FIndiceColunas.insert(nomeModel, int(FColunas.size()) - 1);
    ++FVersaoEstrutura;
}

void TDaoBDE::DefineCampoStaging(TMemTable& tabela, const QString& nome, TFieldType tipo, int tamanho)
{
    // The staging field takes the model name and one of the same four kinds AdicionaColuna
    // accepts; any other type gets no field.
    const QString campo = NomeCampoModel(nome);
    switch (tipo) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: AdicionaCampoTexto(tabela, campo, tamanho); break;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: AdicionaCampoInteiro(tabela, campo); break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: AdicionaCampoReal(tabela, campo); break;
    case TFieldType::ftDate: AdicionaCampoData(tabela, campo); break;
    default: break;
    }
}

void TDaoBDE::CarregaEstrutura()
{
    NovoTexto(*Query);
    // The (1=2) condition returns no rows, so opening the query yields only the field definitions.
    Query->SQL().Add(QStringLiteral("select ") + FNomeTabela + QStringLiteral(".* ") + QStringLiteral("from ") +
                     Referencia() + u' ' + QStringLiteral("where ") + QStringLiteral("(1=2)"));
    try {
        Query->Open();
        auto tabela = std::make_unique<TMemTable>();
        for (const TDefCampo& campo : Query->FieldDefs()) {
            AdicionaColuna(campo.Nome, campo.Tipo, campo.Tamanho);
            DefineCampoStaging(*tabela, campo.Nome, campo.Tipo, campo.Tamanho);
        }
        // The staging table is installed only after every column was read; on a failure the query
        // is closed, the error passes on and cdsTabela is left as it was.
        cdsTabela = std::move(tabela);
    } catch (...) {
        Query->Close();
        throw;
    }
    Query->Close();
}

void TDaoBDE::RecriaEstrutura()
{
    // The same table object is reshaped rather than replaced, so that a grid or a caller holding
    // it keeps a valid one.
    cdsTabela->Close();
    cdsTabela->FieldDefs().clear();
    for (const TDefCampo& campo : Query->FieldDefs()) {
        // Lookup fields are left out of both the staging table and the column list.
        if (campo.Nome.toUpper().contains(QStringLiteral("LOOKUP")))
            continue;
        DefineCampoStaging(*cdsTabela, campo.Nome, campo.Tipo, campo.Tamanho);
        AdicionaColuna(campo.Nome, campo.Tipo, campo.Tamanho);
    }
    // Moving the version makes every cached plan and command rebuild on its next use, before the
    // reshaped table is created again.
    ++FVersaoEstrutura;
    RecriaDataSet();
}

void TDaoBDE::RecriaDataSet()
{
    try {
        // If creating the data set fails, the existing one is emptied and opened instead; a
        // failure there as well is swallowed.
        cdsTabela->Close();
        cdsTabela->CreateDataSet();
    } catch (const std::exception&) {
        try {
            cdsTabela->EmptyDataSet();
            cdsTabela->Open();
        } catch (const std::exception&) {
            // A table that cannot even be opened stays closed; its next use says so.
        }
    }
}

int TDaoBDE::IndiceColuna(const QString& P) const
{
    // Answers -1 when no column has this model name.
    return FIndiceColunas.value(P, -1);
}

void TDaoBDE::LogaDiferenca(const QString& P) const
{
    if (Log_)
        Log_->TextoColorido({QStringLiteral("Diferença na estrutura da tabela -> ") + FNomeTabela +
                             QStringLiteral("Campo -> ") + P},
                            {CoresLog::Vermelho});
}

QString TDaoBDE::BuscaCampo(const QString& P)
{
    const int i = IndiceColuna(P);
    // A missing column is logged as a structure difference and answers an empty name.
    if (i < 0) {
        LogaDiferenca(P);
        return QString();
    }
    return FColunas[size_t(i)].Nome;
}

void TDaoBDE::AjustaUltimaLinha(QStringList& linhas, QChar X)
{
    if (linhas.isEmpty())
        return;
    // Swaps the trailing separator of the last line for X, with the final space kept after it:
    // with X ')' the line "a, " becomes "a) ", and with X ' ' the comma turns into a space.
    QString s = linhas.last();
    if (s.size() >= 2)
        s.remove(s.size() - 2, 1);
    s.insert(s.isEmpty() ? 0 : s.size() - 1, X);
    linhas.last() = s;
}

// --- Plans ---------------------------------------------------------------------------------

void TDaoBDE::MontaLinhas(TPlano& plano) const
{
    const QString R = Referencia();
    QStringList& ins = plano.LinhasInsert;
    ins.clear();
    // Each column and each value goes on its own line ending in ", ". The last of each is then
    // closed with a parenthesis, so values B and C read: insert into R (T."B", T."C") values(:aB,
    // :aC).
    ins << QStringLiteral("insert into ") + R + QStringLiteral(" (");
    for (const TValorPlano& v : plano.Valores)
        ins << Coluna(FColunas[size_t(v.Coluna)].Nome) + QStringLiteral(", ");
    AjustaUltimaLinha(ins, u')');
    ins << QStringLiteral("values(");
    for (const TValorPlano& v : plano.Valores)
        ins << u':' + v.Parametro + QStringLiteral(", ");
    AjustaUltimaLinha(ins, u')');
    // The text is shared with the query. Clearing Traducao makes ResolveParametros look the
    // positions up again for the new text.
    plano.Insert = std::make_shared<TTextoSQL>(ins);
    plano.Traducao.reset();

    QStringList& set = plano.LinhasSet;
    set.clear();
    // The SET list has no WHERE yet; Comando appends the conditions to a copy of these lines.
    set << QStringLiteral("update ") + R + u' ' + QStringLiteral("Set ");
    for (const TValorPlano& v : plano.Valores)
        set << Coluna(FColunas[size_t(v.Coluna)].Nome) + QStringLiteral(" =:") + v.Parametro + QStringLiteral(", ");
    AjustaUltimaLinha(set, u' ');
}

namespace {

bool NuloQuandoZero(const QString& parametro)
{
    return ListaNuloQuandoZero().contains(parametro.toUpper());
}

}  // namespace

TDaoBDE::TPlano& TDaoBDE::PlanoObjeto(const TClasseModel& classe)
{
    TPlano* plano = nullptr;
    // Plans are keyed by the address of the class object. A plan built for an older structure
    // version is rebuilt in place and keeps its slot in FPlanos.
    for (auto& p : FPlanos)
        if (p->Origem == &classe)
            plano = p.get();
    if (plano && plano->Versao == FVersaoEstrutura)
        return *plano;
    if (!plano) {
        FPlanos.push_back(std::make_unique<TPlano>());
        plano = FPlanos.back().get();
        plano->Origem = &classe;
    }
    plano->Valores.clear();
    plano->Faltantes.clear();
    for (const TPropriedade& p : classe.Propriedades()) {
        const int coluna = IndiceColuna(p.Nome());
        if (coluna < 0) {
            // Properties without a column are kept by name, so every statement that uses the plan
            // logs them as differences.
            plano->Faltantes << p.Nome();
            continue;
        }
        TValorPlano v;
        v.Propriedade = p.Indice();
        v.Coluna = coluna;
        // The parameter is 'a' followed by the model field name, the same name that
        // ListaNuloQuandoZero is checked against.
        v.Parametro = u'a' + FColunas[size_t(coluna)].NomeModel;
        const QString tipo = p.NomeTipo().toUpper();
        // Only these four type names get a binding; a property of any other type leaves its
        // parameter unbound when the statement runs.
        v.Ligacao = tipo == u"STRING"      ? TLigacao::Texto
                    : tipo == u"TDATETIME" ? TLigacao::DataHora
                    : tipo == u"CURRENCY"  ? TLigacao::Real
                    : tipo == u"INTEGER"   ? TLigacao::Inteiro
                                           : TLigacao::Nenhuma;
        v.NuloQuandoZero = NuloQuandoZero(v.Parametro);
        plano->Valores.push_back(v);
    }
    MontaLinhas(*plano);
    plano->Versao = FVersaoEstrutura;
    // Each rebuild gets a new generation number, which CarregaInsert and Comando use to tell
    // whether the text they hold is this plan's.
    plano->Geracao = ++FGeracaoPlanos;
    return *plano;
}

TDaoBDE::TPlano& TDaoBDE::PlanoStaging()
{
    // The key combines the DAO's structure version with the staging table's field version:
    // structure 3 and fields 5 give 3*65536+5 = 196613, so a change of either rebuilds the plan.
    const int versao = FVersaoEstrutura * 0x10000 + cdsTabela->VersaoCampos();
    if (FPlanoStaging && FPlanoStaging->Versao == versao)
        return *FPlanoStaging;
    FPlanoStaging = std::make_unique<TPlano>();
    TPlano& plano = *FPlanoStaging;
    plano.Origem = cdsTabela.get();
    for (int i = 0; i < cdsTabela->FieldCount(); ++i) {
        const TCampoMem& campo = cdsTabela->Fields(i);
        const int coluna = IndiceColuna(campo.Nome());
        if (coluna < 0) {
            plano.Faltantes << campo.Nome();
            continue;
        }
        TValorPlano v;
        // Here Propriedade holds the staging field's position, not a property index.
        v.Propriedade = i;
        v.Coluna = coluna;
        v.Parametro = u'a' + FColunas[size_t(coluna)].NomeModel;
        v.Ligacao = TLigacao::Nenhuma;  // the staging binding goes by the field's own type
        v.NuloQuandoZero = NuloQuandoZero(v.Parametro);
        plano.Valores.push_back(v);
    }
    MontaLinhas(plano);
    plano.Versao = versao;
    plano.Geracao = ++FGeracaoPlanos;
    return plano;
}

void TDaoBDE::CarregaInsert(const TPlano& plano)
{
    // The insert text stays loaded while the plan's generation and the query's SQL version both
    // match the last load. Any other text loaded in between changes the version and forces a
    // reload.
    if (FGeracaoCarregada == plano.Geracao && FVersaoCarregada == Query->SQL().Versao()) {
        Query->Close();
        return;
    }
    Query->Close();
    Query->SetSQL(plano.Insert);
    FGeracaoCarregada = plano.Geracao;
    FVersaoCarregada = Query->SQL().Versao();
}

void TDaoBDE::ResolveParametros(TPlano& plano)
{
    // The positions depend only on the translation, the same for every run of a plan's text;
    // one the plan has not seen gets them looked up once. A name the translation does not have
    // (a column whose name is no identifier) raises naming it instead of binding out of range.
    TParams& params = Query->Params();
    if (plano.Traducao && plano.Traducao == params.Traducao())
        return;
    for (TValorPlano& v : plano.Valores) {
        v.IndiceParametro = params.IndexOf(v.Parametro);
        if (v.IndiceParametro < 0)
            params.ParamByName(v.Parametro);
    }
    // Remembering the translation lets later runs of the same text skip the lookups.
    plano.Traducao = params.Traducao();
}

// --- Binding -------------------------------------------------------------------------------

void TDaoBDE::LigaPropriedade(TParam& param, const TValorPlano& v, const TPropriedade& p, const TClasseBase& obj)
{
    switch (v.Ligacao) {
    case TLigacao::Texto: {
        const QString& s = p.Texto(obj, TPropriedade::TDaClasse{});
        // An empty text is bound as null; any other text is stored with a to z in upper case.
        if (s.isEmpty())
            param.SetNull(TFieldType::ftString);
        else
            param.SetAsString(MaiusculasAZ(s));
        break;
    }
    case TLigacao::DataHora: {
        const TDateTime d = p.Data(obj, TPropriedade::TDaClasse{});
        // A date value of zero or below is written as null.
        if (d.Valor() > 0)
            param.SetAsDateTime(d);
        else
            param.SetNull(TFieldType::ftDateTime);
        break;
    }
    case TLigacao::Real: {
        const Currency c = p.Valor(obj, TPropriedade::TDaClasse{});
        // A zero currency is bound as null only for parameters in ListaNuloQuandoZero; otherwise
        // it is bound as 0.
        if (!c.IsZero())
            param.SetAsFloat(c.ToDouble());
        else if (v.NuloQuandoZero)
            param.SetNull(TFieldType::ftFloat);
        else
            param.SetAsFloat(0);
        break;
    }
    case TLigacao::Inteiro: {
        const int i = p.Inteiro(obj, TPropriedade::TDaClasse{});
        // A zero integer is always bound as null, and any other integer is bound as a smallint.
        if (i != 0)
            param.SetAsSmallInt(i);
        else
            param.SetNull(TFieldType::ftSmallint);
        break;
    }
    case TLigacao::Nenhuma:
        param.Unbind();
        break;
    }
}

void TDaoBDE::LigaCampo(TParam& param, const TValorPlano& v, const TCampoMem& campo)
{
    // The kept value is read in place: a staged row is a hundred fields, each copied out of the
    // record only to be looked at once.
    if (const QVariant* guardado = campo.Guardado())
        LigaValorCampo(param, v, campo.Tipo(), *guardado);
    else
        LigaValorCampo(param, v, campo.Tipo(), campo.Valor());
}

void TDaoBDE::LigaValorCampo(TParam& param, const TValorPlano& v, TTipoCampoMem tipoCampo, const QVariant& valor)
{
    // Null is the empty QVariant here: a kept value is never a null pointer, the only other null.
    const bool nulo = !valor.isValid();
    // The QVariant's type id is read once and decides below whether the value can be read in
    // place.
    const int tipo = nulo ? QMetaType::UnknownType : valor.metaType().id();
    switch (tipoCampo) {
    case TTipoCampoMem::Texto: {
        if (nulo) {
            param.SetNull(TFieldType::ftString);
            break;
        }
        // A text field holds a QString: read where it is, without a conversion or a copy.
        const QString convertido = tipo == QMetaType::QString ? QString() : valor.toString();
        // A stored QString is referenced in place; any other stored type is converted with
        // toString, and an empty result is bound as null.
        const QString& s = tipo == QMetaType::QString ? *static_cast<const QString*>(valor.constData()) : convertido;
        if (s.isEmpty())
            param.SetNull(TFieldType::ftString);
        else
            param.SetAsString(MaiusculasAZ(s));
        break;
    }
    case TTipoCampoMem::Inteiro: {
        // An Int is read in place and other stored types go through toInt; null and zero are both
        // bound as null.
        const int i = nulo ? 0 : tipo == QMetaType::Int ? *static_cast<const int*>(valor.constData()) : valor.toInt();
        if (i == 0)
            param.SetNull(TFieldType::ftSmallint);
        else
            param.SetAsSmallInt(i);
        break;
    }
    case TTipoCampoMem::Real:
        // A missing real value follows ListaNuloQuandoZero, while a stored zero is bound as null.
        if (nulo) {
            if (v.NuloQuandoZero)
                param.SetNull(TFieldType::ftFloat);
            else
                param.SetAsFloat(0);
        } else {
            const double d = tipo == QMetaType::Double ? *static_cast<const double*>(valor.constData())
                                                       : valor.toDouble();
            if (d == 0)
                param.SetNull(TFieldType::ftFloat);
            else
                param.SetAsFloat(d);
        }
        break;
    case TTipoCampoMem::Data: {
        // A missing date becomes a default TDateTime, and any value at or below zero is bound as
        // null.
        const TDateTime d = nulo ? TDateTime() : valor.value<TDateTime>();
        if (d.Valor() <= 0)
            param.SetNull(TFieldType::ftDateTime);
        else
            param.SetAsDateTime(d);
        break;
    }
    default:
        param.Unbind();
        break;
    }
}

void TDaoBDE::LigaCondicao(TParam& param, const QVariant& valor)
{
    const QMetaType tipo = valor.metaType();
    // Currency and TDateTime are tested before the switch because their type ids are registered at
    // run time and cannot be case labels.
    if (tipo == QMetaType::fromType<Currency>()) {
        param.SetAsFloat(valor.value<Currency>().ToDouble());
        return;
    }
    if (tipo == QMetaType::fromType<TDateTime>()) {
        param.SetAsDate(valor.value<TDateTime>());
        return;
    }
    switch (valor.isValid() ? tipo.id() : QMetaType::UnknownType) {
    case QMetaType::Int:
        param.SetAsInteger(valor.toInt());
        return;
    case QMetaType::Long:
        // A 4-byte long is bound as an integer; an 8-byte long falls through to the warning and
        // stays unbound.
        if (sizeof(long) == 4) {
            param.SetAsInteger(valor.toInt());
            return;
        }
        break;
    case QMetaType::Double:
    case QMetaType::UChar:
        param.SetAsFloat(valor.toDouble());
        return;
    case QMetaType::QDate:
        // QDate and QDateTime are both bound as dates.
        param.SetAsDate(TDateTime::FromDate(valor.toDate()));
        return;
    case QMetaType::QDateTime:
        param.SetAsDate(TDateTime::FromDateTime(valor.toDateTime()));
        return;
    case QMetaType::QString:
        param.SetAsString(valor.toString());
        return;
    default:
        break;
    }
    // Only types that TipoSemLigacao names produce a message; other unknown types are unbound
    // without one.
    if (const char* nome = TipoSemLigacao(valor))
        Aviso(nome);
    // Unbound, so that the statement fails when it runs instead of using an older value.
    param.Unbind();
}

void TDaoBDE::LinhasCondicao(QStringList& linhas, const QStringList& Campos, const QString& tabela,
                             QStringList* parametros)
{
    // An empty list, or one whose first name is empty, writes no WHERE at all.
    if (Campos.isEmpty() || Campos.first().isEmpty())
        return;
    linhas << QStringLiteral("where ");
    const qsizetype ultimo = Campos.size() - 1;
    for (qsizetype i = 0; i <= ultimo; ++i) {
        const QString& N = Campos[i];
        const QString nome = NomeCampoModel(N);
        // Each field gives one parenthesised equality against p followed by the field's model
        // name, joined by and; the last one closes without a trailing and.
        linhas << u'(' + tabela + u'.' + Aspas() + N + Aspas() + QStringLiteral(" =:p") + nome +
                      (i < ultimo ? QStringLiteral(") and ") : QStringLiteral(")"));
        if (parametros)
            *parametros << u'p' + nome;
    }
}

void TDaoBDE::SetParams(TQuery& query, const QStringList& Campos, const QVariantList& Valores)
{
    QStringList linhas;
    QStringList nomes;
    // The condition lines are appended to whatever text the query already holds.
    LinhasCondicao(linhas, Campos, FNomeTabela, &nomes);
    if (linhas.isEmpty())
        return;
    for (const QString& linha : linhas)
        query.SQL().Add(linha);
    // Every condition line is written before a missing value is noticed: a statement that is
    // then run anyway fails on its unbound parameter instead of reaching every row.
    TParams& params = query.Params();
    // Values are matched to fields by position; values beyond the number of fields are ignored.
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        TParam& param = params.ParamByName(nomes[i]);
        if (i >= Valores.size()) {
            param.Unbind();
            // The parameter of the first missing value is unbound, and the call then raises with
            // both counts.
            throw EListError(QStringLiteral("Condições com %1 campos e %2 valores").arg(Campos.size()).arg(Valores.size()));
        }
        LigaCondicao(param, Valores[i]);
    }
}

TDaoBDE::TComandoDao& TDaoBDE::Comando(TOperacao operacao, const QStringList& Campos, const QString& coluna,
                                       const TPlano* plano)
{
    const quint64 geracao = plano ? plano->Geracao : 0;
    TComandoDao* comando = nullptr;
    for (const auto& c : FComandos)
        if (c->Operacao == operacao && c->GeracaoPlano == geracao && c->Campos == Campos && c->Coluna == coluna) {
            // A cached command from an older structure version is rebuilt in place instead of
            // being added again.
            if (c->Versao == FVersaoEstrutura)
                return *c;
            comando = c.get();
            break;
        }
    if (!comando) {
        // Reaching MaxComandosDao drops every cached command before the new one is added.
        if (FComandos.size() >= MaxComandosDao)
            FComandos.clear();
        FComandos.push_back(std::make_unique<TComandoDao>());
        comando = FComandos.back().get();
        comando->Operacao = operacao;
        comando->GeracaoPlano = geracao;
        comando->Campos = Campos;
        comando->Coluna = coluna;
    }
    QStringList linhas;
    switch (operacao) {
    case TOperacao::Busca:
        linhas << QStringLiteral("select ") + FNomeTabela + QStringLiteral(".* ") + QStringLiteral("from ") +
                      Referencia() + u' ';
        break;
    case TOperacao::Exclusao:
        linhas << QStringLiteral("delete from ") + Referencia() + u' ';
        break;
    case TOperacao::Maximo:
        linhas << QStringLiteral("SELECT MAX(") + Coluna(coluna) + QStringLiteral(") FROM ") + Referencia() + u' ';
        break;
    case TOperacao::Atualizacao:
        // An update starts from the plan's SET lines. The plan's generation is part of the key, so
        // a rebuilt plan gets a new command.
        linhas = plano->LinhasSet;
        break;
    }
    comando->Parametros.clear();
    LinhasCondicao(linhas, Campos, FNomeTabela, &comando->Parametros);
    comando->Texto = std::make_shared<TTextoSQL>(linhas);
    comando->Indices.clear();
    // The cleared positions make LigaCondicoes look the parameter indices up again for the new
    // text.
    comando->Traducao.reset();
    comando->Versao = FVersaoEstrutura;
    return *comando;
}

void TDaoBDE::CarregaComando(TQuery& query, const TComandoDao& comando) const
{
    query.Close();
    query.SetSQL(comando.Texto);
}

void TDaoBDE::LigaCondicoes(TQuery& query, TComandoDao& comando, const QVariantList& Valores)
{
    const QStringList& nomes = comando.Parametros;
    if (nomes.isEmpty())
        return;
    TParams& params = query.Params();
    // The indices are looked up once per translation of the text. A name the translation lacks
    // stays -1 and is resolved through ParamByName at binding.
    if (!comando.Traducao || comando.Traducao != params.Traducao()) {
        comando.Indices.clear();
        for (const QString& nome : nomes)
            comando.Indices.push_back(params.IndexOf(nome));
        comando.Traducao = params.Traducao();
    }
    // Every condition line is written before a missing value is noticed: a statement that is
    // then run anyway fails on its unbound parameter instead of reaching every row.
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        const int k = comando.Indices[size_t(i)];
        TParam& param = k < 0 ? params.ParamByName(nomes[i]) : params[k];
        if (i >= Valores.size()) {
            param.Unbind();
            throw EListError(
                QStringLiteral("Condições com %1 campos e %2 valores").arg(comando.Campos.size()).arg(Valores.size()));
        }
        LigaCondicao(param, Valores[i]);
    }
}

const TClasseModel& TDaoBDE::ClasseDaTabela()
{
    // Only a class found is kept: a table without one raises on every call, as before.
    if (!FClasse || FVersaoClasse != FVersaoEstrutura) {
        // The class is found by name: T, then the database's prefix, then the table name. It is
        // looked up again after any structure version change.
        FClasse = &EncontrarClasse(u'T' + PrefixoTabela(FDataBase) + FNomeTabela);
        FVersaoClasse = FVersaoEstrutura;
    }
    return *FClasse;
}

// --- Statements ----------------------------------------------------------------------------

bool TDaoBDE::ExecutaQuery()
{
    try {
        // Inside a transaction a statement that lost to another connection would lose again: the
        // server gave the transaction up, and it is the transaction that must run again.
        const bool emTransacao = Query->Session().InTransaction();
        Tentativas::Repete([this] { Query->ExecSQL(); },
                           [emTransacao](const std::exception& e) {
                               return !(emTransacao && Tentativas::Repetivel(Tentativas::TipoDe(e)));
                           },
                           [this](int n, const std::exception& e) {
                               // Each failed attempt records its message and kind, so Falha can
                               // name the last one after false is returned.
                               FUltimoErro = MensagemDe(e);
                               FUltimaFalha = Tentativas::TipoDe(e);
                               if (Log_)
                                   Log_->TextoErro(QStringLiteral("Executar comando: Tentativa ") + QString::number(n) +
                                                   u' ' + FUltimoErro);
                           });
    } catch (const std::exception&) {
        // A failure that escapes the attempts becomes false, and FUltimoErro keeps its text for
        // Falha.
        return false;
    }
    // A success clears the recorded failure, so a later Falha reports only the text it is given.
    FUltimoErro.clear();
    FUltimaFalha = TTipoFalhaBanco::Outra;
    return true;
}

EDatabaseError TDaoBDE::Falha(const QString& OQue) const
{
    // With no recorded error the message is OQue alone; otherwise it reads "OQue: error". The
    // exception carries the kind of the last failure.
    return EDatabaseError(FUltimoErro.isEmpty() ? OQue : OQue + QStringLiteral(": ") + FUltimoErro, FUltimaFalha);
}

bool TDaoBDE::Inserir(const TClasseBase& Obj)
{
    try {
        // The plan, the loaded text and the parameter positions are each reused while still
        // current, so repeated inserts of one class only rebind the values.
        TPlano& plano = PlanoObjeto(Obj.Classe());
        for (int passo = 0; passo < 2; ++passo)  // the column lines, then the value lines
            for (const QString& p : plano.Faltantes)
                LogaDiferenca(p);
        CarregaInsert(plano);
        for (const QString& p : plano.Faltantes)
            LogaDiferenca(p);
        ResolveParametros(plano);
        TParams& params = Query->Params();
        const TClasseModel& classe = Obj.Classe();
        // Each plan value is bound at its resolved parameter position from the property it was
        // built from.
        for (const TValorPlano& v : plano.Valores)
            LigaPropriedade(params[v.IndiceParametro], v, classe.Propriedades()[size_t(v.Propriedade)], Obj);
    } catch (...) {
        // What was built still runs once, so its failure is logged like any other, then the
        // building error goes on to the caller.
        ExecutaQuery();
        throw;
    }
    return ExecutaQuery();
}

bool TDaoBDE::Inserir()
{
    try {
        // The same steps as the object insert, but the values come from the staging table's
        // fields.
        TPlano& plano = PlanoStaging();
        for (int passo = 0; passo < 2; ++passo)
            for (const QString& p : plano.Faltantes)
                LogaDiferenca(p);
        CarregaInsert(plano);
        for (const QString& p : plano.Faltantes)
            LogaDiferenca(p);
        ResolveParametros(plano);
        TParams& params = Query->Params();
        for (const TValorPlano& v : plano.Valores)
            LigaCampo(params[v.IndiceParametro], v, cdsTabela->Fields(v.Propriedade));
    } catch (...) {
        ExecutaQuery();
        throw;
    }
    return ExecutaQuery();
}

bool TDaoBDE::Atualizar(const TClasseBase& Obj, const QStringList& Campos, const QVariantList& Valores)
{
    TPlano& plano = PlanoObjeto(Obj.Classe());
    for (const QString& p : plano.Faltantes)
        LogaDiferenca(p);
    // The update text is the plan's SET lines plus the WHERE conditions. The conditions are bound
    // first; then ResolveParametros finds the SET parameters in the same text.
    TComandoDao& comando = Comando(TOperacao::Atualizacao, Campos, {}, &plano);
    CarregaComando(*Query, comando);
    LigaCondicoes(*Query, comando, Valores);
    for (const QString& p : plano.Faltantes)
        LogaDiferenca(p);
    ResolveParametros(plano);
    TParams& params = Query->Params();
    const TClasseModel& classe = Obj.Classe();
    for (const TValorPlano& v : plano.Valores)
        LigaPropriedade(params[v.IndiceParametro], v, classe.Propriedades()[size_t(v.Propriedade)], Obj);
    return ExecutaQuery();
}

bool TDaoBDE::Atualizar(const QStringList& Campos, const QVariantList& Valores)
{
    // The same as the object update, with the SET values taken from the staging table's fields.
    TPlano& plano = PlanoStaging();
    for (const QString& p : plano.Faltantes)
        LogaDiferenca(p);
    TComandoDao& comando = Comando(TOperacao::Atualizacao, Campos, {}, &plano);
    CarregaComando(*Query, comando);
    LigaCondicoes(*Query, comando, Valores);
    for (const QString& p : plano.Faltantes)
        LogaDiferenca(p);
    ResolveParametros(plano);
    TParams& params = Query->Params();
    for (const TValorPlano& v : plano.Valores)
        LigaCampo(params[v.IndiceParametro], v, cdsTabela->Fields(v.Propriedade));
    return ExecutaQuery();
}

bool TDaoBDE::Excluir(const QStringList& Campos, const QVariantList& Valores)
{
    // An empty condition list builds a delete with no WHERE clause.
    TComandoDao& comando = Comando(TOperacao::Exclusao, Campos);
    CarregaComando(*Query, comando);
    try {
        LigaCondicoes(*Query, comando, Valores);
    } catch (...) {
        ExecutaQuery();
        throw;
    }
    return ExecutaQuery();
}

std::unique_ptr<TClasseBase> TDaoBDE::BuscaValor(const QStringList& Campos, const QVariantList& Valores)
{
    const TClasseModel& classe = ClasseDaTabela();
    // The object is created before the query runs; when no row matches, it comes back as Criar
    // made it.
    std::unique_ptr<TClasseBase> obj = classe.Criar();
    TComandoDao& comando = Comando(TOperacao::Busca, Campos);
    CarregaComando(*Query, comando);
    try {
        LigaCondicoes(*Query, comando, Valores);
        // The row goes straight from the engine into the object: a look-up reads up to a hundred
        // columns, and each one kept first as a value of the answer was a copy made to be dropped.
        Query->LePrimeira([&](ILinhaSQL& linha) { PreencheObjeto(linha, classe, *obj); });
    } catch (...) {
        // The query is closed on both paths before the object or the error leaves.
        Query->Close();
        throw;
    }
    Query->Close();
    return obj;
}

void TDaoBDE::PreencheObjeto(ILinhaSQL& linha, const TClasseModel& classe, TClasseBase& obj)
{
    TPlano& plano = PlanoObjeto(classe);
    for (const QString& p : plano.Faltantes)
        LogaDiferenca(p);
    // The answer's field list, against which each plan value's column is found or confirmed.
    const std::vector<TDefCampo>& campos = linha.Campos();
    const int n = int(campos.size());
    for (TValorPlano& v : plano.Valores) {
        const TPropriedade& p = classe.Propriedades()[size_t(v.Propriedade)];
        const TColuna& c = FColunas[size_t(v.Coluna)];
        // Field positions of "T.*" follow the table, so they are looked up once per plan and then
        // only confirmed: the name found last time is still the very same text while the engine
        // has not worked the fields out again.
        int& campo = v.IndiceCampoQuery;
        if (campo < 0 || campo >= n || !MesmoTexto(campos[size_t(campo)].Nome, v.NomeCampoQuery)) {
            // When the pointer check fails, a position whose name still compares equal is kept;
            // only a different name leads to a full search by IndiceDoCampo.
            if (campo < 0 || campo >= n || campos[size_t(campo)].Nome != c.Nome)
                campo = IndiceDoCampo(campos, c.Nome);
            v.NomeCampoQuery = campo < 0 ? QString() : campos[size_t(campo)].Nome;
        }
        // A column missing from the answer, or a null value, leaves the property as it was.
        if (campo < 0)
            continue;
        const ILinhaSQL::TForma forma = linha.Forma(campo);
        if (forma == ILinhaSQL::TForma::Nulo)
            continue;
        const TFieldType tipo = campos[size_t(campo)].Tipo;
        switch (p.Tipo()) {
        case TTipoPropriedade::String:
            // Each typed path is taken only when the column's code matches the property type; a
            // mismatch falls through to Gravar with a general conversion.
            if (c.Tipo == 'S') {
                p.Texto(obj, TPropriedade::TDaClasse{}) = forma == ILinhaSQL::TForma::Texto
                                                              ? linha.Texto(campo)
                                                              : TextoDoValor(linha.Bruto(campo), tipo);
                continue;
            }
            break;
        case TTipoPropriedade::Currency:
            if (c.Tipo == 'F') {
                // A value the engine already holds as a real is read directly; any other value is
                // converted from its raw form first.
                const double d = forma == ILinhaSQL::TForma::Real ? linha.Real(campo) : RealDoValor(linha.Bruto(campo));
                p.Valor(obj, TPropriedade::TDaClasse{}) = MoedaDoBanco(d);
                continue;
            }
            break;
        case TTipoPropriedade::TDateTime:
            if (c.Tipo == 'D') {
                p.Data(obj, TPropriedade::TDaClasse{}) = DataDoValor(linha.Bruto(campo), tipo);
                continue;
            }
            break;
        case TTipoPropriedade::Integer:
            if (c.Tipo == 'I') {
                p.Inteiro(obj, TPropriedade::TDaClasse{}) = InteiroDoValor(linha.Bruto(campo));
                continue;
            }
            break;
        }
        p.Gravar(obj, ConverteValor(linha.Bruto(campo), tipo));
    }
}

void TDaoBDE::BuscaValores(const QStringList& Campos, const QVariantList& Valores, QByteArray& Dados, bool Recriar)
{
    // With Recriar the staging table is first reshaped to the answer's columns. Without it, the
    // rows are appended to what the staging table already holds. Dados then receives the staging
    // table's data.
    TComandoDao& comando = Comando(TOperacao::Busca, Campos);
    CarregaComando(*Query, comando);
    try {
        LigaCondicoes(*Query, comando, Valores);
        Query->Open();
        if (Recriar)
            RecriaEstrutura();
    } catch (...) {
        Query->Close();
        throw;
    }
    // Copying closes the query whether it succeeds or fails.
    CopiaRegistros();
    Dados = cdsTabela->Dados();
}

void TDaoBDE::CopiaRegistros()
{
    cdsTabela->DisableControls();
    try {
        cdsTabela->First();
        std::vector<std::pair<int, int>> mapa;  // query field -> staging field
        for (int i = 0; i < Query->FieldCount(); ++i) {
            // The field map is built once, by model name, and skips lookup fields and query fields
            // that have no staging field.
            const TCampoMem* campo = cdsTabela->FindField(NomeCampoModel(Query->FieldDef(i).Nome));
            if (campo && !campo->Lookup())
                mapa.emplace_back(i, campo->Indice());
        }
        for (Query->First(); !Query->Eof(); Query->Next()) {
            cdsTabela->Append();
            for (const auto& [q, c] : mapa)
                cdsTabela->Fields(c).SetValor(Query->Value(q));
            // Each row is appended and posted on its own; controls are enabled again on both
            // paths.
            cdsTabela->Post();
        }
    } catch (...) {
        Query->Close();
        cdsTabela->EnableControls();
        throw;
    }
    Query->Close();
    cdsTabela->EnableControls();
}

TQuery& TDaoBDE::QueryAuxiliar()
{
    // One separate query, kept: a fresh one per call would only repeat the same preparation,
    // and `Query` must stay untouched by these two operations.
    if (!FQueryAuxiliar) {
        FQueryAuxiliar = std::make_unique<TQuery>();
        FQueryAuxiliar->SetDatabaseName(FAlias);
    }
    return *FQueryAuxiliar;
}

void TDaoBDE::GetMax(const QString& Campo, const QStringList& Campos, const QVariantList& Valores, QVariant& Resultado)
{
    // Resultado starts at 1 and stays so when binding fails. An empty answer gives an invalid
    // QVariant.
    Resultado = 1;
    TQuery& q = QueryAuxiliar();
    TComandoDao& comando = Comando(TOperacao::Maximo, Campos, Campo);
    CarregaComando(q, comando);
    try {
        LigaCondicoes(q, comando, Valores);
    } catch (...) {
        // The statement's text is recorded in FSqlAuxiliar on both the failing and the succeeding
        // path.
        FSqlAuxiliar = q.SQL().Strings();
        throw;
    }
    FSqlAuxiliar = q.SQL().Strings();
    QString erro;
    try {
        q.Open();
        Resultado = q.IsEmpty() ? QVariant() : q.Value(0);
    } catch (const Exception& e) {
        erro = e.Message();
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    q.Close();
    // The query is closed before an open error is raised again as Exception with its original
    // message.
    if (!erro.isNull())
        throw Exception(QStringLiteral("Falha na função GetMax \r\nMensagem original: ") + erro);
}

int TDaoBDE::NextNum(const QString& FieldName)
{
    int resultado = 1;
    TQuery& q = QueryAuxiliar();
    NovoTexto(q);
    q.SQL().Add(QStringLiteral("SELECT MAX(") + Coluna(FieldName) + QStringLiteral(") FROM ") + Referencia());
    FSqlAuxiliar = q.SQL().Strings();
    QString erro;
    try {
        q.Open();
        // An empty table, or a MAX that reads as empty text, gives 1; otherwise the answer is the
        // maximum plus one, so 41 gives 42.
        if (!q.IsEmpty() && !q.AsString(0).isEmpty())
            resultado = q.AsInteger(0) + 1;
    } catch (const Exception& e) {
        erro = e.Message();
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    q.Close();
    if (!erro.isNull())
        throw Exception(QStringLiteral("Falha gerar próximo ID\r\nMensagem original: ") + erro);
    return resultado;
}

// --- Staging table -------------------------------------------------------------------------

namespace {

// The staging field type that holds a property's type as it is, with no conversion between.
TTipoCampoMem CampoDoTipo(TTipoPropriedade tipo)
{
    switch (tipo) {
    case TTipoPropriedade::String: return TTipoCampoMem::Texto;
    case TTipoPropriedade::Currency: return TTipoCampoMem::Real;
    case TTipoPropriedade::TDateTime: return TTipoCampoMem::Data;
    case TTipoPropriedade::Integer: return TTipoCampoMem::Inteiro;
    }
    return TTipoCampoMem::Texto;
}

}  // namespace

void TDaoBDE::Add(const TClasseBase& Obj)
{
    const TClasseModel& classe = Obj.Classe();
    // The property-to-field map is rebuilt only when the class or the staging table's field
    // version changes. A field counts as same-typed only when it exists, is not a lookup and has
    // the type CampoDoTipo gives.
    if (FClasseAdd != &classe || FVersaoAdd != cdsTabela->VersaoCampos()) {
        FCamposAdd.clear();
        for (const TPropriedade& p : classe.Propriedades()) {
            const TCampoMem* campo = cdsTabela->FindField(p.Nome());
            FCamposAdd.push_back({campo ? campo->Indice() : -1,
                                  campo && !campo->Lookup() && campo->Tipo() == CampoDoTipo(p.Tipo())});
        }
        FClasseAdd = &classe;
        FVersaoAdd = cdsTabela->VersaoCampos();
    }
    cdsTabela->Append();
    const std::vector<TPropriedade>& propriedades = classe.Propriedades();
    for (size_t i = 0; i < propriedades.size(); ++i) {
        const TPropriedade& p = propriedades[i];
        const TCampoAdd& destino = FCamposAdd[i];
        TCampoMem& campo = destino.Indice < 0 ? cdsTabela->FieldByName(p.Nome())  // raises, naming it
                                              : cdsTabela->Fields(destino.Indice);
        // A staged text is never cut to its column: the ERP would keep a different value than the
        // one the import decided, and nobody would know.
        if (p.Tipo() == TTipoPropriedade::String && campo.Tamanho() > 0) {
            // The length is checked before any value of the row is set, so an oversized text
            // raises with the row appended but not posted.
            const qsizetype tamanho = p.Texto(Obj, TPropriedade::TDaClasse{}).size();
            if (tamanho > campo.Tamanho())
                throw EDatabaseError(QStringLiteral("Texto de %1 caracteres não cabe em %2.\"%3\" (máximo %4)")
                                         .arg(tamanho)
                                         .arg(NomeCompletoTabela(FTabela), p.Coluna())
                                         .arg(campo.Tamanho()));
        }
        // A field of another type takes the property's general value through SetValor; a
        // same-typed field is written with its typed setter.
        if (!destino.MesmoTipo) {
            campo.SetValor(p.Ler(Obj));
            continue;
        }
        switch (p.Tipo()) {
        case TTipoPropriedade::String: campo.SetTexto(p.Texto(Obj, TPropriedade::TDaClasse{})); break;
        case TTipoPropriedade::Currency: campo.SetReal(p.Valor(Obj, TPropriedade::TDaClasse{}).ToDouble()); break;
        case TTipoPropriedade::TDateTime: campo.SetData(p.Data(Obj, TPropriedade::TDaClasse{})); break;
        case TTipoPropriedade::Integer: campo.SetInteiro(p.Inteiro(Obj, TPropriedade::TDaClasse{})); break;
        }
    }
    cdsTabela->Post();
}


// --- CAD_CONTRDIA ----------------------------------------------------------------------------

void TDaoBDEDe<ttbCAD_CONTRDIA>::GeraId(QString& Numero)
{
    // The number is the next value of Numero_Controle_Dia from NextNum, passed through
    // FormataTexto with 6 and 'N'.
    Numero = FormataTexto(QString::number(NextNum(QStringLiteral("Numero_Controle_Dia"))), 6, u'N');
}

QString TDaoBDEDe<ttbCAD_CONTRDIA>::GeraId()
{
    QString numero;
    GeraId(numero);
    return numero;
}

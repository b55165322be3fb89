/*
 * Drives a statement from its lines to its rows. Params resolves the lines and alias into the
 * session's cached entry and keeps the parameter list in step with that entry's translation.
 * Comando traces, prepares and hands out that entry for running, and the answer lands in
 * FResultado, which is read row by row through Bruto. Every run goes through Params first, so
 * binding, tracing and execution all use the same list. Version counters on the lines, and the
 * session's generation, decide when the entry must be looked up again.
 */
#include "engine/uQuery.h"

#include "support/uErros.h"
#include "engine/uValoresSQL.h"

void TLinhasSQL::SetText(const QString& texto)
{
    FLinhas = texto.split(u'\n');
    ++FVersao;
    FLimpo = true;
}

TQuery::TQuery(TSessao& sessao) : FSessao(&sessao) {}

TQuery::~TQuery() = default;

void TQuery::SetDatabaseName(const QString& alias)
{
    if (FAtivo)
        Close();
    FDatabaseName = alias.toUpper();
}

void TQuery::SetSQL(std::shared_ptr<TTextoSQL> texto)
{
    FLinhas.FLinhas = texto->FLinhas;
    ++FLinhas.FVersao;
    FLinhas.FLimpo = true;
    FTextoFixo = std::move(texto);
    FVersaoFixo = FLinhas.FVersao;
}

TParams& TQuery::Params()
{
    // Nothing changed since the last call: the lines and alias are the same, and the session has
    // not been invalidated since the entry was found.
    if (FVersaoParams == FLinhas.Versao() && FAliasParams == FDatabaseName && FEntrada &&
        FEntrada->Geracao == FSessao->Geracao())
        return FParams;
    std::shared_ptr<TComandoSessao> entrada;
    // The lines are still exactly what SetSQL loaded, so the entry kept on the TTextoSQL is used
    // without joining or hashing the text.
    if (FTextoFixo && FVersaoFixo == FLinhas.Versao()) {
        TTextoSQL& t = *FTextoFixo;
        if (!t.FEntrada || t.FSessao != FSessao || t.FAlias != FDatabaseName ||
            t.FEntrada->Geracao != FSessao->Geracao()) {
            t.FEntrada = FSessao->Comando(t.FTexto, FDatabaseName);
            t.FSessao = FSessao;
            t.FAlias = FDatabaseName;
        }
        entrada = t.FEntrada;
    } else {
        FTextoFixo.reset();
        entrada = FSessao->Comando(FLinhas.Text(), FDatabaseName);
    }
    if (!FEntrada || FEntrada->Traducao != entrada->Traducao) {
        std::vector<TParam> novos;
        // After Clear, SetText or SetSQL, a list saved earlier for the same translation is reused
        // for its names only: each parameter is reset to unbound.
        if (FLinhas.FLimpo && RetomaParams(entrada->Traducao, novos)) {
            for (TParam& p : novos)
                p = TParam(p.Name());
        } else {
            const QStringList& nomes = entrada->Traducao->Parametros;
            novos.reserve(size_t(nomes.size()));
            for (const QString& n : nomes) {
                // Lines edited without clearing keep the values of names still present; for
                // example, adding a where line after binding :pCodigo keeps its value.
                TParam* antigo = FLinhas.FLimpo ? nullptr : FParams.FindParam(n);
                novos.push_back(antigo ? *antigo : TParam(n));
            }
        }
        GuardaParams();
        FParams.FItens = std::move(novos);
        FParams.FTraducao = entrada->Traducao;
    }
    // From here on, edits that do not clear the lines carry values over.
    FLinhas.FLimpo = false;
    FEntrada = std::move(entrada);
    FVersaoParams = FLinhas.Versao();
    FAliasParams = FDatabaseName;
    return FParams;
}

bool TQuery::RetomaParams(const std::shared_ptr<const TTraducao>& traducao, std::vector<TParam>& itens)
{
    for (auto it = FParamsGuardados.begin(); it != FParamsGuardados.end(); ++it) {
        if (it->Traducao == traducao) {
            itens = std::move(it->Itens);
            FParamsGuardados.erase(it);
            return true;
        }
    }
    return false;
}

void TQuery::GuardaParams()
{
    if (!FParams.FTraducao)
        return;
    // At most four lists are kept, and the oldest goes first.
    if (FParamsGuardados.size() >= MaxParamsGuardados)
        FParamsGuardados.erase(FParamsGuardados.begin());
    FParamsGuardados.push_back({std::move(FParams.FTraducao), std::move(FParams.FItens)});
    FParams.FItens.clear();
}

TComandoSessao& TQuery::Entrada()
{
    Params();
    return *FEntrada;
}

IComando& TQuery::Comando()
{
    TComandoSessao& e = Entrada();
    if (FSessao->Rastreando())
        FSessao->Rastreia(e, FDatabaseName, FParams);
    if (FSessao->Observador())
        FSessao->Observador()(*e.Traducao, FParams);
    // Opening the session may have started a new generation; the entry in hand is still good
    // for this run, and the next call looks it up again.
    return FSessao->Preparado(e);
}

int TQuery::Executa(TResultado* resultado)
{
    return Comando().Executar(FParams, resultado);
}

bool TQuery::LePrimeira(const std::function<void(ILinhaSQL&)>& leitor)
{
    Close();
    // Reset before running, so a failed run leaves no count from an earlier statement.
    FAlteradas = 0;
    return Comando().ExecutarPrimeira(FParams, leitor);
}

void TQuery::Open()
{
    // Closing first means a failing run leaves the query closed and empty.
    Close();
    FAlteradas = Executa(&FResultado);
    FAtivo = true;
    FLinha = 0;
}

void TQuery::ExecSQL()
{
    Close();
    // ExecSQL leaves the query inactive; only the count is kept.
    FAlteradas = Executa(nullptr);
}

void TQuery::Close()
{
    FAtivo = false;
    FResultado.Limpa();
    FLinha = 0;
}

int IndiceDoCampo(const std::vector<TDefCampo>& campos, const QString& nome)
{
    for (size_t i = 0; i < campos.size(); ++i)
        if (campos[i].Nome == nome)
            return int(i);
    // The second pass runs only when there is no exact match. With fields codigo and Codigo,
    // looking up Codigo gives 1, not 0.
    for (size_t i = 0; i < campos.size(); ++i)
        if (campos[i].Nome.compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TQuery::FieldIndex(const QString& nome) const
{
    return IndiceDoCampo(FResultado.Campos(), nome);
}

TCampo TQuery::FieldByName(const QString& nome) const
{
    int i = FieldIndex(nome);
    if (i < 0)
        throw EFieldNotFound(QStringLiteral("Campo não encontrado: %1").arg(nome));
    return TCampo(this, i);
}

void TQuery::CampoInexistente(int i)
{
    throw EFieldNotFound(QStringLiteral("Campo inexistente: %1").arg(i));
}

const QVariant& TQuery::Nulo()
{
    // A static null lets Bruto return a reference even when there is no current row.
    static const QVariant nulo;
    return nulo;
}

QVariant TQuery::Value(int i) const
{
    return ConverteValor(Bruto(i), FieldDef(i).Tipo);
}

QString TQuery::AsString(int i) const
{
    return TextoDoValor(Bruto(i), FieldDef(i).Tipo);
}

int TQuery::AsInteger(int i) const
{
    return InteiroDoValor(Bruto(i));
}

double TQuery::AsFloat(int i) const
{
    return RealDoValor(Bruto(i));
}

TDateTime TQuery::AsDateTime(int i) const
{
    return DataDoValor(Bruto(i), FieldDef(i).Tipo);
}

bool TQuery::AsBoolean(int i) const
{
    const QVariant& b = Bruto(i);
    // A null reads as false before any conversion.
    return !b.isNull() && ConverteValor(b, TFieldType::ftBoolean).toBool();
}

// TCampo holds only the query and the index, so it reads whatever row is current at call time, not
// the row it was taken on.
const QString& TCampo::FieldName() const { return FQuery->FieldDef(FIndice).Nome; }
TFieldType TCampo::DataType() const { return FQuery->FieldDef(FIndice).Tipo; }
int TCampo::Size() const { return FQuery->FieldDef(FIndice).Tamanho; }
bool TCampo::IsNull() const { return FQuery->IsNull(FIndice); }
QVariant TCampo::Value() const { return FQuery->Value(FIndice); }
QString TCampo::AsString() const { return FQuery->AsString(FIndice); }
int TCampo::AsInteger() const { return FQuery->AsInteger(FIndice); }
double TCampo::AsFloat() const { return FQuery->AsFloat(FIndice); }
TDateTime TCampo::AsDateTime() const { return FQuery->AsDateTime(FIndice); }
bool TCampo::AsBoolean() const { return FQuery->AsBoolean(FIndice); }

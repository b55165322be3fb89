/*
 * Holds the backend connection, the alias table and a cache of translated statements keyed by
 * alias and text. Any change that could make a cached translation or prepared command stale goes
 * through Invalida: aliases, backend, opening or closing. Invalida empties the cache and bumps the
 * generation that queries compare against the entries they hold. The connection opens lazily, on
 * the first prepare, transaction or database creation. Statement runs and commits pass through a
 * crash point used by the restart tests.
 */
#include "engine/uSessao.h"

#include "support/uErros.h"

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

// Beyond this many distinct texts the cache starts over: the data access objects write a small,
// fixed set of texts, so only a caller that builds values into its text gets here.
constexpr int MaxComandos = 2000;

// The crash tests' seam: with TESKVADO_MATAR_APOS=N the process dies at its N-th database step
// (a statement about to run, a commit about to be made, a commit just made) as abruptly as a
// power cut, so that the tests can stop an import anywhere and check what the restart makes of
// it. Without the variable this costs one comparison per statement.
void PontoDeFalha()
{
    static const qint64 limite = [] {
        bool ok = false;
        const qint64 n = qEnvironmentVariable("TESKVADO_MATAR_APOS").toLongLong(&ok);
        // Unset, non-numeric or non-positive values give 0, which turns the seam off; the variable
        // is read once per process.
        return ok && n > 0 ? n : qint64(0);
    }();
    if (limite == 0)
        return;
    static qint64 passos = 0;
    // The counter spans the whole process: with N=3, the first two steps pass and the third kills
    // it.
    if (++passos < limite)
        return;
#ifdef Q_OS_UNIX
    std::raise(SIGKILL);
#endif
    // std::_Exit ends the process without running destructors or exit handlers.
    std::_Exit(137);
}

}  // namespace

TSessao::TSessao() : TSessao(CriarBackendSQLite()) {}

TSessao::TSessao(std::unique_ptr<IBackend> backend) : FBackend(std::move(backend))
{
    FRastreio = qEnvironmentVariableIntValue("TESKVADO_SQL") != 0;
}

TSessao::~TSessao()
{
    // The cached entries hold commands the backend prepared, so they are dropped while the backend
    // still exists.
    FCache.clear();
    FBackend.reset();
}

TSessao& TSessao::Padrao()
{
    static TSessao sessao;
    return sessao;
}

void TSessao::SetBackend(std::unique_ptr<IBackend> backend)
{
    Close();
    FBackend = std::move(backend);
    Invalida();
}

void TSessao::AddStandardAlias(const QString& nome, const QString& caminho, const QString& driver)
{
    const QString n = nome.toUpper();
    bool achou = false;
    for (auto& a : FAliases)
        if (a.Nome == n) {
            a.Caminho = caminho;
            a.Driver = driver;
            achou = true;
        }
    if (!achou)
        FAliases.push_back({n, caminho, driver});
    Invalida();
    // A closed backend gets the aliases later, when Open passes them.
    if (FBackend->Ativo())
        FBackend->DefinirAliases(FAliases);
}

void TSessao::DeleteAlias(const QString& nome)
{
    const QString n = nome.toUpper();
    std::erase_if(FAliases, [&](const TAliasSessao& a) { return a.Nome == n; });
    Invalida();
    if (FBackend->Ativo())
        FBackend->DefinirAliases(FAliases);
}

bool TSessao::IsAlias(const QString& nome) const
{
    const QString n = nome.toUpper();
    for (const auto& a : FAliases)
        if (a.Nome == n)
            return true;
    return false;
}

QString TSessao::AliasPath(const QString& nome) const
{
    const QString n = nome.toUpper();
    for (const auto& a : FAliases)
        if (a.Nome == n)
            return a.Caminho;
    return {};
}

QString TSessao::AliasDriver(const QString& nome) const
{
    const QString n = nome.toUpper();
    for (const auto& a : FAliases)
        if (a.Nome == n)
            return a.Driver;
    return {};
}

QStringList TSessao::AliasNames() const
{
    QStringList r;
    for (const auto& a : FAliases)
        r << a.Nome;
    return r;
}

void TSessao::Open()
{
    if (FBackend->Ativo())
        return;
    FBackend->Abrir(FAliases, FEsperaMs);
    Invalida();
}

void TSessao::Close()
{
    if (!FBackend->Ativo())
        return;
    // Invalidated before closing, so queries holding entries see a new generation and look them up
    // again.
    Invalida();
    FBackend->Fechar();
}

void TSessao::DropConnections()
{
    Invalida();
}

void TSessao::StartTransaction()
{
    Open();
    if (FBackend->EmTransacao())
        throw EDatabaseError(QStringLiteral("Já existe uma transação em andamento"));
    FBackend->IniciarTransacao();
}

void TSessao::Commit()
{
    if (!FBackend->EmTransacao())
        throw EDatabaseError(QStringLiteral("Não há transação em andamento"));
    PontoDeFalha();
    FBackend->Confirmar();
    PontoDeFalha();
}

void TSessao::Rollback()
{
    if (!FBackend->EmTransacao())
        throw EDatabaseError(QStringLiteral("Não há transação em andamento"));
    FBackend->Desfazer();
}

void TSessao::SetTempoEsperaMs(int ms)
{
    FEsperaMs = ms;
    // Kept in FEsperaMs so the next Open uses it too.
    FBackend->DefinirEspera(ms);
}

void TSessao::CriarBanco(const QString& alias)
{
    Open();
    FBackend->CriarBanco(alias);
}

std::shared_ptr<TComandoSessao> TSessao::Comando(const QString& texto, const QString& alias)
{
    QString chave;
    // The NUL separator keeps alias "A" with text "BC" apart from alias "AB" with text "C".
    chave.reserve(alias.size() + 1 + texto.size());
    chave += alias;
    chave += QChar(u'\0');
    chave += texto;
    auto it = FCache.constFind(chave);
    if (it != FCache.cend())
        return it.value();
    auto entrada = std::make_shared<TComandoSessao>();
    entrada->Traducao = TraduzirSQL(texto, alias, FBackend->Dialeto());
    entrada->Geracao = FGeracao;
    // A full cache is emptied all at once rather than trimmed; entries already handed out live on
    // through their shared pointers.
    if (FCache.size() >= MaxComandos)
        FCache.clear();
    FCache.insert(chave, entrada);
    return entrada;
}

IComando& TSessao::Preparado(TComandoSessao& entrada)
{
    // Each statement run counts as one crash-test step, before the connection is even opened.
    PontoDeFalha();
    Open();
    // Preparing happens once per entry, and later runs reuse the command.
    if (!entrada.Comando)
        entrada.Comando = FBackend->Preparar(entrada.Traducao);
    return *entrada.Comando;
}

void TSessao::Rastreia(const TComandoSessao& entrada, const QString& alias, const TParams& params) const
{
    QString texto = QStringLiteral("SQL [%1]\n%2\n").arg(alias, entrada.Traducao->TextoOriginal);
    for (const TParam& p : params)
        texto += QStringLiteral("  :%1 = %2\n").arg(p.Name(), p.Descricao());
    QByteArray b = texto.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}

void TSessao::Invalida()
{
    FCache.clear();
    ++FGeracao;
}

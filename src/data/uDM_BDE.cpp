/*
 * Prepares the engine session at start-up. It resolves the data drive's root from the first
 * argument, or from the default letter V. It then registers the network control directory and one
 * Paradox alias for each ERP folder under <root>/Sistemas, opens the unit's database and adds the
 * table passwords. A refusal shows one error and sets Sys_.Fechar instead of throwing. The
 * constructor publishes the object as the global DM_BDE, and the destructor clears that global
 * only if it still points to this object.
 */
#include "data/uDM_BDE.h"

#include "engine/uBancoUnidade.h"
#include "support/uErros.h"
#include "support/uSys.h"
#include "support/uUIPort.h"

#include <QDir>
#include <QFileInfo>

TDM_BDE* DM_BDE = nullptr;

namespace {

struct TAliasERP
{
    const char* Alias;
    const char* Pasta;
};

constexpr TAliasERP Aliases[] = {
    {"N_VENDAS", "VENDAS"},   {"N_CADASTRO", "CADASTRO"}, {"N_CTACOR", "CTACOR"},
    {"N_CTAREC", "CTAREC"},   {"N_CTAPAG", "CTAPAG"},     {"N_ESTOQUE", "ESTOQUE"},
    {"N_ICMS_IPI", "ICMS_IPI"}, {"N_CHEQREC", "CHEQREC"}, {"N_COMPRAS", "COMPRAS"},
    {"N_UTILITAR", "UTILITAR"},
};

bool Existe(const QString& pasta) { return QFileInfo(pasta).isDir(); }

// Appends the native separator only when it is missing, so "/mnt/d" becomes "/mnt/d/" and "D:\"
// stays as it is.
QString ComSeparador(const QString& raiz)
{
    QString r = QDir::toNativeSeparators(raiz);
    if (!r.endsWith(QDir::separator()))
        r += QDir::separator();
    return r;
}

}  // namespace

TDM_BDE::TDM_BDE(QStringList argumentos, TSessao& sessao, bool exigeEsquemas)
    : FArgumentos(std::move(argumentos)), FSessao(sessao), FExigeEsquemas(exigeEsquemas)
{
    DM_BDE = this;
    DataModuleCreate();
}

TDM_BDE::~TDM_BDE()
{
    DataModuleDestroy();
    if (DM_BDE == this)
        DM_BDE = nullptr;
}

QString TDM_BDE::PastaUnidades()
{
    QString pasta = qEnvironmentVariable("TESKVADO_UNIDADES");
    return pasta.isEmpty() ? QStringLiteral("/etc/teskvado/unidades") : pasta;
}

QString TDM_BDE::RaizDaLetra(QChar letra)
{
#ifdef Q_OS_WIN
    return QString(letra.toUpper()) + QStringLiteral(":\\");
#else
    // Outside Windows the letter names an entry of the mapping folder in upper case, so 'd'
    // resolves to <folder>/D.
    return QDir::cleanPath(PastaUnidades() + u'/' + letra.toUpper());
#endif
}

void TDM_BDE::DataModuleCreate()
{
    Sys_.Fechar = false;
    FRaiz.clear();
    try {
        FSessao.DropConnections();
        FSessao.Close();
        FSessao.SetConfigMode(TConfigMode::cfmSession);

        const QString argumento = FArgumentos.isEmpty() ? QString() : FArgumentos.first();
        QString raiz;
        if (!argumento.isEmpty()) {
#ifdef Q_OS_WIN
            // On Windows an argument is never treated as a path; only its first character is used.
            const bool caminho = false;
#else
            const bool caminho = QDir::isAbsolutePath(argumento);
#endif
            raiz = caminho ? QDir::cleanPath(argumento) : RaizDaLetra(argumento[0]);
            if (!Existe(raiz)) {
                // The message names what the user passed: the path itself, or the letter written
                // as a Windows drive.
                const QString nome = caminho ? argumento : QString(argumento[0]) + QStringLiteral(":\\");
                UI().Mensagem(IUIPort::TTipoMensagem::Erro,
                              QStringLiteral("Não foi encontrado o diretório ") + nome + QStringLiteral(" especificado no Atalho"));
                Sys_.Fechar = true;
                return;
            }
        } else {
            raiz = RaizDaLetra(u'V');
            if (!Existe(raiz)) {
                UI().Mensagem(IUIPort::TTipoMensagem::Erro, QStringLiteral("Não foi encontrado o diretório V:\\"));
                Sys_.Fechar = true;
                return;
            }
        }
        // FRaiz is set only once the root exists, so Raiz() stays empty on every refusal above.
        FRaiz = ComSeparador(raiz);
        FSessao.SetNetFileDir(FRaiz);
        for (const auto& a : Aliases)
            FSessao.AddStandardAlias(QString::fromLatin1(a.Alias),
                                     QDir::toNativeSeparators(QDir::cleanPath(raiz + QStringLiteral("/Sistemas/") +
                                                                              QString::fromLatin1(a.Pasta))),
                                     QStringLiteral("PARADOX"));
        // Like a missing drive, a database that cannot be opened ends the start-up quietly here.
        if (!AbrirBancoDaUnidade(FSessao, raiz, FExigeEsquemas)) {
            Sys_.Fechar = true;
            return;
        }
        FSessao.AddPassword(QStringLiteral("m47qorebn"));
        FSessao.AddPassword(QStringLiteral("TrancaOp"));
    } catch (const Exception& e) {
        // Errors of either kind leave as the program's Exception, carrying only the message.
        throw Exception(e.Message());
    } catch (const std::exception& e) {
        throw Exception(QString::fromUtf8(e.what()));
    }
}

void TDM_BDE::DataModuleDestroy()
{
    // Connections are dropped first, and the session is closed only when it is active.
    FSessao.DropConnections();
    if (FSessao.Active())
        FSessao.Close();
}

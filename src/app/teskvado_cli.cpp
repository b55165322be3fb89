// The headless front end: prepares data drives and runs the integrator without a window.
#include "support/uAlocador.h"
#include "model/UModel.h"
#include "support/uBibliot.h"
#include "app/uCmdConferencia.h"
#include "app/uCmdImportados.h"
#include "app/uCmdMonitorar.h"
#include "app/uCmdReducao.h"
#include "app/uCmdStatus.h"
#include "app/uCmdRejeitados.h"
#include "data/uDM_BDE.h"
#include "support/uErros.h"
#include "engine/uBancoUnidade.h"
#include "data/uCopiaERP.h"
#include "engine/uEsquemaERP.h"
#include "support/uSys.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// The full help is built from this opening text, then each Subcomandos entry's own help in table
// order, then AjudaFim. Adding a command's help therefore only takes its table entry.
const char* const AjudaInicio =
    "Uso: teskvado-cli [--dados RAIZ] [--ini ARQUIVO] <comando> [opções]\n"
    "\n"
    "  --dados RAIZ   unidade de dados: uma pasta absoluta, ou uma letra resolvida pela pasta\n"
    "                 de mapeamento ($TESKVADO_UNIDADES, padrão /etc/teskvado/unidades); sem\n"
    "                 ela, V\n"
    "  --ini ARQUIVO  arquivo de configuração (seção PARAMETROS); sem ele, o do programa de\n"
    "                 janela: teskvado.ini ao lado dos programas\n"
    "  --help         mostra esta ajuda\n"
    "  --version      mostra a versão do programa\n"
    "\n"
    "Comandos:\n";

const char* const AjudaFim =
    "\n"
    "Com TESKVADO_SQL=1 cada comando SQL e seus parâmetros vão para a saída de erros.\n";

const char* const AjudaErp =
    "  erp criar     cria as pastas Sistemas/... e as tabelas do ERP (tabelas e linhas existentes ficam)\n"
    "  erp demo      cria as tabelas e acrescenta uma empresa de demonstração (0001)\n"
    "  erp copiar-para-servidor DESTINO\n"
    "                copia as linhas das tabelas do ERP desta unidade (arquivos SQLite) para o\n"
    "                servidor PostgreSQL que o Sistemas/BANCO.INI da unidade DESTINO indica; cria\n"
    "                as tabelas lá e recusa um servidor cujas tabelas já têm linhas\n";

void Escreve(FILE* f, const QString& texto)
{
    // The text is written as raw UTF-8 bytes, so the accented Portuguese messages reach the stream
    // unchanged. Flushing after every write keeps stdout and stderr lines in call order when both
    // go to the same terminal.
    QByteArray b = texto.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fflush(f);
}

// An embedded ERP moved onto the shared server: the drive's SQLite files are the origin, the drive
// named by DESTINO (its BANCO.INI) the server.
int CopiarParaServidor(const QString& destino, const TOpcoesGerais& opcoes)
{
    try {
        RegistrarClasses();
        // The destination's BANCO.INI is checked before either drive is opened. A destination that
        // does not name PostgreSQL ends with exit 1 before the origin is touched.
        if (LerBancoUnidade(destino).Driver != TBancoUnidade::TDriver::PostgreSQL) {
            Escreve(stderr, QStringLiteral("Erro: %1 não indica um servidor PostgreSQL\n").arg(ArquivoBancoIni(destino)));
            return 1;
        }
        TSessao origem;
        TDM_BDE dmOrigem(opcoes.Dados, origem);
        // If Sys_.Fechar is set once the data module is built, the opening is taken as failed and
        // the command ends with 1. The same check follows the destination's module below.
        if (Sys_.Fechar)
            return 1;
        // Only an origin whose backend is SQLite is copied, since a drive already on a server has
        // no embedded files to move.
        if (origem.Backend().Nome() != u"SQLite") {
            Escreve(stderr, QStringLiteral("Erro: a unidade de origem %1 já está num servidor\n").arg(dmOrigem.Raiz()));
            return 1;
        }
        TSessao servidor;
        // The false argument, as in ComandoErp, lets the server be opened before its ERP tables
        // exist. CriarEsquemaERP then creates them before CopiarERP runs.
        TDM_BDE dmDestino(QStringList{destino}, servidor, false);
        if (Sys_.Fechar)
            return 1;
        CriarEsquemaERP(servidor);
        int total = 0;
        // The callback runs once per copied table: it prints that table's count and adds it to the
        // total. For example, tables of 10 and 5 lines print two lines and then "Copiadas 15
        // linha(s)".
        CopiarERP(origem, servidor, [&](const TCopiaTabela& c) {
            total += c.Linhas;
            Escreve(stdout, QStringLiteral("%1: %2 linha(s)\n").arg(NomeCompletoTabela(c.Tabela)).arg(c.Linhas));
        });
        Escreve(stdout, QStringLiteral("Copiadas %1 linha(s) para %2\n").arg(total).arg(ArquivoBancoIni(destino)));
        return 0;
    } catch (const Exception& e) {
        Escreve(stderr, QStringLiteral("Erro: %1\n").arg(e.Message()));
        return 1;
    }
}

int ComandoErp(const QStringList& args, const TOpcoesGerais& opcoes)
{
    // Exactly two arguments starting with copiar-para-servidor go to the copy. Anything else must
    // be a single criar or demo, or it is a usage error with exit 2.
    if (args.size() == 2 && args[0] == "copiar-para-servidor")
        return CopiarParaServidor(args[1], opcoes);
    if (args.size() != 1 || (args[0] != "criar" && args[0] != "demo")) {
        Escreve(stderr, QStringLiteral("erp: use \"erp criar\", \"erp demo\" ou \"erp copiar-para-servidor DESTINO\"\n"));
        return 2;
    }
    try {
        RegistrarClasses();
        // A drive on a database server gets its schemas here, so they are not required yet.
        TDM_BDE dm(opcoes.Dados, TSessao::Padrao(), false);
        if (Sys_.Fechar)
            return 1;
        // The same default session handed to the data module above is used here, so the tables are
        // created through the connection it just opened.
        TSessao& sessao = TSessao::Padrao();
        if (args[0] == "criar")
            CriarEsquemaERP(sessao);
        else
            CriarDemoERP(sessao, TDateTime::Date());
        Escreve(stdout, QStringLiteral("%1: %2\n")
                            .arg(args[0] == "criar" ? QStringLiteral("Tabelas do ERP prontas em")
                                                    : QStringLiteral("Demonstração pronta em"),
                                 dm.Raiz()));
        RemoverClasses();
        return 0;
    } catch (const Exception& e) {
        Escreve(stderr, QStringLiteral("Erro: %1\n").arg(e.Message()));
        return 1;
    }
}

// One line per subcommand: a new one is a new entry, nothing else changes.
struct TSubcomando
{
    const char* Nome;
    // This field points at the help constant instead of copying its value. Those constants live in
    // other files, and reading their values during this table's static initialization could happen
    // before they are initialized.
    const char* const* Ajuda;
    // Receives the arguments that follow the command name and returns the process exit status.
    int (*Executar)(const QStringList& argumentos, const TOpcoesGerais& opcoes);
};

// main matches the command name exactly against Nome and runs the first match. The order here is
// also the order of the help.
const TSubcomando Subcomandos[] = {
    {"erp", &AjudaErp, ComandoErp},
    {"monitorar", &AjudaMonitorar, ComandoMonitorar},
    {"reducao", &AjudaReducao, ComandoReducao},
    {"status", &AjudaStatus, ComandoStatus},
    {"importados", &AjudaImportados, ComandoImportados},
    {"rejeitados", &AjudaRejeitados, ComandoRejeitados},
    {"conferencia", &AjudaConferencia, ComandoConferencia},
};

QString Ajuda()
{
    QString texto = QString::fromUtf8(AjudaInicio);
    for (const TSubcomando& s : Subcomandos)
        texto += QString::fromUtf8(*s.Ajuda);
    return texto + QString::fromUtf8(AjudaFim);
}

}  // namespace

int main(int argc, char** argv)
{
    AjustaAlocador();
    QCoreApplication app(argc, argv);
    // mid(1) drops the program path, so args holds only what the user typed.
    QStringList args = app.arguments().mid(1);
    // --version and --help are looked for anywhere in the list, even after a command name, and
    // take precedence. For example, "status --help" prints the general help and exits 0.
    if (args.contains("--version")) {
        Escreve(stdout, VersaoPrograma() + u'\n');
        return 0;
    }
    if (args.isEmpty() || args.contains("--help") || args.contains("-h")) {
        Escreve(stdout, Ajuda());
        // An empty command line prints the help but exits 2 as a usage error, while an explicit
        // help request exits 0.
        return args.isEmpty() ? 2 : 0;
    }
    TOpcoesGerais opcoes;
    // Global options are consumed only while the front argument starts with "--", so they must
    // precede the command. "--dados X status" sets the drive, but "status --dados X" passes
    // --dados to status.
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString opcao = args.takeFirst();
        if (opcao != "--dados" && opcao != "--ini") {
            Escreve(stderr, QStringLiteral("opção desconhecida: %1\n\n").arg(opcao) + Ajuda());
            return 2;
        }
        if (args.isEmpty()) {
            Escreve(stderr, opcao == "--dados" ? QStringLiteral("--dados pede a raiz da unidade de dados\n")
                                               : QStringLiteral("--ini pede o caminho do arquivo\n"));
            return 2;
        }
        if (opcao == "--dados")
            opcoes.Dados = QStringList{args.takeFirst()};
        else
            opcoes.Ini = args.takeFirst();
    }
    if (!args.isEmpty()) {
        const QString nome = args.takeFirst();
        for (const TSubcomando& s : Subcomandos)
            if (nome == QString::fromLatin1(s.Nome))
                return s.Executar(args, opcoes);
        // The unknown name goes to stderr together with the help, and the exit status is 2.
        Escreve(stderr, QStringLiteral("comando desconhecido: %1\n\n").arg(nome) + Ajuda());
        return 2;
    }
    // Reached when only options were given, such as "--dados /x": the help goes to stderr with
    // exit 2.
    Escreve(stderr, Ajuda());
    return 2;
}

// teskvado [--ini ARQUIVO] [RAIZ-OU-LETRA]: the desktop integrator.
#include <QProgressBar>  // before uUIDesktop.h, whose inline setter needs the whole type

#include "support/uAlocador.h"
#include "gui/uAplicacao.h"
#include "support/uBibliot.h"
#include "support/uErros.h"
#include "app/uInicio.h"
#include "gui/uMensagensTesk.h"
#include "gui/uSplash.h"
#include "gui/uTeskVado.h"
#include "gui/uUIDesktop.h"
#include "app/uParada.h"

#include <QPointer>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const Ajuda =
    "Uso: teskvado [--ini ARQUIVO] [RAIZ-OU-LETRA]\n"
    "\n"
    "  RAIZ-OU-LETRA  unidade de dados: uma pasta absoluta, ou uma letra resolvida pela pasta de\n"
    "                 mapeamento ($TESKVADO_UNIDADES, padrão /etc/teskvado/unidades); sem ela, V\n"
    "  --ini ARQUIVO  configuração a usar em vez de teskvado.ini ao lado do programa\n"
    "  --help         mostra esta ajuda\n"
    "  --version      mostra a versão do programa\n"
    "\n"
    "Sem área de trabalho gráfica use teskvado-cli monitorar.\n";

void Escreve(std::FILE* f, const QString& texto)
{
    const QByteArray b = texto.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fflush(f);
}

}  // namespace

int main(int argc, char** argv)
{
    AjustaAlocador();
    // Answered before anything graphical starts, so they work on a server too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            Escreve(stdout, VersaoPrograma() + u'\n');
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Escreve(stdout, QString::fromUtf8(Ajuda));
            return 0;
        }
    }
    if (!TemAreaDeTrabalho()) {
        Escreve(stderr, QString::fromUtf8(MensagemSemAreaDeTrabalho));
        return 1;
    }

    TAplicacaoTeskVado app(argc, argv);
    // The window hides in the tray and the splash closes by itself: neither is the program's
    // end. Closing the main window is.
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList dados;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--ini")) {
            if (i + 1 >= args.size()) {
                Escreve(stderr, QStringLiteral("--ini pede o caminho do arquivo\n"));
                return 2;
            }
            DefinirArquivoIni(args[++i]);
        } else {
            dados << args[i];
        }
    }

    TUIDesktop ui;
    DefinirUI(&ui);
    struct TDesfazUI
    {
        ~TDesfazUI() { DefinirUI(nullptr); }
    } desfazUI;

    std::unique_ptr<TInicioPrograma> inicio;
    try {
        inicio = std::make_unique<TInicioPrograma>(dados);
    } catch (const Exception& e) {
        TMensagens::MSG_Erro(e.Message());
        return 1;
    }

    int resultado = 0;
    {
        TfrmTeskVado janela;
        frmTeskVado = &janela;
        ui.DefinirJanela(&janela);
        ui.DefinirBarraProgresso(janela.cxProgressBar1);

        // SIGTERM, SIGINT and the desktop session ending close the window as its close box does:
        // the work in hand reaches a safe point and the configuration is saved.
        InstalarParada();
        QTimer sinais;
        QObject::connect(&sinais, &QTimer::timeout, &janela, [&janela] {
            if (ParadaPedida())
                janela.PedirFechamento();
        });
        sinais.start(100);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &janela,
                         [&janela](QSessionManager&) { janela.PedirFechamento(); });

        QPointer<TfrmSplash> splash = new TfrmSplash;
        splash->setAttribute(Qt::WA_DeleteOnClose);
        splash->SetTitulo(TfrmTeskVado::TituloPrograma);
        splash->SetImagem(DiretorioAplicacao() + QStringLiteral("Imagens/Logo.png"));
        splash->show();
        QApplication::processEvents();
        // The splash stays its five seconds on a timer, so the program answers a close meanwhile;
        // the window comes, and is activated, only once the splash is gone, so nothing it opens
        // (the update notice) can end up behind the splash.
        QTimer::singleShot(TfrmSplash::TempoMs, &janela, [&janela, splash] {
            if (splash)
                splash->close();
            if (janela.FechamentoPedido())
                return;
            janela.show();
            janela.raise();
            janela.activateWindow();
        });
        resultado = app.exec();
        delete splash.data();
        ui.DefinirBarraProgresso(nullptr);
        ui.DefinirJanela(nullptr);
        frmTeskVado = nullptr;
    }
    return resultado;
}

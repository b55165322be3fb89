/*
 * Tests the update check against an HTTP server on loopback. A server version text that sorts
 * after the current one shows the update notice, and an equal or lower one shows nothing. Offline,
 * error status, silence and refused connections return a result code without a notice.
 * TServidorTeste answers each GET with a chosen status and body, or stays silent. TAviso reads the
 * notice and closes it when it opens. TCapturaUrl catches http URLs opened through
 * QDesktopServices, so no browser starts. The notice form's picture, which opens the installer and
 * closes the form, is tested last.
 */
#include "AuxGui.h"
#include "gui/uUpdate.h"
#include "support/uGuardaEventos.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A one-resource HTTP server on loopback: answers every GET with the status and body set, or
// keeps silent to let the client's read time-out fire.
class TServidorTeste : public QObject
{
public:
    TServidorTeste()
    {
        // No port is given, so the server takes a free loopback port, and Url is built on it.
        FServidor.listen(QHostAddress::LocalHost);
        connect(&FServidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = FServidor.nextPendingConnection()) {
                ++Conexoes;
                // Data may arrive in parts, so the request is gathered until the blank line that
                // ends its headers. A silent server keeps gathering but never answers.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    FPedido += s->readAll();
                    if (!FPedido.contains("\r\n\r\n") || Mudo)
                        return;
                    // The request line's second space-separated word is the path, kept so tests
                    // can see exactly what was requested.
                    Caminhos << QString::fromLatin1(FPedido.split(' ').value(1));
                    FPedido.clear();
                    // Each answer closes its connection, so every request needs a connection of
                    // its own and Conexoes counts requests.
                    s->write("HTTP/1.1 " + Status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                             QByteArray::number(Corpo.size()) + "\r\nConnection: close\r\n\r\n" + Corpo);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString Url() const
    {
        // The spaces in the path are sent already encoded, and the tests expect them to reach the
        // server unchanged.
        return QStringLiteral("http://127.0.0.1:%1/suporte/Pacotes%20de%20Atualizacao/TeskVado/update.ini")
            .arg(FServidor.serverPort());
    }

    QByteArray Status = "200 OK";
    QByteArray Corpo;
    bool Mudo = false;
    int Conexoes = 0;
    QStringList Caminhos;

private:
    QTcpServer FServidor;
    QByteArray FPedido;
};

// The installer URL is only passed to the notice and to the URL handler; nothing connects to its
// port.
const QString Instalador = QStringLiteral("http://127.0.0.1:1/suporte/Pacotes%20de%20Atualizacao/TeskVado/TeskImpNFeUpdate.exe");
const QString Titulo = QStringLiteral("Tesk - Vado Integrador Ruxo");

TVerificaAtualizacao Verificador(const QString& versao = QStringLiteral("1.2.3.4"))
{
    TVerificaAtualizacao v;
    // Conectado is forced true, so the check always tries the network. The short read time-out
    // keeps the silent-server case quick.
    v.Conectado = [] { return true; };
    v.VersaoAtual = versao;
    v.TempoConexaoMs = 2000;
    v.TempoLeituraMs = 300;
    return v;
}

// Collects what the notice shows, then closes it with Cancelar.
struct TAviso
{
    QString titulo, atual, nova;
    // The handler is created together with each TAviso, so it is in place before Executa opens the
    // notice.
    TQuandoModal fecha{[this](QWidget* w) {
        titulo = w->findChild<QLabel*>(QStringLiteral("lbTitulo"))->text();
        atual = w->findChild<QLabel*>(QStringLiteral("lbVerAtual"))->text();
        nova = w->findChild<QLabel*>(QStringLiteral("lbNovaVersao"))->text();
        w->findChild<QPushButton*>(QStringLiteral("cxbtnCancel"))->click();
    }};
};

class TCapturaUrl : public QObject
{
    Q_OBJECT
public:
    // While this object exists, every http URL opened through QDesktopServices goes to Abre
    // instead of a browser.
    TCapturaUrl() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Abre"); }
    ~TCapturaUrl() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> Abertas;
public slots:
    void Abre(const QUrl& url) { Abertas << url; }
};

}  // namespace

TEST(VerificaAtualizacao, VersaoMaiorMostraOAviso)
{
    TServidorTeste servidor;
    servidor.Corpo = "9";
    TCapturaUrl urls;
    auto v = Verificador();
    TAviso aviso;
    // NovaVersao is returned once the notice has been closed with Cancelar.
    EXPECT_EQ(v.Executa(servidor.Url(), Instalador, Titulo), TVerificaAtualizacao::TResultado::NovaVersao);
    ASSERT_TRUE(aviso.fecha.Viu());
    EXPECT_EQ(servidor.Caminhos, QStringList{"/suporte/Pacotes%20de%20Atualizacao/TeskVado/update.ini"});
    EXPECT_EQ(aviso.titulo, Titulo);
    EXPECT_EQ(aviso.atual, QStringLiteral("Vesão Atual: 1.2.3.4"));
    EXPECT_EQ(aviso.nova, QStringLiteral("Nova Versão: 9"));
    EXPECT_TRUE(urls.Abertas.isEmpty()) << "Cancelar only closes the notice";

    // Within the same run the check does not come back, however the window is re-activated.
    TAviso outro;
    EXPECT_EQ(v.Executa(servidor.Url(), Instalador, Titulo), TVerificaAtualizacao::TResultado::JaVerificado);
    EXPECT_EQ(servidor.Conexoes, 1);
    EXPECT_FALSE(outro.fecha.Viu());
}

TEST(VerificaAtualizacao, ComparacaoETextual)
{
    struct Caso
    {
        QByteArray servidor;
        QString atual;
        TVerificaAtualizacao::TResultado esperado;
    };
    using R = TVerificaAtualizacao::TResultado;
    // Versions are compared as plain text. Any server text that sorts after the current one counts
    // as newer, and an empty body counts as up to date.
    const Caso casos[] = {
        {"1.2.3.4", "1.2.3.4", R::EmDia},
        {"1.2.3.4\r\n", "1.2.3.4", R::NovaVersao},  // a trailing line end counts as newer
        {"1.0.0.10", "1.0.0.9", R::EmDia},          // text order, not number order
        {"1.2.3.5", "1.2.3.4", R::NovaVersao},
        {"", "1.2.3.4", R::EmDia},
    };
    for (const Caso& c : casos) {
        TServidorTeste servidor;
        servidor.Corpo = c.servidor;
        auto v = Verificador(c.atual);
        TAviso aviso;
        EXPECT_EQ(v.Executa(servidor.Url(), Instalador, Titulo), c.esperado) << c.servidor.toStdString();
        EXPECT_EQ(aviso.fecha.Viu(), c.esperado == R::NovaVersao) << c.servidor.toStdString();
    }
}

TEST(VerificaAtualizacao, FalhasSaoSilenciosas)
{
    using R = TVerificaAtualizacao::TResultado;
    {
        TServidorTeste servidor;
        servidor.Corpo = "9";
        auto v = Verificador();
        // With Conectado false, the check stops before it makes any connection.
        v.Conectado = [] { return false; };
        EXPECT_EQ(v.Executa(servidor.Url(), Instalador, Titulo), R::SemConexao);
        EXPECT_EQ(servidor.Conexoes, 0) << "offline: no request is made";
    }
    {
        TServidorTeste servidor;
        servidor.Status = "500 Internal Server Error";
        servidor.Corpo = "9";
        auto v = Verificador();
        TAviso aviso;
        // An error status is a failure even when the body carries a higher version, and no notice
        // is shown.
        EXPECT_EQ(v.Executa(servidor.Url(), Instalador, Titulo), R::Falhou);
        EXPECT_EQ(servidor.Conexoes, 1);
        EXPECT_FALSE(aviso.fecha.Viu());
    }
    {
        TServidorTeste servidor;
        servidor.Status = "404 Not Found";
        servidor.Corpo = "9.9.9.9";
        auto v = Verificador();
        EXPECT_EQ(v.Executa(servidor.Url(), Instalador, Titulo), R::Falhou);
    }
    {
        TServidorTeste servidor;
        servidor.Mudo = true;
        auto v = Verificador();
        // The server takes the connection but never answers, so the 300 ms read time-out ends the
        // check.
        EXPECT_EQ(v.Executa(servidor.Url(), Instalador, Titulo), R::Falhou) << "read time-out";
        EXPECT_EQ(servidor.Conexoes, 1);
    }
    {
        // The server is destroyed before it is used, so its port has no listener and the
        // connection is refused.
        QString url;
        {
            TServidorTeste fechado;
            url = fechado.Url();
        }
        auto v = Verificador();
        EXPECT_EQ(v.Executa(url, Instalador, Titulo), R::Falhou) << "refused";
    }
}

// The check's wait is work in hand: a tick there does nothing, and a close ends the wait at once
// instead of after the time-outs; the notice is then not shown.
TEST(VerificaAtualizacao, FechamentoEncerraAEspera)
{
    GuardaEventos().Reinicia();
    TServidorTeste servidor;
    servidor.Mudo = true;
    servidor.Corpo = "9";
    auto v = Verificador();
    // A 20 s read time-out would make the test slow if the close did not cut the wait short.
    v.TempoLeituraMs = 20000;
    bool ocupadoNaEspera = false;
    // 200 ms into the wait, the guard must show the update work in hand, and the end request then
    // stops the wait.
    QTimer::singleShot(200, [&] {
        ocupadoNaEspera = GuardaEventos().EmCurso(TGuardaEventos::TTrabalho::Atualizacao);
        GuardaEventos().PedirFim();
    });
    TAviso aviso;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(v.Executa(servidor.Url(), Instalador, Titulo), TVerificaAtualizacao::TResultado::Falhou);
    EXPECT_LT(relogio.elapsed(), 2000);
    EXPECT_TRUE(ocupadoNaEspera);
    // Once Executa has returned, the check no longer keeps the guard busy.
    EXPECT_FALSE(GuardaEventos().Ocupado());
    EXPECT_FALSE(aviso.fecha.Viu());
    GuardaEventos().Reinicia();
}

TEST(TfrmUpdate, FiguraAbreOInstaladorEFecha)
{
    TCapturaUrl urls;
    TfrmUpdate aviso;
    aviso.SetUrlUpdate(Instalador);
    aviso.show();
    // Clicking the picture hands the installer URL to the URL handler and closes the notice.
    aviso.cxImage3->click();
    EXPECT_FALSE(aviso.isVisible());
    ASSERT_EQ(urls.Abertas.size(), 1);
    EXPECT_EQ(urls.Abertas[0], QUrl(Instalador));
    EXPECT_EQ(aviso.size(), QSize(505, 272));
    EXPECT_EQ(aviso.windowTitle(), QStringLiteral("Update"));
}

#include "tst_Update.moc"

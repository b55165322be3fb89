/*
 * Checks the INI reader and writer. LerValorIni falls back to the default for a missing file,
 * section or key and for unreadable content. GravarValorIni rewrites the file keeping line order,
 * lines it cannot parse and a leading byte-order mark, and it throws EInOutError naming the path
 * when it cannot write. IniTest gives each test a fresh temporary folder with a target path inside
 * it, and it reads and writes raw bytes so every expectation is byte-exact. Other tests cover
 * where the program's own INI is placed, the ignored-line list of TArquivoIni, the one-line
 * warning built from it, and the read size limit.
 */
#include "ImprimeQt.h"
#include "support/uBibliot.h"
#include "support/uCp1252.h"
#include "support/uErros.h"
#include "support/uIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class IniTest : public ::testing::Test
{
protected:
    // An ASSERT failure here stops the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        arquivo = QDir(dir.path()).filePath(QStringLiteral("teskvado.ini"));
    }
    // Truncates the target and writes the bytes as given. The file is closed when f leaves scope,
    // before the next call reads it. An ASSERT in this helper returns only from the helper.
    void Escreve(const QByteArray& bytes)
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file yields the same empty array as an empty file.
    QByteArray Conteudo()
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString arquivo;
};

}  // namespace

TEST_F(IniTest, LeituraComPadroes)
{
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "Empresa", "pad"), QStringLiteral("pad"));  // no file

    Escreve("; comentario\r\n[OUTRA]\r\nEmpresa=9999\r\n"
            "[parametros]\nEmpresa = 0022 \nUsuario=\"0175\"\nVazio=\nsemigual\nDiretorio=C:\\Ruxo\\a=b\n"
            "[PARAMETROS]\nEmpresa=segunda\n");
    // Section and key names match case-insensitively, and the first [parametros] wins over the
    // later one. Values are trimmed and lose their surrounding double quotes. Only the first '='
    // splits a line, so "C:\Ruxo\a=b" stays whole. "Vazio=" gives an empty value rather than the
    // default. A line without '=' is no key, and both LF and CRLF endings are read.
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "empresa", "pad"), QStringLiteral("0022"));  // first section wins
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "Usuario", "pad"), QStringLiteral("0175"));
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "Vazio", "pad"), QString());
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "Diretorio", ""), QStringLiteral("C:\\Ruxo\\a=b"));
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "semigual", "pad"), QStringLiteral("pad"));
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "Falta", "pad"), QStringLiteral("pad"));
    EXPECT_EQ(LerValorIni(arquivo, "NENHUMA", "Empresa", "pad"), QStringLiteral("pad"));

    // Not an INI at all, or a folder in its place: still the default.
    Escreve(QByteArray("\x00\xFF\x13garbage=\x01", 12));
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "Empresa", "pad"), QStringLiteral("pad"));
    EXPECT_EQ(LerValorIni(dir.path(), "PARAMETROS", "Empresa", "pad"), QStringLiteral("pad"));
}

TEST_F(IniTest, GravacaoMantemAOrdemEAcrescentaNaSecao)
{
    // A missing file is created holding just the section and the key, each line ending in CRLF.
    GravarValorIni(arquivo, "PARAMETROS", "Empresa", "0022");  // creates the file
    EXPECT_EQ(Conteudo(), QByteArray("[PARAMETROS]\r\nEmpresa=0022\r\n"));

    Escreve("[PARAMETROS]\r\nEmpresa=0022\r\nUsuario=0175\r\n\r\n[OUTRA]\r\nX=1\r\n");
    // An existing key is found case-insensitively and written back with the caller's spelling. A
    // new key goes after the section's last key, before its blank line. A new section goes at the
    // end of the file, and the value is stored in Windows-1252.
    GravarValorIni(arquivo, "parametros", "EMPRESA", "0030");
    GravarValorIni(arquivo, "PARAMETROS", "Intervalo", "10");
    GravarValorIni(arquivo, "NOVA", "Chave", "Ação");
    EXPECT_EQ(Conteudo(), QByteArray("[PARAMETROS]\r\nEMPRESA=0030\r\nUsuario=0175\r\nIntervalo=10\r\n\r\n"
                                     "[OUTRA]\r\nX=1\r\n[NOVA]\r\nChave=A\xE7\xE3o\r\n"));
    EXPECT_EQ(LerValorIni(arquivo, "NOVA", "Chave", ""), QStringLiteral("Ação"));

    // A line break in a value must not become a key of its own.
    GravarValorIni(arquivo, "PARAMETROS", "Usuario", "1\r\nEmpresa=9999");
    // The line break inside the value comes back as a single space when read, and Empresa keeps
    // 0030.
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "Empresa", ""), QStringLiteral("0030"));
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "Usuario", ""), QStringLiteral("1 Empresa=9999"));
}

namespace {
// Requires both a thrown EInOutError and the full path in its message. ADD_FAILURE records the
// missing throw and lets the caller go on.
void ConfereErroComCaminho(const QString& caminho)
{
    try {
        GravarValorIni(caminho, "PARAMETROS", "Empresa", "1");
        ADD_FAILURE() << "write to " << caminho.toStdString() << " did not fail";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(caminho)) << e.what();
    }
}
}  // namespace

TEST_F(IniTest, GravacaoSobArquivoLevantaErroComOCaminho)
{
    // The target's parent is a plain file, so no file can be created beneath it.
    Escreve("x");  // a plain file where the folder should be
    ConfereErroComCaminho(arquivo + QStringLiteral("/teskvado.ini"));
}

TEST_F(IniTest, GravacaoEmPastaSomenteLeituraLevantaErroComOCaminho)
{
    // Root ignores folder permissions, so the write would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString somenteLeitura = QDir(dir.path()).filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(somenteLeitura));
    ASSERT_TRUE(QFile::setPermissions(somenteLeitura, QFile::ReadOwner | QFile::ExeOwner));
    ConfereErroComCaminho(somenteLeitura + QStringLiteral("/teskvado.ini"));
    // Write permission is given back so the temporary folder can be deleted.
    QFile::setPermissions(somenteLeitura, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(IniTest, GravacaoNaoDestroiArquivoSomenteLeitura)
{
    Escreve("[PARAMETROS]\r\nEmpresa=0022\r\n");
    ASSERT_TRUE(QFile::setPermissions(arquivo, QFile::ReadOwner));
    EXPECT_THROW(GravarValorIni(arquivo, "PARAMETROS", "Empresa", "1"), EInOutError);
    // The read-only file still holds its original bytes after the failed write.
    EXPECT_EQ(Conteudo(), QByteArray("[PARAMETROS]\r\nEmpresa=0022\r\n"));
    // A folder where the file should be.
    EXPECT_THROW(GravarValorIni(dir.path(), "PARAMETROS", "Empresa", "1"), EInOutError);
}

TEST_F(IniTest, ArquivoDoProgramaEDesvio)
{
    // An empty override goes back to the default: the program's full path with ".ini" appended.
    DefinirArquivoIni(QString());
    EXPECT_EQ(ArquivoIni(), QCoreApplication::applicationFilePath() + QStringLiteral(".ini"));
    DefinirArquivoIni(arquivo);
    GravarIni("PARAMETROS", "Empresa", "0022");
    EXPECT_EQ(LerIni("PARAMETROS", "Empresa", "x"), QStringLiteral("0022"));
    EXPECT_EQ(LerValorIni(arquivo, "PARAMETROS", "Empresa", "x"), QStringLiteral("0022"));
    // The override is global state, so it is cleared before other tests run.
    DefinirArquivoIni(QString());
}

// Where the INI of a program at a given path goes: beside it when its folder can be written,
// otherwise under the user's configuration folder.
TEST(ArquivoIniDoProgramaTest, AoLadoSoComPastaGravavel)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString config = raiz.filePath(QStringLiteral("config"));
    // XDG_CONFIG_HOME is pointed into the temporary root so the fallback lands there. isNull tells
    // an unset variable from an empty one when it is restored below.
    const QByteArray antes = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());

    const QString gravavel = raiz.filePath(QStringLiteral("portatil"));
    const QString somenteLeitura = raiz.filePath(QStringLiteral("instalado"));
    ASSERT_TRUE(QDir().mkpath(gravavel));
    ASSERT_TRUE(QDir().mkpath(somenteLeitura));
    // Read and execute for everyone, with no write permission.
    ASSERT_TRUE(QFile::setPermissions(somenteLeitura, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const struct {
        QString programa;
        QString esperado;
    } casos[] = {
        {gravavel + QStringLiteral("/teskvado"), gravavel + QStringLiteral("/teskvado.ini")},
        {gravavel + QStringLiteral("/teskvado.exe"), gravavel + QStringLiteral("/teskvado.ini")},
        {somenteLeitura + QStringLiteral("/teskvado"), config + QStringLiteral("/teskvado/teskvado.ini")},
        {somenteLeitura + QStringLiteral("/teskvado-cli"), config + QStringLiteral("/teskvado/teskvado-cli.ini")},
        {raiz.filePath(QStringLiteral("nao-existe/teskvado")), config + QStringLiteral("/teskvado/teskvado.ini")},
    };
    // In a writable folder the INI sits beside the program, and a ".exe" suffix is replaced. For a
    // read-only or missing folder it goes under the configuration folder, in one subfolder shared
    // by both program names, with the file named after the program.
    for (const auto& c : casos)
        EXPECT_EQ(ArquivoIniDoPrograma(c.programa), c.esperado) << qPrintable(c.programa);

    QFile::setPermissions(somenteLeitura, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (antes.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", antes);
}

// Hand edits: lines that are not key=value are passed over, named in one line for the log, and
// written back exactly where and as they were.
TEST_F(IniTest, LinhasQueNaoSaoChaveValorSaoNomeadasEMantidas)
{
    // Ignored lines are numbered from 1 at the top of the file. They are the line with no '=', the
    // empty key, the unclosed header and the control bytes. The '#' line is a comment and is not
    // listed. Problema stays empty because the file itself could be read.
    const QByteArray original("[PARAMETROS]\r\nEMPRESA=0001\r\nesqueci o igual\r\n# nota do tecnico\r\n"
                              "=sem chave\r\nECF=01\r\n[PARAMETROS\r\n\x01\x02lixo\r\n");
    Escreve(original);
    const TArquivoIni ini = TArquivoIni::Ler(arquivo);
    EXPECT_TRUE(ini.Problema().isEmpty());
    EXPECT_EQ(ini.Valor("PARAMETROS", "EMPRESA", "pad"), QStringLiteral("0001"));
    EXPECT_EQ(ini.Valor("PARAMETROS", "ECF", "pad"), QStringLiteral("01"));
    QList<int> numeros;
    for (const TLinhaIgnoradaIni& l : ini.Ignoradas())
        numeros << l.Numero;
    EXPECT_EQ(numeros, (QList<int>{3, 5, 7, 8}));

    // The warning is a single line that names the file and each ignored line as a number and its
    // quoted text. Control bytes show as '?', and comments are left out.
    const QString aviso = AvisoDoArquivoIni(ini, arquivo);
    EXPECT_FALSE(aviso.contains(u'\n'));
    for (const char* parte : {"teskvado.ini", "3 \"esqueci o igual\"", "5 \"=sem chave\"", "7 \"[PARAMETROS\"", "8 \"??lixo\""})
        EXPECT_TRUE(aviso.contains(QString::fromLatin1(parte))) << aviso.toStdString() << " / " << parte;
    EXPECT_FALSE(aviso.contains(QStringLiteral("nota do tecnico")));

    // Ignored lines are written back unchanged and in place. ECF is updated where it stands, and
    // the new key follows ECF because "[PARAMETROS" opens no section.
    GravarValorIni(arquivo, "PARAMETROS", "USUARIO", "0175");
    GravarValorIni(arquivo, "PARAMETROS", "ECF", "02");
    EXPECT_EQ(Conteudo(), QByteArray("[PARAMETROS]\r\nEMPRESA=0001\r\nesqueci o igual\r\n# nota do tecnico\r\n"
                                     "=sem chave\r\nECF=02\r\nUSUARIO=0175\r\n[PARAMETROS\r\n\x01\x02lixo\r\n"));

    // Many of them: the first few by name, the rest counted, still one line.
    QByteArray muitas("[PARAMETROS]\r\n");
    for (int i = 0; i < 12; ++i)
        muitas += "linha " + QByteArray::number(i) + "\r\n";
    Escreve(muitas);
    const QString longo = AvisoDoArquivoIni(TArquivoIni::Ler(arquivo), arquivo);
    EXPECT_TRUE(longo.contains(QStringLiteral("6 \"linha 4\""))) << longo.toStdString();
    EXPECT_FALSE(longo.contains(QStringLiteral("linha 5")));
    EXPECT_TRUE(longo.endsWith(QStringLiteral(" e mais 7"))) << longo.toStdString();

    Escreve("[PARAMETROS]\r\nEMPRESA=1\r\n\r\n; comentario\r\n");
    // Blank lines and ';' comments are not ignored lines, so there is nothing to warn about.
    EXPECT_EQ(AvisoDoArquivoIni(TArquivoIni::Ler(arquivo), arquivo), QString());
}

// Found by the INI's fuzz target: writing dropped the byte-order mark an editor left, so a second
// mark behind it (or a first line that starts like one) became part of the line and a line the
// user wrote changed. The mark stays where it was.
TEST_F(IniTest, MarcaUtf8NoInicioFicaAoRegravar)
{
    // The cases are a doubled mark before a comment, a mark before a section, and a mark alone.
    // For each one, the ignored-line texts must match before and after the write, and no mark may
    // be added in front of the file.
    const QByteArray casos[] = {
        QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF; eita; eita"),
        QByteArray("\xEF\xBB\xBF[PARAMETROS]\r\nEMPRESA=0022\r\n"),
        QByteArray("\xEF\xBB\xBF"),
    };
    for (const QByteArray& antes : casos) {
        SCOPED_TRACE(antes.toStdString());
        Escreve(antes);
        const QList<TLinhaIgnoradaIni> ignoradas = TArquivoIni::Ler(arquivo).Ignoradas();
        GravarValorIni(arquivo, "PARAMETROS", "ECF", "01");
        const QByteArray depois = Conteudo();
        EXPECT_TRUE(depois.startsWith("\xEF\xBB\xBF")) << depois.toStdString();
        EXPECT_FALSE(depois.startsWith("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"));
        const TArquivoIni ini = TArquivoIni::Ler(arquivo);
        EXPECT_EQ(ini.Valor("PARAMETROS", "ECF", ""), QStringLiteral("01"));
        ASSERT_EQ(ini.Ignoradas().size(), ignoradas.size());
        for (qsizetype i = 0; i < ignoradas.size(); ++i)
            EXPECT_EQ(ini.Ignoradas()[i].Texto, ignoradas[i].Texto);
    }
    // With the mark alone, the mark stays as the first line and the new section follows it.
    EXPECT_EQ(Conteudo(), QByteArray("\xEF\xBB\xBF\r\n[PARAMETROS]\r\nECF=01\r\n"));
}

// A file of hundreds of megabytes where the INI should be (here a sparse one): refused by its size
// after reading no more than the limit, the defaults stand, and it is not overwritten.
TEST_F(IniTest, ArquivoEnormeNaoELidoNemRegravado)
{
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize makes a sparse file of 300 MiB without writing its content.
        ASSERT_TRUE(f.resize(300LL * 1024 * 1024));
    }
    const TArquivoIni ini = TArquivoIni::Ler(arquivo);
    // The problem text names the path and the limit. The defaults still apply, the warning begins
    // with that text, the write is refused, and the size is unchanged.
    EXPECT_TRUE(ini.Problema().contains(arquivo)) << ini.Problema().toStdString();
    EXPECT_TRUE(ini.Problema().contains(QStringLiteral("passa de 1024 KiB"))) << ini.Problema().toStdString();
    EXPECT_EQ(ini.Valor("PARAMETROS", "EMPRESA", "pad"), QStringLiteral("pad"));
    EXPECT_TRUE(AvisoDoArquivoIni(ini, arquivo).startsWith(ini.Problema()));
    EXPECT_THROW(GravarValorIni(arquivo, "PARAMETROS", "EMPRESA", "1"), EInOutError);
    EXPECT_EQ(QFileInfo(arquivo).size(), 300LL * 1024 * 1024);
}

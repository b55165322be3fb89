// libFuzzer target for the program's INI, which is edited by hand at the shops: any bytes give
// values (or the defaults) and one readable attention line, never a crash. Writing a key must
// then read back as written, leave every other key of the section with its value, and keep every
// line that reading passed over, in its order and as it was.
#include "support/uErros.h"
#include "support/uIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Falha(const char* motivo, const QString& detalhe = {})
{
    std::fprintf(stderr, "%s %s\n", motivo, detalhe.toUtf8().constData());
    std::abort();
}

QStringList Textos(const QList<TLinhaIgnoradaIni>& linhas)
{
    QStringList r;
    for (const TLinhaIgnoradaIni& l : linhas)
        r << l.Texto;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    static const char* const Chaves[] = {"MONITORAR", "INTERVALO", "AUTOMATICO", "EMPRESA", "USUARIO", "ECF"};
    const QString arquivo = dir.path() + QStringLiteral("/teskvado.ini");
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(dados), qint64(tamanho));
    }
    const QString secao = QStringLiteral("PARAMETROS");

    const TArquivoIni antes = TArquivoIni::Ler(arquivo);
    QStringList valores;
    for (const char* c : Chaves)
        valores << antes.Valor(secao, QString::fromLatin1(c), QStringLiteral("<padrão>"));
    const QString aviso = AvisoDoArquivoIni(antes, arquivo);
    if (aviso.contains(u'\n') || aviso.contains(u'\r'))
        Falha("o aviso tem mais de uma linha:", aviso);

    // The key written is picked by the input, so it is sometimes one the file has and sometimes not.
    const int escolhida = tamanho > 0 ? dados[0] % 6 : 0;
    const QString chave = QString::fromLatin1(Chaves[escolhida]);
    const QString valor = QStringLiteral("valor gravado");
    try {
        GravarValorIni(arquivo, secao, chave, valor);
    } catch (const EInOutError&) {
        Falha("um arquivo legível não foi regravado");
    }

    const TArquivoIni depois = TArquivoIni::Ler(arquivo);
    if (depois.Valor(secao, chave, QString()) != valor)
        Falha("a chave gravada não voltou:", depois.Valor(secao, chave, QString()));
    for (int i = 0; i < 6; ++i)
        if (i != escolhida && depois.Valor(secao, QString::fromLatin1(Chaves[i]), QStringLiteral("<padrão>")) != valores[i])
            Falha("outra chave mudou de valor:", QString::fromLatin1(Chaves[i]));
    if (Textos(depois.Ignoradas()) != Textos(antes.Ignoradas()))
        Falha("as linhas ignoradas não ficaram como estavam");
    return 0;
}

/*
 * Stateless text, number and path helpers, plus the location of the program's INI. The formatting
 * helpers work on characters, or on Currency's ten-thousandths, and not on locale rules. The INI
 * path is worked out again on each call. A path set through DefinirArquivoIni takes precedence.
 * Otherwise ArquivoIniDoPrograma chooses between the folder beside the program and the user's
 * configuration folder. LerIni, GravarIni and AvisaLeituraIni all go through ArquivoIni, so a
 * changed override applies from the next call on.
 */
#include "support/uBibliot.h"

#include "support/uErros.h"
#include "support/uIni.h"
#include "support/uLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>

#ifndef TV_VERSAO
// Used when the build passes no version, so VersaoPrograma still has four numbers to return.
#define TV_VERSAO "0.0.0.0"
#endif

namespace {

// Half to even of n / 2 for n >= 0.
int MetadeMeioPar(int n)
{
    // n = 5 gives q = 2, which is even and stays 2 (2.5 → 2). n = 3 gives q = 1, which is odd and
    // becomes 2 (1.5 → 2).
    int q = n / 2;
    if (n % 2 != 0 && q % 2 != 0)
        ++q;
    return q;
}

QString& CaminhoIniDefinido()
{
    // Empty means no override: ArquivoIni then derives the path from the program file.
    static QString caminho;
    return caminho;
}

}  // namespace

QString DoisDigitos(int Numero)
{
    // 7 gives "07", and 123 is cut to "12". A negative such as -5 stays "-5".
    return QString::number(Numero).rightJustified(2, u'0').left(2);
}

QString FormataTexto(const QString& Texto, int Tamanho, QChar Tipo)
{
    const int tam = int(Texto.size());
    switch (Tipo.unicode()) {
    case u'S':
        return tam >= Tamanho ? Texto : Texto + QString(Tamanho - tam, u' ');
    case u'P':
        return tam >= Tamanho ? Texto : QString(Tamanho - tam, u' ') + Texto;
    case u'N':
        return tam >= Tamanho ? Texto : QString(Tamanho - tam, u'0') + Texto;
    case u'C': {
        if (tam >= Tamanho)
            return Texto;
        // Tamanho 10 and a text of length 3: half of 7 rounds to 4 on the left, and 3 + 8 > 10
        // lowers the right to 3. Length 5: half of 5 rounds to 2, and 5 + 4 < 10 raises the right
        // to 3.
        int esquerda = MetadeMeioPar(Tamanho - tam);
        int direita = esquerda;
        if (tam + 2 * esquerda < Tamanho)
            ++direita;
        else if (tam + 2 * esquerda > Tamanho)
            --direita;
        return QString(esquerda, u' ') + Texto + QString(direita, u' ');
    }
    case u'M': {
        auto valor = Currency::Parse(Texto);
        if (!valor)
            throw EConvertError(QStringLiteral("'%1' não é um valor válido").arg(Texto));
        // Raw is in ten-thousandths; hundredths half to even are the cents.
        int64_t centavos = valor->Arredonda(2).Raw() / 100;
        // The sign comes off before padding, so the zeros go between minus and digits. "-1.5" with
        // Tamanho 4 gives "-0150", one character longer than Tamanho.
        QString digitos = QString::number(centavos < 0 ? -centavos : centavos);
        if (digitos.size() < Tamanho)
            digitos.prepend(QString(Tamanho - digitos.size(), u'0'));
        return centavos < 0 ? u'-' + digitos : digitos;
    }
    default:
        return QString();
    }
}

double Iif(bool Condicao, double ValorTrue, double ValorFalse) { return Condicao ? ValorTrue : ValorFalse; }
Currency Iif(bool Condicao, Currency ValorTrue, Currency ValorFalse) { return Condicao ? ValorTrue : ValorFalse; }
QString Iif(bool Condicao, const QString& ValorTrue, const QString& ValorFalse)
{
    return Condicao ? ValorTrue : ValorFalse;
}

QString NomeCampoModel(const QString& NomeCampo)
{
    QString r;
    r.reserve(NomeCampo.size());
    // "Valor Unit." becomes "Valor_Unit".
    for (QChar c : NomeCampo) {
        if (c == u' ' || c == u'/' || c == u'-')
            r += u'_';
        else if (c != u'.')
            r += c;
    }
    return r;
}

QString DiretorioDoArquivo(const QString& caminho)
{
    // With neither separator both searches give -1, so left(0) returns "" and DiretorioAplicacao
    // turns that into "./".
    qsizetype barra = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
    return caminho.left(barra + 1);
}

QString TrocaExtensao(const QString& caminho, const QString& extensao)
{
    qsizetype barra = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
    // A dot before the last separator belongs to a folder: in "/x.d/prog" the dot is not past the
    // slash, so ".ini" is appended.
    qsizetype ponto = caminho.lastIndexOf(u'.');
    if (ponto > barra + 1)  // a leading dot names a hidden file, not an extension
        return caminho.left(ponto) + extensao;
    return caminho + extensao;
}

namespace {
QString CaminhoDoPrograma()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Before the application object exists (static set-up), the link in /proc still names us.
    QFileInfo proprio(QStringLiteral("/proc/self/exe"));
    // Where /proc has no such link, the empty result makes DiretorioAplicacao fall back to "./".
    return proprio.exists() ? proprio.canonicalFilePath() : QString();
}
}  // namespace

QString DiretorioAplicacao()
{
    QString dir = DiretorioDoArquivo(CaminhoDoPrograma());
    return dir.isEmpty() ? QStringLiteral("./") : dir;
}

QString SoNumeros(const QString& Texto)
{
    QString r;
    for (QChar c : Texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

QString FormataCPFCNPJ(const QString& Texto)
{
    QString r = SoNumeros(Texto);
    // Positions are 1-based "before the n-th character", as the masks are usually written.
    auto insere = [&r](QChar marca, int antesDe) {
        // Five digits "12345" only take the mark before the 3rd position and give "123.45".
        if (antesDe - 1 < r.size())
            r.insert(antesDe - 1, marca);
    };
    // The marks go in from the right, so each earlier position still counts bare digits.
    // "12345678000195" becomes "12.345.678/0001-95". Once the marks are in, the size is over 11,
    // so the next block cannot run as well.
    if (r.size() > 13) {
        insere(u'-', 13);
        insere(u'/', 9);
        insere(u'.', 6);
        insere(u'.', 3);
    }
    if (r.size() <= 11) {
        insere(u'-', 10);
        insere(u'.', 7);
        insere(u'.', 4);
    }
    return r;
}

Currency TruncaDecimais(int Casas, Currency Valor)
{
    // Casas above 4 acts as 4 and a negative Casas as 0, the range Currency::Trunca accepts.
    return Valor.Trunca(std::clamp(Casas, 0, 4));
}

Exato TruncaDecimais(int Casas, const Exato& Valor)
{
    return Valor.Trunca(std::clamp(Casas, 0, Exato::Casas));
}

double TruncaDecimais(int Casas, double Valor)
{
    if (!std::isfinite(Valor))
        return Valor;
    // Fixed notation, never an exponent, so the cut always falls on decimals.
    QString texto = QString::number(Valor, 'f', QLocale::FloatingPointShortest);
    qsizetype ponto = texto.indexOf(u'.');
    if (ponto < 0)
        return Valor;
    // A negative Casas counts as zero decimals. A value with no dot, such as 1e20 in fixed
    // notation, has already been returned unchanged.
    texto.truncate(ponto + 1 + std::max(Casas, 0));
    double r = texto.toDouble();
    // A negative value that is cut to zero, such as -0.004 at two decimals, keeps its sign as
    // -0.0.
    return (r == 0 && std::signbit(Valor)) ? -0.0 : r;
}

QString VersaoPrograma()
{
    QStringList partes = QString::fromLatin1(TV_VERSAO).split(u'.');
    while (partes.size() < 4)
        partes << QStringLiteral("0");
    for (QString& p : partes)
        p = QString::number(p.toInt());
    return partes.mid(0, 4).join(u'.');
}

QString ArquivoIniDoPrograma(const QString& caminhoPrograma)
{
    const QString aoLado = TrocaExtensao(caminhoPrograma, QStringLiteral(".ini"));
    QFileInfo pasta(DiretorioDoArquivo(caminhoPrograma));
    const auto escrita = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (pasta.isDir() && pasta.isWritable() && (pasta.permissions() & escrita))
        return aoLado;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return aoLado;  // nowhere better: writing will fail and say where
    // The sibling name keeps the base name: a program /opt/x/prog gives
    // <config>/teskvado/prog.ini.
    return config + QStringLiteral("/teskvado/") + QFileInfo(aoLado).fileName();
}

QString ArquivoIni()
{
    const QString& definido = CaminhoIniDefinido();
    if (!definido.isEmpty())
        return definido;
    return ArquivoIniDoPrograma(CaminhoDoPrograma());
}

void DefinirArquivoIni(const QString& caminho) { CaminhoIniDefinido() = caminho; }

QString LerIni(const QString& Secao, const QString& Chave, const QString& Padrao)
{
    return LerValorIni(ArquivoIni(), Secao, Chave, Padrao);
}

void GravarIni(const QString& Secao, const QString& Chave, const QString& Valor)
{
    const QString arquivo = ArquivoIni();
    // The first close of an installed program meets no teskvado folder in the user's
    // configuration yet. A failure here shows up as the write's own error, naming the file.
    if (CaminhoIniDefinido().isEmpty())
        QDir().mkpath(DiretorioDoArquivo(arquivo));
    GravarValorIni(arquivo, Secao, Chave, Valor);
}

void AvisaLeituraIni()
{
    const QString arquivo = ArquivoIni();
    const QString aviso = AvisoDoArquivoIni(TArquivoIni::Ler(arquivo), arquivo);
    // Before the log exists, the warning is dropped.
    if (!aviso.isEmpty() && Log_)
        Log_->TextoAtencao(aviso);
}

bool SelecionaPasta(QString& Pasta, const QString& PastaInicial, const QString& Mensagem,
                    const TSeletorPasta& Seletor)
{
    // Set before any return, so each way out without a choice leaves "False". A missing Seletor
    // counts as a cancel.
    Pasta = QStringLiteral("False");
    if (!Seletor)
        return false;
    std::optional<QString> escolhida = Seletor(QStringLiteral("Selecione a Pasta"), Mensagem, PastaInicial);
    if (!escolhida)
        return false;
    Pasta = *escolhida;
    return true;
}

#include "exchange/uRetorno.h"

#include "support/uCp1252.h"
#include "support/uErros.h"
#include "support/uLog.h"
#include "exchange/uRuxo.h"
#include "support/uSha256.h"
#include "support/uSys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <string>

QString CodigoSolicitacao(TTpSolicitacao tipo)
{
    static const char* const codigos[] = {"107", "108", "111", "112", "113", "114", "115", "116", "117", "118",
                                          "119", "122", "123", "125", "127", "128", "130", "131", "132", "134"};
    if (tipo < 1 || tipo > 20)
        return {};
    return QString::fromLatin1(codigos[tipo - 1]);
}

TRetorno::TRetorno(TRuxo* AOwner) : TArquivo(AOwner, QStringLiteral("RET")) {}

QString TRetorno::ArquivoCancelados() const { return DirBase() + QStringLiteral("CANCELADOS/CANCELADOS.V"); }

namespace {

// The record number in the first three characters of a line, as a whole number. Only ASCII
// counts here, which is the same byte in Windows-1252, so the line's bytes serve as they are.
bool TipoDaLinha(QByteArrayView linha, int& tipo)
{
    QByteArrayView t = linha.first(qMin<qsizetype>(3, linha.size()));
    while (!t.isEmpty() && t.front() == ' ')
        t = t.sliced(1);
    bool negativo = false;
    if (!t.isEmpty() && (t.front() == '-' || t.front() == '+')) {
        negativo = t.front() == '-';
        t = t.sliced(1);
    }
    if (t.isEmpty())
        return false;
    tipo = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        tipo = tipo * 10 + (c - '0');
    }
    if (negativo)
        tipo = -tipo;
    return true;
}

// The lines of a file as LerArquivoCp1252 splits them (CR LF, lone CR or lone LF; a final line
// end adds no empty line), read a block at a time. A coupon file of a busy day runs to hundreds
// of megabytes; read whole, its bytes, its text and its lines were in memory together, beside the
// records made of them. A line is handed out as the file's bytes, in place in the block when it
// lies there whole, so no line is copied or decoded: the reader decodes only the texts it keeps.
class TLeitorLinhas
{
public:
    TLeitorLinhas(const QString& caminho, TSha256* soma) : FArquivo(caminho), FCaminho(caminho), FSoma(soma)
    {
        if (!FArquivo.open(QIODevice::ReadOnly))
            throw Falha();
        FBloco.resize(TamanhoBloco);
    }

    // The next line, without its end; false after the last one. The bytes stay valid until the
    // next call.
    bool Proxima(QByteArrayView& linha)
    {
        FResto.clear();
        for (;;) {
            if (FPos == FTamanho && !Enche()) {
                if (FResto.empty())
                    return false;
                linha = QByteArrayView(FResto.data(), qsizetype(FResto.size()));
                ++FLinhas;
                return true;
            }
            const char* d = FBloco.constData();
            if (FDepoisCR) {
                FDepoisCR = false;
                if (d[FPos] == '\n') {
                    ++FPos;
                    continue;
                }
            }
            const qsizetype fim = FimDaLinha();
            if (qsizetype(FResto.size()) + (fim - FPos) > LinhaMaxima)
                throw LinhaLonga();
            if (fim == FTamanho) {
                FResto.append(d + FPos, size_t(fim - FPos));
                FPos = fim;
                continue;
            }
            FDepoisCR = d[fim] == '\r';
            ++FLinhas;
            if (FResto.empty()) {
                linha = QByteArrayView(d + FPos, fim - FPos);
            } else {
                FResto.append(d + FPos, size_t(fim - FPos));
                linha = QByteArrayView(FResto.data(), qsizetype(FResto.size()));
            }
            FPos = fim + 1;
            return true;
        }
    }

    static constexpr qsizetype TamanhoBloco = 64 * 1024;
    // The longest record is some hundreds of characters; a megabyte leaves room for any padding.
    // A file of one endless line (a binary file, a disk full of zeros) is refused here instead of
    // being gathered whole in memory.
    static constexpr qsizetype LinhaMaxima = 1024 * 1024;

private:
    EConvertError LinhaLonga() const
    {
        return EConvertError(QStringLiteral("Linha %1 do arquivo %2 passa de %3 caracteres: não é um registro")
                                 .arg(FLinhas + 1)
                                 .arg(QDir::toNativeSeparators(FCaminho))
                                 .arg(LinhaMaxima));
    }

    EInOutError Falha() const
    {
        return EInOutError(QStringLiteral("Não foi possível ler o arquivo ") + FCaminho + QStringLiteral(": ") +
                           FArquivo.errorString());
    }

    bool Enche()
    {
        const qint64 lidos = FArquivo.read(FBloco.data(), TamanhoBloco);
        if (lidos < 0 || FArquivo.error() != QFileDevice::NoError)
            throw Falha();
        if (FSoma)
            FSoma->Acrescenta(FBloco.constData(), qsizetype(lidos));
        FPos = 0;
        FTamanho = qsizetype(lidos);
        FProximoCR = FProximoLF = -1;
        return FTamanho > 0;
    }

    // The first CR or LF from FPos on, or FTamanho. Each is looked for with memchr and kept until
    // passed, so a block of lone CRs (or lone LFs) is not searched to its end for the other at
    // every line.
    qsizetype FimDaLinha()
    {
        FProximoCR = Proximo('\r', FProximoCR);
        FProximoLF = Proximo('\n', FProximoLF);
        return qMin(FProximoCR, FProximoLF);
    }

    qsizetype Proximo(char c, qsizetype guardado) const
    {
        if (guardado >= FPos)
            return guardado;
        const char* inicio = FBloco.constData() + FPos;
        const void* achado = std::memchr(inicio, c, size_t(FTamanho - FPos));
        return achado ? FPos + (static_cast<const char*>(achado) - inicio) : FTamanho;
    }

    QFile FArquivo;
    QString FCaminho;
    TSha256* FSoma;  // given every block read, when the caller wants the file's sum
    QByteArray FBloco;
    qsizetype FPos = 0;
    qsizetype FTamanho = 0;
    qsizetype FProximoCR = -1;  // in the block, or FTamanho for none
    qsizetype FProximoLF = -1;
    std::string FResto;  // a line begun in an earlier block; its room is kept for the next one
    bool FDepoisCR = false;  // a CR ended the last line; an LF right after it belongs to that end
    qsizetype FLinhas = 0;   // handed out so far
};

}  // namespace

void TRetorno::Ler(const QString& Arquivo, TSha256* Soma)
{
    TLeitorLinhas leitor(Arquivo, Soma);
    const QString nome = QDir::toNativeSeparators(Arquivo);

    FEmLeitura = true;
    FCancelados = TCancelados();
    try {
        QByteArrayView linha;
        for (qsizetype i = 0; leitor.Proxima(linha); ++i) {
            int tipo = 0;
            if (!TipoDaLinha(linha, tipo))
                throw EConvertError(QStringLiteral("'%1' não é um tipo de registro válido (arquivo %2, linha %3)")
                                        .arg(DecodificaCp1252(linha.first(qMin<qsizetype>(3, linha.size()))), nome)
                                        .arg(i + 1));
            switch (tipo) {
            case 1:
                Ler_Reg_001(linha);
                break;
            case 11:
                Ler_Reg_011(linha);
                break;
            case 12: {
                if (Reg_011.Count() == 0)
                    throw EListError(QStringLiteral("Item de cupom antes de qualquer cupom (arquivo %1, linha %2)")
                                         .arg(nome)
                                         .arg(i + 1));
                TReg_012 item;
                Ruxo::LerLinha(linha, item);
                if (!UsaCancelados || !CanceladoAnteriormente(item)) {
                    Reg_012.Add() = std::move(item);
                    CupomDoItem.push_back(Reg_011.Count() - 1);
                }
                break;
            }
            case 13:
                Ler_Reg_013(linha);
                break;
            case 17:
                Ler_Reg_017(linha);
                break;
            case 18:
                Ler_Reg_018(linha);
                break;
            case 99:
                Ler_Reg_099(linha);
                break;
            default:
                break;
            }
        }
    } catch (...) {
        FEmLeitura = false;
        // The items already judged must find the store as they left it, or a reread of the
        // same file would judge them again against a stale store.
        try {
            GravaCancelados();
        } catch (const Exception&) {
        }
        throw;
    }
    FEmLeitura = false;
    GravaCancelados();
}

void TRetorno::Ler_Reg_001(QByteArrayView Linha) { Ruxo::LerLinha(Linha, Reg_001); }
void TRetorno::Ler_Reg_011(QByteArrayView Linha) { Ruxo::LerLinha(Linha, Reg_011.Add()); }
void TRetorno::Ler_Reg_013(QByteArrayView Linha)
{
    Ruxo::LerLinha(Linha, Reg_013.Add());
    CupomDoPagamento.push_back(Reg_011.Count() - 1);
}
void TRetorno::Ler_Reg_018(QByteArrayView Linha) { Ruxo::LerLinha(Linha, Reg_018.Add()); }
void TRetorno::Ler_Reg_099(QByteArrayView Linha) { Ruxo::LerLinha(Linha, Reg_099); }

void TRetorno::Ler_Reg_017(QByteArrayView Linha)
{
    TReg_017& reg = Reg_017.Add();
    Ruxo::LerLinha(Linha, reg);
    // This customer's printers pad their serial number with one character Ruxo passes along.
    if (Sys_.Codigo_do_Cliente == u"0022")
        reg.Numero_de_Serie_do_ECF = Ruxo::LerX(Ruxo::Recorta(Linha, 270, 19));
}

QString TRetorno::Gerar_Reg_012(const TReg_012& aReg_012) const { return Ruxo::GerarLinha(aReg_012); }
QString TRetorno::Gerar_Reg_101() const { return Ruxo::GerarLinha(Reg_101); }

bool TRetorno::Cancelado_Anteriormente(const QString& Linha)
{
    if (Reg_011.Count() == 0)
        throw EListError(QStringLiteral("Item de cupom antes de qualquer cupom"));
    TReg_012 item;
    Ruxo::LerLinha(Linha, item);
    if (FEmLeitura)
        return CanceladoAnteriormente(item);
    // Called on its own, the store is read fresh and written back at once.
    FCancelados = TCancelados();
    const bool resultado = CanceladoAnteriormente(item);
    GravaCancelados();
    return resultado;
}

// No pause here: a fixed wait per item line would buy nothing and make a 100-item file take
// seconds on the main thread.
bool TRetorno::CanceladoAnteriormente(const TReg_012& item)
{
    CarregaCancelados();
    // An item belongs to the coupon header it follows. Judging every item of a batch by the
    // file's first coupon let a cancelled coupon that came second take its earlier cancelled
    // items a second time.
    const TReg_011& cupom = Reg_011.Items(Reg_011.Count() - 1);
    TCancelados& c = FCancelados;

    if (cupom.Cancelado != u"C") {
        if (item.Cancelado == u"C") {
            if (!c.Itens.empty() && c.Itens.front().Numero_do_Cupom != item.Numero_do_Cupom) {
                c.Linhas.clear();
                c.Itens.clear();
            }
            c.Linhas.append(Gerar_Reg_012(item));
            TReg_012& guardado = c.Itens.emplace_back();
            Ruxo::LerLinha(c.Linhas.back(), guardado);
            c.Existe = true;
            c.Alterado = true;
        }
        return false;
    }

    if (!c.Existe || c.Linhas.isEmpty())
        return false;

    if (c.Itens.front().Numero_do_Cupom != item.Numero_do_Cupom) {
        // The store held another coupon's items; that coupon will not come back cancelled now.
        c.Linhas.clear();
        c.Itens.clear();
        c.Existe = false;
        c.Alterado = true;
        return false;
    }

    bool achou = false;
    for (size_t i = c.Itens.size(); i-- > 0;) {
        if (c.Itens[i] == item) {
            c.Itens.erase(c.Itens.begin() + qsizetype(i));
            c.Linhas.removeAt(qsizetype(i));
            achou = true;
        }
    }
    if (achou) {
        c.Alterado = true;
        if (c.Linhas.isEmpty())
            c.Existe = false;
    }
    return achou;
}

namespace {

// What is wrong with the store's lines, or nothing: each must read back as the very line this
// program writes for its item, but for trailing blanks an editor may drop, so a half-written line,
// a hand edit that broke a field or a file that is not the store at all never passes for items.
QString DefeitoDosCancelados(TRetorno& retorno, const QStringList& linhas, std::vector<TReg_012>& itens)
{
    itens.reserve(size_t(linhas.size()));
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        TReg_012& item = itens.emplace_back();
        if (linha.startsWith(u"012")) {
            Ruxo::LerLinha(linha, item);
            const QString gravada = retorno.Gerar_Reg_012(item);
            if (linha.size() <= gravada.size() && QStringView(gravada).startsWith(linha) &&
                QStringView(gravada).sliced(linha.size()).trimmed().isEmpty())
                continue;
        }
        return QStringLiteral("a linha %1 não é um item cancelado").arg(i + 1);
    }
    return {};
}

}  // namespace

void TRetorno::CarregaCancelados()
{
    TCancelados& c = FCancelados;
    if (c.Carregado)
        return;
    const QString pasta = DirBase() + QStringLiteral("CANCELADOS");
    if (!QDir().mkpath(pasta))
        throw EInOutError(QStringLiteral("Não foi possível criar a pasta %1").arg(QDir::toNativeSeparators(pasta)));
    const QString arquivo = ArquivoCancelados();
    c = TCancelados();
    c.Carregado = true;
    if (!QFileInfo::exists(arquivo))
        return;
    QString defeito;
    try {
        c.Linhas = LerArquivoCp1252(arquivo, TamanhoMaximoCancelados);
        // Blank lines carry nothing; an editor may leave one at the end.
        c.Linhas.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
        defeito = DefeitoDosCancelados(*this, c.Linhas, c.Itens);
    } catch (const EInOutError& e) {
        defeito = e.Message();
    }
    if (defeito.isEmpty()) {
        c.Existe = true;
        return;
    }
    // Kept for whoever wants to look at it; the reading goes on as if the store were empty,
    // which at worst lets one cancelled item be taken twice instead of stopping every file.
    const QString guardado = PoeDeLado(arquivo);
    c.Linhas.clear();
    c.Itens.clear();
    if (Log_)
        Log_->TextoAtencao(QStringLiteral("Arquivo de itens cancelados %1 danificado (%2): guardado como %3, "
                                          "a leitura segue sem ele")
                               .arg(QDir::toNativeSeparators(arquivo), defeito, QFileInfo(guardado).fileName()));
}

// The first free "<name>.danificado", "<name>.danificado.2", ... beside the file.
QString TRetorno::PoeDeLado(const QString& arquivo)
{
    for (int n = 1; n < 1000; ++n) {
        const QString destino = arquivo + QStringLiteral(".danificado") + (n > 1 ? u'.' + QString::number(n) : QString());
        if (QFileInfo::exists(destino))
            continue;
        if (QFile::rename(arquivo, destino))
            return destino;
        break;
    }
    throw EInOutError(QStringLiteral("Não foi possível pôr de lado o arquivo danificado %1")
                          .arg(QDir::toNativeSeparators(arquivo)));
}

// The store is replaced whole through a temporary file, so a crash never leaves it half-written.
void TRetorno::GravaCancelados()
{
    TCancelados& c = FCancelados;
    if (!c.Alterado)
        return;
    const QString arquivo = ArquivoCancelados();
    if (c.Existe) {
        GravarArquivoCp1252(arquivo, c.Linhas);
    } else if (QFileInfo::exists(arquivo) && !QFile::remove(arquivo)) {
        throw EInOutError(QStringLiteral("Erro ao apagar: %1").arg(QDir::toNativeSeparators(arquivo)));
    }
    c.Alterado = false;
}

void TRetorno::Solicitacao(const QList<TTpSolicitacao>& Itens, QString& Arquivo)
{
    QStringList linhas;
    linhas.reserve(Itens.size() + 2);
    linhas.append(Gerar_Reg_101());
    for (TTpSolicitacao tipo : Itens) {
        const QString codigo = CodigoSolicitacao(tipo);
        if (!codigo.isEmpty())
            linhas.append(codigo);
    }
    Reg_099.Registros = int(Itens.size());
    linhas.append(Gerar_Reg_099());

    ExigePasta(QStringLiteral("RETORNO"));
    QString nome;
    Nome_Arquivo(nome);
    GravarArquivoCp1252(nome, linhas);
    Arquivo = nome;
}

void TRetorno::Nome_Arquivo(QString& Nome) { Nome = ProximoNomeLivre(QStringLiteral("RETORNO"), QStringLiteral("RT"), QStringLiteral(".T")); }

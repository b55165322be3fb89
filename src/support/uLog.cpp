/*
 * Writes the operation log: every line is framed to 81 columns, shown piece by piece on the bound
 * screen and handed to Guarda, which keeps it in memory and appends it to the day's file. Only
 * TextoSimples and TextoColorido, and the wrappers built on TextoColorido, first trim the screen
 * and give the event loop a turn; the other writers do not. Corpo and GetOcorrencia share one
 * screen line: Corpo opens it and GetOcorrencia, which Corpo calls, adds the coloured status and
 * ends it. Salvar copies the memory list into a time-stamped file.
 */
#include "support/uLog.h"

#include "support/uBibliot.h"
#include "support/uCp1252.h"
#include "support/uErros.h"
#include "support/uUIPort.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

TLog* Log_ = nullptr;

namespace {

// The 79 content columns plus a corner at each end make 81 characters, the same width as a framed
// line.
const QString Separador = u'+' + QString(TLog::LarguraConteudo, u'-') + u'+';

QString Moldura(const QString& conteudo)
{
    return u'|' + FormataTexto(conteudo, TLog::LarguraConteudo, u'S') + u'|';
}

QString Hora(TDateTime t)
{
    return t.ToTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

void TLog::AparaTela()
{
    // Without a screen nothing is trimmed, but the event loop still gets its turn below.
    if (FTela) {
        // Lines go one at a time from the top, so the newest MaximoLinhasTela stay; 103 lines lose
        // their first 3.
        while (FTela->QuantidadeLinhas() > MaximoLinhasTela)
            FTela->ApagaPrimeiraLinha();
    }
    // Lets the window repaint and the user's clicks through during long imports; what may
    // arrive here and what it gets is listed in uGuardaEventos.h.
    UI().ProcessarEventos();
}

void TLog::LinhaSimples(const QString& linha)
{
    if (FTela) {
        FTela->NovaLinha();
        // An empty line still starts and ends a screen line, which is how Branco shows a blank
        // row.
        if (!linha.isEmpty())
            FTela->Insere(linha, FTela->CorPadrao());
        FTela->LinhaConcluida();
    }
    Guarda(linha);
}

void TLog::Guarda(const QString& linha)
{
    FLtLog << linha;
    // Lines are cut from the front, so the newest MaximoLinhasMemoria lines stay and the oldest go
    // first.
    if (FLtLog.size() > MaximoLinhasMemoria)
        FLtLog.remove(0, FLtLog.size() - MaximoLinhasMemoria);
    // With no folder the line stays only in memory and no file is opened.
    if (FPastaArquivo.isEmpty())
        return;
    // The name is looked at for every line, so a program running past midnight starts the next
    // day's file; a folder that went away (a drive unplugged) is made again on the next line.
    const QString nome = ArquivoDoDia(TDateTime::Now());
    if (!FArquivo || FNomeArquivo != nome || !QFileInfo::exists(nome)) {
        FArquivo.reset();
        QDir().mkpath(FPastaArquivo);
        auto arquivo = std::make_unique<QFile>(nome);
        // Append keeps what earlier runs of the same day already wrote.
        if (!arquivo->open(QIODevice::WriteOnly | QIODevice::Append))
            return;  // the log cannot report on itself; the next line tries again
        FArquivo = std::move(arquivo);
        FNomeArquivo = nome;
    }
    QByteArray bytes = CodificaCp1252(linha);
    bytes += "\r\n";
    // Written through at once, so that a crash loses no line.
    if (FArquivo->write(bytes) != bytes.size() || !FArquivo->flush())
        FArquivo.reset();
}

void TLog::SetPastaArquivo(const QString& pasta)
{
    // The open file and its name are cleared so the next Guarda opens the day's file in the new
    // folder.
    FArquivo.reset();
    FNomeArquivo.clear();
    FPastaArquivo = pasta;
}

QString TLog::ArquivoDoDia(TDateTime dia) const
{
    if (FPastaArquivo.isEmpty())
        return {};
    // One file per calendar day: the name carries the day's year, month and day, with no
    // separators.
    return QDir(FPastaArquivo).filePath(QStringLiteral("TeskVado-") + dia.ToDate().toString(QStringLiteral("yyyyMMdd")) +
                                        QStringLiteral(".log"));
}

QString TLog::PastaArquivoPadrao()
{
    const QString app = DiretorioAplicacao();
    QFileInfo pasta(app);
    const auto escrita = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const QString logs = QDir(app).filePath(QStringLiteral("Logs"));
    QFileInfo existente(logs);
    // An existing Logs folder must itself be writable; a missing one needs the program folder
    // writable so it can be made. Both the access check and a write bit in the permissions are
    // required.
    if (existente.exists() ? (existente.isWritable() && (existente.permissions() & escrita))
                           : (pasta.isDir() && pasta.isWritable() && (pasta.permissions() & escrita)))
        return logs;
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // With no writable data location the program folder's Logs is returned anyway; Guarda then
    // retries opening it on every line.
    return dados.isEmpty() ? logs : QDir(dados).filePath(QStringLiteral("Logs"));
}

void TLog::TextoSimples(const QString& texto)
{
    AparaTela();
    LinhaSimples(Moldura(texto));
}

void TLog::TextoErro(const QString& texto)
{
    // Each of the three prefixes is nine characters, so the texts after them line up in the log.
    TextoColorido({QStringLiteral("Erro   : ") + texto}, {CoresLog::Vermelho});
}

void TLog::TextoOK(const QString& texto)
{
    TextoColorido({QStringLiteral("Ok     : ") + texto + QStringLiteral(" com sucesso")}, {CoresLog::Verde});
}

void TLog::TextoAtencao(const QString& texto)
{
    TextoColorido({QStringLiteral("Atenção: ") + texto}, {CoresLog::Laranja});
}

void TLog::TextoColorido(const QStringList& textos, const QList<uint>& cores)
{
    AparaTela();
    // The default colour is read only from a screen and is used only inside the screen branches.
    const uint padrao = FTela ? FTela->CorPadrao() : 0;
    if (FTela) {
        FTela->NovaLinha();
        FTela->Insere(QStringLiteral("|"), padrao);
    }
    // The "|" opening linha is counted: "Erro   : falha" and its blank make 1+14+1=16 characters,
    // so 79+1-16=64 blanks come before the "|" at column 81.
    QString linha = QStringLiteral("|");
    for (qsizetype i = 0; i < textos.size(); ++i) {
        // Each piece is followed by one blank, on screen and in the stored line alike.
        QString peca = textos[i] + u' ';
        if (FTela)
            FTela->Insere(peca, i < cores.size() ? cores[i] : padrao);
        linha += peca;
    }
    // Blanks up to column 80, then the closing "|" at 81; a longer line just gets its "|".
    QString fecho = FormataTexto(QString(), int(TLog::LarguraConteudo + 1 - linha.size()), u'S') + u'|';
    if (FTela) {
        FTela->Insere(fecho, padrao);
        FTela->LinhaConcluida();
    }
    Guarda(linha + fecho);
}

void TLog::TextoCentralizado(const QString& texto)
{
    LinhaSimples(u'|' + FormataTexto(texto, LarguraConteudo, u'C') + u'|');
}

void TLog::TextoSublinhado(const QString& texto)
{
    LinhaSimples(Moldura(texto));
    // The underline has one "-" per character of the text, in the same frame, so it sits directly
    // under it.
    LinhaSimples(Moldura(QString(texto.size(), u'-')));
}

void TLog::Espaco() { LinhaSimples(Moldura(QString())); }

void TLog::Branco() { LinhaSimples(QString()); }

void TLog::Linha() { LinhaSimples(Separador); }

void TLog::Cabecalho(const QString& Texto, bool MsgAguarde)
{
    Branco();
    Linha();
    TextoCentralizado(Texto);
    if (MsgAguarde)
        TextoCentralizado(QStringLiteral("Aguarde essa operação pode levar alguns minutos !"));
    Linha();
}

void TLog::Corpo(const QString& Registro, TTipoOcorrencia Ocorrencia)
{
    // The cut at 69 against a field of 66 is the reports' historical layout: a long record
    // pushes its status column right instead of losing characters.
    const QString inicio = u'|' + FormataTexto(Registro.left(69), 66, u'S') + u'|';
    // The screen line is left open here: GetOcorrencia below adds the coloured status and the
    // closing "|" and ends it.
    if (FTela) {
        FTela->NovaLinha();
        FTela->Insere(inicio, FTela->CorPadrao());
    }
    // Called before Guarda so the screen line is finished; the stored line gets the status in a
    // field of 12 and the closing "|".
    const QString status = GetOcorrencia(Ocorrencia);
    Guarda(inicio + FormataTexto(status, 12, u'S') + u'|');
}

void TLog::Rodape(int NumeroRegistros, TDateTime Tempo)
{
    LinhaSimples(Moldura(QStringLiteral("Número de registros: ") + FormataTexto(QString::number(NumeroRegistros), 4, u'N')
                         + QStringLiteral(" - Tempo gasto: ") + Hora(Tempo)));
    Linha();
    Branco();
}

void TLog::NumeroRegistros(int numero) { LinhaSimples(QStringLiteral("Número de registros: ") + QString::number(numero)); }

void TLog::Tempo(TDateTime tempo) { LinhaSimples(QStringLiteral("Tempo gasto: ") + Hora(tempo)); }

void TLog::Erro(const QString& texto) { LinhaSimples(texto); }

QString TLog::TextoOcorrencia(TTipoOcorrencia Ocorrencia)
{
    switch (Ocorrencia) {
    case toNull: return QString();
    case toInserido: return QStringLiteral("Inserido");
    case toNaoInserido: return QStringLiteral("Não Inserido");
    case toExistente: return QStringLiteral("Existente");
    case toErro: return QStringLiteral("Erro");
    case toCopiado: return QStringLiteral("Copiado");
    case toNaoCopiado: return QStringLiteral("Não Copiado");
    case toNaoExite: return QStringLiteral("Não Existe");
    }
    // Reached only for a value outside the named cases, which then reads as empty like toNull.
    return QString();
}

uint TLog::CorOcorrencia(TTipoOcorrencia Ocorrencia, uint corPadrao)
{
    switch (Ocorrencia) {
    case toInserido:
    case toCopiado: return CoresLog::Verde;
    case toNaoInserido:
    case toExistente:
    case toNaoExite: return CoresLog::Marrom;
    case toErro:
    case toNaoCopiado: return CoresLog::Vermelho;
    // toNull and any value outside the named cases keep the caller's default colour.
    case toNull: break;
    }
    return corPadrao;
}

QString TLog::GetOcorrencia(TTipoOcorrencia Ocorrencia)
{
    const QString texto = TextoOcorrencia(Ocorrencia);
    // GetOcorrencia adds to the line already open on screen instead of starting one; called on its
    // own it extends whichever line is last.
    if (FTela) {
        const uint padrao = FTela->CorPadrao();
        FTela->Insere(FormataTexto(texto, 12, u'S'), CorOcorrencia(Ocorrencia, padrao));
        FTela->Insere(QStringLiteral("|"), padrao);
        FTela->LinhaConcluida();
    }
    return texto;
}

void TLog::Clear()
{
    if (FTela)
        FTela->Limpa();
    // Only the screen and the memory copy are emptied; what already went to the day's file stays
    // there.
    FLtLog.clear();
}

QString TLog::Salvar() { return Salvar(DiretorioAplicacao()); }

QString TLog::Salvar(const QString& pasta)
{
    QDir base(pasta);
    const QString logs = base.filePath(QStringLiteral("Logs"));
    // An existing Logs folder is used as it is; it is made only when missing.
    if (!QDir(logs).exists() && !base.mkpath(QStringLiteral("Logs")))
        throw EInOutError(QStringLiteral("Não foi possível criar a pasta ") + logs);
    // Day, month, year, hour, minute and second name the file, so two saves within the same second
    // write the same path and the second replaces the first.
    const QString nome = TDateTime::Now().ToDateTime().toString(QStringLiteral("ddMMyyyyHHmmss")) + QStringLiteral(".txt");
    const QString caminho = QDir(logs).filePath(nome);
    // The saved file holds at most MaximoLinhasMemoria lines: the newest part since the last
    // Clear.
    GravarArquivoCp1252(caminho, FLtLog);
    return caminho;
}

/*
 * Keeps a rejection's reason beside the rejected file. Monta builds a TMotivoRejeicao from the
 * failure kind, the current time and the file's first coupon, and Grava or Registra writes it as
 * "Chave=Valor" lines. Le reads it back, skipping unknown keys, and Apaga removes it when the file
 * is returned. The Tipos table maps each kind to the word stored in the file and to the text shown
 * to the user.
 */
#include "exchange/uMotivoRejeicao.h"

#include "support/uCp1252.h"
#include "support/uErros.h"
#include "support/uLog.h"
#include "exchange/uRetorno.h"
#include "support/TDateTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace MotivoRejeicao {

namespace {

struct TNomeTipo
{
    TTipoRejeicao Tipo;
    const char* Codigo;
    const char* Descricao;
};

const std::array<TNomeTipo, 5> Tipos{{
    {TTipoRejeicao::Desconhecido, "DESCONHECIDO", "desconhecido"},
    {TTipoRejeicao::SemReducao, "SEM_REDUCAO", "dia sem redução Z"},
    {TTipoRejeicao::LinhaIlegivel, "LINHA_ILEGIVEL", "linha ilegível"},
    {TTipoRejeicao::FalhaComando, "FALHA_COMANDO", "falha de comando"},
    {TTipoRejeicao::Outro, "OUTRO", "outro"},
}};

// A line break inside a value would start a key of its own.
QString UmaLinha(QString texto)
{
    texto.replace(u'\r', u' ');
    texto.replace(u'\n', u' ');
    return texto;
}

}  // namespace

QString Arquivo(const QString& rejeitado) { return rejeitado + QStringLiteral(".MOTIVO"); }

QString Codigo(TTipoRejeicao tipo)
{
    for (const TNomeTipo& t : Tipos)
        if (t.Tipo == tipo)
            return QString::fromLatin1(t.Codigo);
    // Reached only by a kind that has no row in Tipos.
    return QStringLiteral("DESCONHECIDO");
}

TTipoRejeicao DoCodigo(const QString& codigo)
{
    for (const TNomeTipo& t : Tipos)
        if (codigo.trimmed() == QLatin1StringView(t.Codigo))
            return t.Tipo;
    return TTipoRejeicao::Desconhecido;
}

QString Descricao(TTipoRejeicao tipo)
{
    for (const TNomeTipo& t : Tipos)
        if (t.Tipo == tipo)
            return QString::fromUtf8(t.Descricao);
    return QStringLiteral("desconhecido");
}

void Grava(const QString& rejeitado, const TMotivoRejeicao& motivo)
{
    QString texto;
    texto += QStringLiteral("Quando=") + motivo.Quando.toString(Qt::ISODate) + u'\n';
    texto += QStringLiteral("Tipo=") + Codigo(motivo.Tipo) + u'\n';
    texto += QStringLiteral("ECF=") + QString::number(motivo.ECF) + u'\n';
    // An invalid day is written as an empty value, and Le reads that back as an invalid QDate.
    texto += QStringLiteral("Dia=") + (motivo.Dia.isValid() ? motivo.Dia.toString(Qt::ISODate) : QString()) + u'\n';
    texto += QStringLiteral("Linha=") + UmaLinha(motivo.Linha) + u'\n';
    GravarArquivoAtomico(Arquivo(rejeitado), texto.toUtf8());
}

TMotivoRejeicao Le(const QString& rejeitado)
{
    TMotivoRejeicao m;
    QFile f(Arquivo(rejeitado));
    if (!f.open(QIODevice::ReadOnly))
        return m;
    // Lines are split on '\n' only; a '\r' left by CR LF endings is chopped line by line below.
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString linha : linhas) {
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        // Only the first '=' splits the line, so the error text kept under Linha may itself hold
        // '='. Linha is also the one value that is not trimmed.
        const qsizetype igual = linha.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString chave = linha.left(igual).trimmed();
        const QString valor = linha.mid(igual + 1);
        if (chave == u"Quando")
            m.Quando = QDateTime::fromString(valor.trimmed(), Qt::ISODate);
        else if (chave == u"Tipo")
            m.Tipo = DoCodigo(valor);
        else if (chave == u"ECF")
            m.ECF = valor.trimmed().toInt();
        else if (chave == u"Dia")
            m.Dia = QDate::fromString(valor.trimmed(), Qt::ISODate);
        else if (chave == u"Linha")
            m.Linha = valor;
    }
    return m;
}

void Apaga(const QString& rejeitado)
{
    const QString arquivo = Arquivo(rejeitado);
    // A reason file that is already missing is not an error; only one that exists and cannot be
    // removed raises.
    if (QFileInfo::exists(arquivo) && !QFile::remove(arquivo))
        throw EInOutError(QStringLiteral("Erro ao apagar: ") + QDir::toNativeSeparators(arquivo));
}

TTipoRejeicao TipoDaFalha(const std::exception& e, bool lendo)
{
    // Conversion and list errors count as an unreadable line only while reading. Raised at any
    // other time, they fall through to the database check or to Outro.
    if (lendo && (dynamic_cast<const EConvertError*>(&e) || dynamic_cast<const EListError*>(&e)))
        return TTipoRejeicao::LinhaIlegivel;
    if (dynamic_cast<const EDatabaseError*>(&e))
        return TTipoRejeicao::FalhaComando;
    return TTipoRejeicao::Outro;
}

TMotivoRejeicao Monta(TTipoRejeicao tipo, const TRetorno* retorno, const QString& linha)
{
    TMotivoRejeicao m;
    m.Tipo = tipo;
    m.Quando = TDateTime::Now().ToDateTime();
    m.Linha = linha;
    // A file that failed before any coupon was read keeps ECF 0 and an invalid day.
    if (retorno && retorno->Reg_011.Count() > 0) {
        m.ECF = retorno->Reg_011.Items(0).Numero_do_ECF;
        m.Dia = retorno->Reg_011.Items(0).Data.ToDate();
    }
    return m;
}

void Registra(const QString& rejeitado, const TMotivoRejeicao& motivo)
{
    // Only std::exception is caught, and the error reaches the log only when one is set.
    try {
        Grava(rejeitado, motivo);
    } catch (const std::exception& e) {
        if (Log_)
            Log_->TextoErro(QStringLiteral("Motivo da rejeição não gravado: ") + MensagemDe(e));
    }
}

}  // namespace MotivoRejeicao

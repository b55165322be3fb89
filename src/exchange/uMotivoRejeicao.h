#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <exception>

// Why a coupon file sits in ONLINE/REJEITADOS. The log line that said it scrolls away, so the
// reason is kept beside the file, in a small text file of our own that the program, the headless
// commands and any other reader understand without the database.
//
// The reason file of the rejected file REJEITADOS/<nome> is REJEITADOS/<nome>.MOTIVO (the name
// includes the ".1", ".2" ... that keeps a second rejection of the same name apart). It is UTF-8
// text, one "Chave=Valor" per line, written whole to a temporary name and renamed:
//
//   Quando=2026-03-20T10:15:02      when the file was rejected (local time, ISO 8601)
//   Tipo=SEM_REDUCAO                SEM_REDUCAO      its day has no day-closing record yet
//                                   LINHA_ILEGIVEL   a line of the file cannot be read
//                                   FALHA_COMANDO    a statement of the import failed
//                                   OUTRO            anything else
//   ECF=1                           printer of the file's first coupon (0: not known)
//   Dia=2026-03-19                  day of the file's first coupon (empty: not known)
//   Linha=Arquivo ... não importado, cupom 12: ...   the error line the log showed
//
// Unknown keys are ignored and a missing key reads empty, so the format can grow. A rejected file
// without a reason file (moved there by hand, or by an older version) reads as Desconhecido.
class TRetorno;

enum class TTipoRejeicao {
    Desconhecido,
    SemReducao,
    LinhaIlegivel,
    FalhaComando,
    Outro,
};

struct TMotivoRejeicao
{
    TTipoRejeicao Tipo = TTipoRejeicao::Desconhecido;
    QDateTime Quando;
    int ECF = 0;
    QDate Dia;
    QString Linha;
};

namespace MotivoRejeicao {

// The reason file of a rejected file (full path in, full path out).
QString Arquivo(const QString& rejeitado);
// EInOutError naming the path when it cannot be written.
void Grava(const QString& rejeitado, const TMotivoRejeicao& motivo);
// Desconhecido when the file is missing or unreadable.
TMotivoRejeicao Le(const QString& rejeitado);
void Apaga(const QString& rejeitado);

// The word in the file and the words the user reads.
QString Codigo(TTipoRejeicao tipo);
TTipoRejeicao DoCodigo(const QString& codigo);
QString Descricao(TTipoRejeicao tipo);

// The kind of a failure by the class of what was raised: the reader's refusals of a line while
// reading, the engine's errors as a failed statement, anything else as other.
TTipoRejeicao TipoDaFalha(const std::exception& e, bool lendo);
// Runs `passo`; when it raises, `tipo` gets the kind of what it raised, which goes on up.
template <class TPasso>
void Observa(TTipoRejeicao& tipo, TPasso&& passo)
{
    try {
        passo();
    } catch (const std::exception& e) {
        tipo = TipoDaFalha(e, false);
        throw;
    }
}
// The reason of a file as its import saw it: printer and day from its first coupon, when read.
TMotivoRejeicao Monta(TTipoRejeicao tipo, const TRetorno* retorno, const QString& linha);
// Grava for the rejection itself: the file is already where it belongs, so a reason that cannot be
// written costs one error line, never the rejection.
void Registra(const QString& rejeitado, const TMotivoRejeicao& motivo);

}  // namespace MotivoRejeicao

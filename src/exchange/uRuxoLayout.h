#pragma once

#include "exchange/uRuxoCampos.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <variant>
#include <vector>

// Every record is described once, field by field, in line order; the line reader, the line
// writers and the tests all walk that one description, so a position can only be wrong in one
// place.
namespace Ruxo {

enum class TCodificacao {
    S,   // constant of the record (type, file kind, layout version): written, never read
    N,   // whole number
    X,   // text
    V,   // money, two implied decimals
    Q,   // quantity, three implied decimals
    R,   // rate in percent, two implied decimals
    D8,  // date ddMMyyyy
    H6,  // time hhmmss
    KX,  // tax number: digits only, then as text
    KN,  // tax number: digits only, then as whole number
    DX,  // digits only, then as text (state registration)
};

template <class T>
struct TCampo
{
    using Membro = std::variant<QString T::*, int T::*, Currency T::*, TDateTime T::*>;
    const char* Nome;
    int Posicao;  // 1-based
    int Largura;
    TCodificacao Codificacao;
    Membro Campo;
};

// The code page's own encoder, for the lines GravarLinha cannot write byte by byte.
void AcrescentaCp1252(QByteArray& bytes, QStringView texto);

// `Linha` is the decoded text of a line (QStringView) or its Windows-1252 bytes (QByteArrayView).
template <class T, class Linha>
void LerCampo(Linha linha, T& reg, const TCampo<T>& c)
{
    const Linha t = Recorta(linha, c.Posicao, c.Largura);
    switch (c.Codificacao) {
    case TCodificacao::S:
        return;
    case TCodificacao::N:
        reg.*std::get<int T::*>(c.Campo) = LerN(t);
        return;
    case TCodificacao::X:
    case TCodificacao::KX:
    case TCodificacao::KN:
    case TCodificacao::DX:
        reg.*std::get<QString T::*>(c.Campo) = LerX(t);
        return;
    case TCodificacao::V:
    case TCodificacao::R:
        reg.*std::get<Currency T::*>(c.Campo) = LerV(t);
        return;
    case TCodificacao::Q:
        reg.*std::get<Currency T::*>(c.Campo) = LerQ(t);
        return;
    case TCodificacao::D8:
        reg.*std::get<TDateTime T::*>(c.Campo) = LerD8(t);
        return;
    case TCodificacao::H6:
        reg.*std::get<TDateTime T::*>(c.Campo) = LerH6(t);
        return;
    }
}

// Appends the field to a line being built (QString, or the bytes of a file in Windows-1252).
// False when a text field cannot go to bytes as it is; see GravarLinha.
template <class T, class Saida>
bool GravarCampo(const T& reg, const TCampo<T>& c, Saida& linha)
{
    switch (c.Codificacao) {
    case TCodificacao::S:
    case TCodificacao::X:
        return PoeX(linha, reg.*std::get<QString T::*>(c.Campo), c.Largura);
    case TCodificacao::N:
        PoeN(linha, reg.*std::get<int T::*>(c.Campo), c.Largura);
        return true;
    case TCodificacao::KX:
    case TCodificacao::DX:
        PoeDigitosX(linha, reg.*std::get<QString T::*>(c.Campo), c.Largura);
        return true;
    case TCodificacao::KN:
        PoeDigitosN(linha, reg.*std::get<QString T::*>(c.Campo), c.Largura);
        return true;
    case TCodificacao::V:
    case TCodificacao::R:
        PoeV(linha, reg.*std::get<Currency T::*>(c.Campo), c.Largura);
        return true;
    case TCodificacao::Q:
        PoeQ(linha, reg.*std::get<Currency T::*>(c.Campo), c.Largura);
        return true;
    case TCodificacao::D8:
        PoeD8(linha, reg.*std::get<TDateTime T::*>(c.Campo));
        return true;
    case TCodificacao::H6:
        PoeH6(linha, reg.*std::get<TDateTime T::*>(c.Campo));
        return true;
    }
    return true;
}

// Fills every readable field of `reg` from the line; a short line fills what it reaches and
// leaves the rest as the reader finds it in an empty field.
template <class T>
void LerLinha(QStringView linha, T& reg)
{
    for (const TCampo<T>& c : T::Layout())
        LerCampo(linha, reg, c);
}

// The same from the line's bytes in Windows-1252, as they are in the file: the same record as
// from the decoded line.
template <class T>
void LerLinha(QByteArrayView linha, T& reg)
{
    for (const TCampo<T>& c : T::Layout())
        LerCampo(linha, reg, c);
}

template <class T>
QString GerarLinha(const T& reg)
{
    QString linha;
    linha.reserve(T::Tamanho);
    for (const TCampo<T>& c : T::Layout())
        GravarCampo(reg, c, linha);
    return linha;
}

// Appends the line to `bytes` as CodificaCp1252(GerarLinha(reg)) would, without the text in
// between. A text outside ASCII sends the whole line through the code page's encoder, which alone
// knows its characters (and takes a surrogate pair split between two fields as one).
template <class T>
void GravarLinha(const T& reg, QByteArray& bytes)
{
    const qsizetype inicio = bytes.size();
    for (const TCampo<T>& c : T::Layout()) {
        if (!GravarCampo(reg, c, bytes)) {
            bytes.truncate(inicio);
            AcrescentaCp1252(bytes, GerarLinha(reg));
            return;
        }
    }
}

template <class T>
QVariant ValorDoCampo(const T& reg, const TCampo<T>& c)
{
    return std::visit([&](auto membro) { return QVariant::fromValue(reg.*membro); }, c.Campo);
}

template <class T>
const TCampo<T>* CampoPorNome(QStringView nome)
{
    for (const TCampo<T>& c : T::Layout())
        if (nome == QString::fromUtf8(c.Nome))
            return &c;
    return nullptr;
}

}  // namespace Ruxo

#include "support/uSha256.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

QByteArray De(const QByteArray& conteudo)
{
    QBuffer b;
    b.setData(conteudo);
    b.open(QIODevice::ReadOnly);
    return Sha256Hex(b);
}

// The import journal stores these values, so they must stay SHA-256 exactly: the standard's own
// vectors, and contents around the reading block's size against Qt's independent implementation.
TEST(Sha256, ValoresDoPadraoEBlocos)
{
    EXPECT_EQ(De(QByteArray()), QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(De("abc"), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    for (int tamanho : {64 * 1024 - 1, 64 * 1024, 64 * 1024 + 1, 3 * 64 * 1024 + 17}) {
        QByteArray conteudo(tamanho, Qt::Uninitialized);
        for (int i = 0; i < tamanho; ++i)
            conteudo[i] = char((i * 131 + 7) % 251);
        EXPECT_EQ(De(conteudo), QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex()) << tamanho;
    }
}

// Given in pieces of any size, the sum is that of the whole; once finished it gives nothing more.
TEST(Sha256, PedacosDaoOMesmoQueOTodo)
{
    QByteArray conteudo(200 * 1024 + 5, Qt::Uninitialized);
    for (int i = 0; i < conteudo.size(); ++i)
        conteudo[i] = char((i * 37 + 11) % 253);
    for (int pedaco : {1, 63, 64, 65, 4096, 64 * 1024 + 3}) {
        TSha256 soma;
        for (qsizetype i = 0; i < conteudo.size(); i += pedaco)
            soma.Acrescenta(conteudo.constData() + i, qMin<qsizetype>(pedaco, conteudo.size() - i));
        EXPECT_EQ(soma.Hex(), De(conteudo)) << pedaco;
        EXPECT_TRUE(soma.Hex().isEmpty()) << pedaco;
    }
}

TEST(Sha256, DispositivoIlegivelDaVazio)
{
    QBuffer fechado;
    EXPECT_TRUE(Sha256Hex(fechado).isEmpty());
}

}  // namespace

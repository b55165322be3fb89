/*
 * Wraps one OpenSSL digest context set up for SHA-256. The constructor creates and initialises it,
 * Acrescenta feeds pieces, and Hex finalises and hex-encodes the result. Any library failure sets
 * FFalhou, after which updates are skipped and Hex returns empty. Hex sets it too, so the context
 * is never finalised twice.
 */
#include "support/uSha256.h"

#include <QIODevice>

#include <openssl/evp.h>

#include <memory>

void TSha256::TLibera::operator()(evp_md_ctx_st* ctx) const
{
    EVP_MD_CTX_free(ctx);
}

TSha256::TSha256() : FCtx(EVP_MD_CTX_new())
{
    FFalhou = !FCtx || EVP_DigestInit_ex(FCtx.get(), EVP_sha256(), nullptr) != 1;
}

TSha256::~TSha256() = default;

void TSha256::Acrescenta(const char* dados, qsizetype tamanho)
{
    if (!FFalhou && tamanho > 0)
        FFalhou = EVP_DigestUpdate(FCtx.get(), dados, size_t(tamanho)) != 1;
}

QByteArray TSha256::Hex()
{
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (FFalhou || EVP_DigestFinal_ex(FCtx.get(), resumo, &tamanho) != 1) {
        FFalhou = true;
        return {};
    }
    FFalhou = true;  // finished: a second sum would be of nothing
    return QByteArray(reinterpret_cast<const char*>(resumo), int(tamanho)).toHex();
}

QByteArray Sha256Hex(QIODevice& origem)
{
    TSha256 soma;
    // Reads in 64 KiB blocks, reused for every read.
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 lidos = origem.read(bloco.data(), bloco.size());
        // A read error discards the partial sum and returns empty; a read of 0 bytes ends the
        // data.
        if (lidos < 0)
            return {};
        if (lidos == 0)
            break;
        soma.Acrescenta(bloco.constData(), lidos);
    }
    return soma.Hex();
}

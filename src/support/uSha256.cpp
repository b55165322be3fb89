#include "uSha256.h"

#include <QIODevice>

#include <openssl/evp.h>

#include <memory>

QByteArray Sha256Hex(QIODevice& origem)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 lidos = origem.read(bloco.data(), bloco.size());
        if (lidos < 0)
            return {};
        if (lidos == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), bloco.constData(), size_t(lidos)) != 1)
            return {};
    }
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_DigestFinal_ex(ctx.get(), resumo, &tamanho) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(resumo), int(tamanho)).toHex();
}

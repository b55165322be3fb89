#pragma once

#include <QByteArray>

#include <memory>

class QIODevice;
struct evp_md_ctx_st;

// SHA-256 of bytes given in pieces, for a reader that hashes a file in the same pass that reads it.
class TSha256
{
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Acrescenta(const char* dados, qsizetype tamanho);
    // 64 lower-case hex digits of everything given; empty when the library failed at any step.
    // The sum is finished: nothing can be given after it.
    QByteArray Hex();

private:
    struct TLibera
    {
        void operator()(evp_md_ctx_st* ctx) const;
    };
    std::unique_ptr<evp_md_ctx_st, TLibera> FCtx;
    bool FFalhou = false;
};

// SHA-256 of everything left to read in `origem`, as 64 lower-case hex digits; empty when
// reading fails. Read in blocks, so that a large file is never held whole. The system's crypto
// library uses the processor's SHA instructions where it has them: several times faster than
// a portable implementation, which showed in the import of every coupon file.
QByteArray Sha256Hex(QIODevice& origem);

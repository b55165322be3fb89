#pragma once

#include <QByteArray>

class QIODevice;

// SHA-256 of everything left to read in `origem`, as 64 lower-case hex digits; empty when
// reading fails. Read in blocks, so that a large file is never held whole. The system's crypto
// library uses the processor's SHA instructions where it has them: several times faster than
// a portable implementation, which showed in the import of every coupon file.
QByteArray Sha256Hex(QIODevice& origem);

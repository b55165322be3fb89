#pragma once

#include <QtGlobal>

// Waits up to `ms` milliseconds for a socket to have something to read (or to fail). True when it
// has; false when the time ran out. The system's own call on each platform.
bool EsperaSocket(qintptr socket, int ms);

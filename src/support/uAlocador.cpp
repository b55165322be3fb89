#include "support/uAlocador.h"

#include <cstdlib>  // brings __GLIBC__ when the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void AjustaAlocador()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

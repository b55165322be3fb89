/*
 * Defines the global TSys object Sys_, which the tests reset by assigning TSys{}.
 */
#include "support/uSys.h"

TSys Sys_;

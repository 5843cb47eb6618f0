/*
 * Adds one to what low() returns, using only low's header.
 */
#include "high/high.h"

#include "low/low.h"

int high() { return low() + 1; }

/*
 * Passes low()'s value on unchanged, from a directory nested below low's.
 */
#include "low/inner/inner.h"

#include "low/low.h"

int inner() { return low(); }

/*
 * Display code calling down into core, through core's own header.
 */
#include "core/low.h"
int fixtureDisplay() { return fixtureCore(); }

/*
 * A core source that includes a display header without calling it.
 */
#include "display/high.h"
int fixtureCore() { return 0; }

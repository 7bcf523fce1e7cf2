/*
 * Core code one folder deeper, whose include reaches up to display.
 */
#include "display/high.h"
int fixtureCorePart() { return 0; }

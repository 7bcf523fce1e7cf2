/*
 * The lower layer's declaration, which the display file calls downwards.
 */
#pragma once
int fixtureCore();

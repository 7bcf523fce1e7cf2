/*
 * The upper layer's declaration, reached from core by include alone.
 */
#pragma once
int fixtureDisplay();

/*
 * The display declaration that the nested core source includes.
 */
#pragma once
int fixtureDisplay();

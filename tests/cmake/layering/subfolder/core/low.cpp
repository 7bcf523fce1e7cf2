// A core source with no includes, so it depends on nothing.
int fixtureCore() { return 0; }

// Display's definition, standing alone without including even its own header.
int fixtureDisplay() { return 1; }

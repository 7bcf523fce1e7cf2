#pragma once
// The baud-rate list of the serial configuration pages.

class QComboBox;

namespace qv {

// Empties the box and lists the eight accepted rates, each shown right-aligned in six
// characters with the rate as item data; selects current, else fallback when not 0, else
// nothing. Returns the selected index or -1.
int fillBaudRateCombo(QComboBox& combo, int current, int fallback);

}  // namespace qv

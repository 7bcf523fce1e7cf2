#pragma once
// The port and baud lists of the serial dialogs (form lists: items, item codes, selection).
//
// Which COM ports are present comes from a provider: in the program the device nodes that the
// COM prefix names (COM n present when its node exists, busy or not); in tests a list of the
// test's own. Looking at the nodes, rather than opening every port exclusively at each
// opening of a dialog, never touches a device: opening a serial device can toggle its modem
// lines and reset the instrument behind it.

#include <bitset>
#include <functional>
#include <optional>
#include <vector>

namespace qv::ui {
struct FormControl;
}

namespace qv {

// Flags indexed by port number 1..255 (entry 0: see the user).
using PortFlags = std::bitset<256>;
// The present COM port numbers, any order.
using PresentPorts = std::function<std::vector<int>()>;

// The ports 1..255 whose device node exists (serialDevicePath).
std::vector<int> presentDevicePorts();
// The provider's ports as flags; numbers outside 1..255 are ignored.
PortFlags portFlags(const PresentPorts& provider);

// Empties the list, then "OFF" (code 0) and "COM%d" for each flagged number 1..255 ascending
// (code n); selects the item of `current`, else "OFF" (the setting itself stays).
void fillPortCombo(ui::FormControl& list, const PortFlags& ports, int current);
// The eight bauds ("%6d", code the baud); selects `current`, else `fallback` when not 0, else
// nothing.
void fillBaudList(ui::FormControl& list, int current, int fallback);
// The code of the list's selected item; none without a selection.
std::optional<int> selectedCode(const ui::FormControl& list);

}  // namespace qv

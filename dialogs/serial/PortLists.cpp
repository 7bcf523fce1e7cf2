/*
 * Turns COM port numbers and baud rates into the items, codes and selection of a list box. A
 * provider's port numbers become flags, and the flags decide which port items a box gets. Each
 * fill adds to items and itemCodes in step, which lets selectedCode read the chosen value back by
 * index.
 */
#include "dialogs/serial/PortLists.h"

#include <cstdio>
#include <system_error>
#include <filesystem>

#include "common/serial/SerialBaudRates.h"
#include "common/serial/SerialDevicePath.h"
#include "ui/FormModel.h"

namespace qv {

std::vector<int> presentDevicePorts() {
    std::vector<int> ports;
    for (int n = 1; n <= kMaxComPort; ++n) {
        const std::optional<std::string> path = serialDevicePath(n);
        std::error_code error;
        // With the error_code argument a failed look-up gives false instead of throwing, so such a
        // port counts as absent.
        if (path && std::filesystem::exists(*path, error)) ports.push_back(n);
    }
    return ports;
}

PortFlags portFlags(const PresentPorts& provider) {
    PortFlags flags;
    if (!provider) return flags;
    for (int n : provider()) {
        if (n >= 1 && n <= kMaxComPort) flags.set(static_cast<size_t>(n));
    }
    return flags;
}

void fillPortCombo(ui::FormControl& list, const PortFlags& ports, int current) {
    list.items = {"OFF"};
    list.itemCodes = {0};
    list.value = 0;
    for (int n = 1; n <= kMaxComPort; ++n) {
        if (!ports.test(static_cast<size_t>(n))) continue;
        // Taken before the push, the size is the new item's index: with ports 3 and 7 flagged and
        // current 7, COM7 gets index 2.
        if (n == current) list.value = static_cast<int>(list.items.size());
        list.items.push_back("COM" + std::to_string(n));
        list.itemCodes.push_back(n);
    }
}

void fillBaudList(ui::FormControl& list, int current, int fallback) {
    list.items.clear();
    list.itemCodes.clear();
    for (int baud : kSerialBaudRates) {
        char text[16];
        std::snprintf(text, sizeof text, "%6d", baud);
        list.items.emplace_back(text);
        list.itemCodes.push_back(baud);
    }
    list.value = serialBaudRateIndex(current, fallback);
}

std::optional<int> selectedCode(const ui::FormControl& list) {
    if (list.value < 0 || static_cast<size_t>(list.value) >= list.itemCodes.size()) return std::nullopt;
    return list.itemCodes[static_cast<size_t>(list.value)];
}

}  // namespace qv

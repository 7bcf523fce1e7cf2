#pragma once
// The rows of the Auxiliary Sensors dialog: per sensor the combo that edits one entry of the
// engine's AuxSensorSelection, the slot of EngineSensorStatistics it shows and its three texts
// (total, not processed, average rate). The switches offer "OFF" (0) and "ON" (1); the
// sentences offer "OFF" (0), "ANY" (256) and "COM1".."COM255" (the port number). The "NMEA:"
// row only shows its counts: no combo, and its rate text stays empty.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/engineresults/EngineStatusBodies.h"

namespace qv::auxsensors {

enum class Choices : uint8_t { None, OffOn, Source };

struct AuxSensorRow {
    std::string_view label;
    int combo;  // 0: none
    AuxEntry entry;
    Choices choices;
    int slot;  // of EngineSensorStatistics
    int totalText, notProcessedText, rateText;
};

inline constexpr int kRowCount = 22;  // 21 with a combo and "NMEA:"
std::span<const AuxSensorRow, kRowCount> rows();
const AuxSensorRow* rowOfCombo(int combo);

// The item values of a row's combo, in list order.
inline constexpr int kSourceAny = 256;
inline constexpr int kSourcePorts = 255;
struct ComboItems {
    std::vector<std::string> texts;
    std::vector<int> values;
};
const ComboItems& comboItems(Choices choices);

// The item shown for an entry value, or none: a switch selects "OFF" for 0 and "ON" for 1; a
// source selects "OFF" for 0, "ANY" for 256 and item value + 1 for other values (so -1 selects
// "OFF" and 1..255 the ports); anything else selects nothing.
std::optional<int> itemOfValue(Choices choices, int32_t value);
// The entry value of a selected item, or none for no selection.
std::optional<int32_t> valueOfItem(Choices choices, int item);

// The 66 texts of the rows (three per row, the NMEA row's rate empty), by text id.
struct RowTexts {
    int id;
    std::string text;
};
std::vector<RowTexts> statisticsTexts(const EngineSensorStatistics& statistics);

}  // namespace qv::auxsensors

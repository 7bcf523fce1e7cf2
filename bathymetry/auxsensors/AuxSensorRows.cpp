/*
 * Holds one table that ties each sensor row to its combo box, its statistics slot and its three
 * text fields, and derives everything else from it. Combo contents come from the row's kind of
 * choice, and itemOfValue and valueOfItem translate between stored setting and list position. The
 * item order made by makeItems is thus shared knowledge: changing it means changing itemOfValue
 * too.
 */
#include "bathymetry/auxsensors/AuxSensorRows.h"

#include "common/engineresults/SensorSlotTexts.h"

namespace qv::auxsensors {
namespace {

constexpr Choices kOnOff = Choices::OffOn;
constexpr Choices kSource = Choices::Source;

// Rows stand in display order, which is not slot order: "Comprehensive:" is fifth but uses slot
// 19. Look statistics up through row.slot, never through the row's position. The "NMEA:" row has
// no combo box, marked by combo 0 and Choices::None.
constexpr std::array<AuxSensorRow, kRowCount> kRows{{
    {"Pitch / Roll:", 1497, AuxPitchRoll, kOnOff, 0, 1515, 1516, 1517},
    {"Pressure:", 1498, AuxPressure, kOnOff, 1, 1518, 1519, 1520},
    {"Altitude:", 1499, AuxAltitude, kOnOff, 2, 1521, 1522, 1523},
    {"SV:", 1500, AuxSV, kOnOff, 3, 1569, 1570, 1571},
    {"Comprehensive:", 1572, AuxComprehensive, kOnOff, 19, 1573, 1574, 1575},
    {"NMEA:", 0, AuxNMEA, Choices::None, 4, 1524, 1525, 1526},
    {"GGA:", 1501, AuxGGA, kSource, 5, 1527, 1528, 1529},
    {"GLL:", 1502, AuxGLL, kSource, 6, 1530, 1531, 1532},
    {"RMA:", 1503, AuxRMA, kSource, 7, 1533, 1534, 1535},
    {"RMC:", 1504, AuxRMC, kSource, 8, 1536, 1537, 1538},
    {"HDG:", 1505, AuxHDG, kSource, 9, 1539, 1540, 1541},
    {"HDT:", 1506, AuxHDT, kSource, 10, 1542, 1543, 1544},
    {"DPT:", 1507, AuxDPT, kSource, 11, 1545, 1546, 1547},
    {"DBT:", 1508, AuxDBT, kSource, 12, 1548, 1549, 1550},
    {"VTG:", 1509, AuxVTG, kSource, 13, 1551, 1552, 1553},
    {"RKC:", 1510, AuxRKC, kSource, 14, 1554, 1555, 1556},
    {"GGK:", 1511, AuxGGK, kSource, 15, 1557, 1558, 1559},
    {"HYDRO:", 1512, AuxHydro, kSource, 16, 1560, 1561, 1562},
    {"PASHR:", 1513, AuxPashr, kSource, 17, 1563, 1564, 1565},
    {"HEAVEA:", 1514, AuxHeavea, kSource, 18, 1566, 1567, 1568},
    {"GXY:", 1576, AuxGXY, kSource, 20, 1577, 1578, 1579},
    {"GGU:", 1580, AuxGGU, kSource, 21, 1581, 1582, 1583},
}};

// Texts and values grow in step, so one index serves both lists. For Source, item 0 is "OFF", item
// 1 "ANY" and item 2 "COM1" with value 1.
ComboItems makeItems(Choices choices) {
    ComboItems items;
    items.texts = {"OFF"};
    items.values = {0};
    if (choices == Choices::OffOn) {
        items.texts.emplace_back("ON");
        items.values.push_back(1);
    } else if (choices == Choices::Source) {
        items.texts.emplace_back("ANY");
        items.values.push_back(kSourceAny);
        for (int port = 1; port <= kSourcePorts; ++port) {
            items.texts.push_back("COM" + std::to_string(port));
            items.values.push_back(port);
        }
    }
    return items;
}

}  // namespace

std::span<const AuxSensorRow, kRowCount> rows() { return kRows; }

const AuxSensorRow* rowOfCombo(int combo) {
    // Zero marks a row without a combo box, so without this check it would match the "NMEA:" row.
    if (combo == 0) return nullptr;
    for (const AuxSensorRow& row : kRows)
        if (row.combo == combo) return &row;
    return nullptr;
}

const ComboItems& comboItems(Choices choices) {
    // Built once on first use and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const ComboItems none{};
    static const ComboItems onOff = makeItems(Choices::OffOn);
    static const ComboItems source = makeItems(Choices::Source);
    switch (choices) {
        case Choices::OffOn: return onOff;
        case Choices::Source: return source;
        case Choices::None: break;
    }
    return none;
}

std::optional<int> itemOfValue(Choices choices, int32_t value) {
    switch (choices) {
        case Choices::OffOn:
            // For this kind the value is also the item index; a value such as 2 has no item and
            // gives nullopt.
            if (value == 0 || value == 1) return value;
            return std::nullopt;
        case Choices::Source:
            if (value == 0) return 0;
            // Tested ahead of the port range because "ANY" has a fixed place in the list,
            // unrelated to its stored value.
            if (value == kSourceAny) return 1;
            // The ports follow "OFF" and "ANY", one item further than their number; the one
            // value below them, -1, lands on "OFF".
            if (value >= -1 && value <= kSourcePorts) return value + 1;
            return std::nullopt;
        case Choices::None: break;
    }
    return std::nullopt;
}

std::optional<int32_t> valueOfItem(Choices choices, int item) {
    const ComboItems& items = comboItems(choices);
    // Covers a combo box with nothing selected (index -1) as well as Choices::None, whose list is
    // empty.
    if (item < 0 || item >= static_cast<int>(items.values.size())) return std::nullopt;
    return items.values[static_cast<size_t>(item)];
}

std::vector<RowTexts> statisticsTexts(const EngineSensorStatistics& statistics) {
    std::vector<RowTexts> texts;
    texts.reserve(kRowCount * 3);
    for (const AuxSensorRow& row : kRows) {
        SensorSlotTexts slot = sensorSlotTexts(statistics.sources[static_cast<size_t>(row.slot)]);
        // Each row adds its total, not-processed and rate texts in that order, and each string is
        // moved out of slot just once.
        texts.push_back({row.totalText, std::move(slot.total)});
        texts.push_back({row.notProcessedText, std::move(slot.notProcessed)});
        // The engine measures no rate over the NMEA text messages as a whole.
        texts.push_back({row.rateText, row.combo == 0 ? std::string() : std::move(slot.rate)});
    }
    return texts;
}

}  // namespace qv::auxsensors

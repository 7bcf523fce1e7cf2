/*
 * Holds the rows that describe each serial port dialog and builds their tool tips. Groups are
 * compile-time constants, several of them reused by more than one dialog, so a change to a shared
 * group reaches each list that names it. On first use the tips are worked out from the groups and
 * the rows are tied to both by spans. Callers get views into that one table, which stays in place
 * until the program ends.
 */
#include "dialogs/serial/SerialDialogTable.h"

#include <array>
#include <vector>

namespace qv {

namespace {

using I = SerialInput;
using E = EnableRule;

constexpr std::string_view kPrimaryNote = "Used for NMEA input of GPS and Navigation.";
constexpr std::string_view kSecondaryNote = "Used for other NMEA data input.";
constexpr std::string_view kBridgeTitle = "Enable Remote COM Port";
constexpr std::string_view kBridgeNote = "Remote sonar serial I/O.\nMust match the logical port value as set by the sonar.";

// The values are positional, in the member order of SerialGroup: input, port box, baud box,
// logical box, bridge, check box, enable rule, title, check text, note. An id of 0 means the group
// has no such box, and bridge -1 that it sets no bridge.
constexpr SerialGroup primaryChecked{I::Nav0, 1243, 1242, 0, -1, 1244, E::Check, {}, "Enable Primary Navigation Input",
                                     kPrimaryNote};
constexpr SerialGroup secondaryChecked{I::Nav1, 1246, 1245, 0, -1, 1247, E::Check, {}, "Enable Secondary Navigation Input",
                                       kSecondaryNote};
// The same boxes as primaryChecked but without a check box: the enable comes from the chosen port,
// and with checkId 0 no check tip is made.
constexpr SerialGroup primaryByPort{I::Nav0, 1243, 1242, 0, -1, 0, E::FollowsPort, {}, {}, kPrimaryNote};
constexpr SerialGroup secondaryByPort{I::Nav1, 1246, 1245, 0, -1, 0, E::FollowsPort, {}, {}, kSecondaryNote};
constexpr SerialGroup timeOnly{I::NavTime, 1273, 1265, 0, -1, 0, E::FollowsPort, "Enable Time Only Input", {},
                               "NMEA input ignores everything except time and date."};
constexpr SerialGroup cableCounter{I::CableCounter, 1255, 1254, 0, -1, 0, E::None, "Enable Cable Counter Input", {},
                                   "Select Port to monitor Cable Counter."};
constexpr SerialGroup kp{I::KP, 1264, 1256, 0, -1, 0, E::None, "Enable KP Input", {}, "Select port for KP input."};
constexpr SerialGroup usbl{I::USBL, 1686, 1687, 0, -1, 0, E::None, "Enable USBL Position Input", {},
                           "USBL position input may be time delayed."};
// The baud id is 0 because this input has a port only; toolTipsOf therefore adds a single tip for
// the group.
constexpr SerialGroup halvern{I::Halvern, 1249, 0, 0, -1, 0, E::None, "Enable Halvern Monitoring", {},
                              "Used for checking Halvern Status."};
// The arguments run port, baud, logical, and the index goes into the fifth member: bridge(0, 1258,
// 1257, 1259) sets port box 1258, baud box 1257 and logical box 1259 for bridge 0.
constexpr SerialGroup bridge(int index, int port, int baud, int logical) {
    return {I::Bridge, port, baud, logical, index, 0, E::None, kBridgeTitle, {}, kBridgeNote};
}

// The one list with all six bridges. The box ids follow no pattern from bridge to bridge, so they
// are written out and cannot be computed from the index.
constexpr SerialGroup kSerialC[] = {primaryChecked,
                                    secondaryChecked,
                                    timeOnly,
                                    cableCounter,
                                    kp,
                                    halvern,
                                    bridge(0, 1258, 1257, 1259),
                                    bridge(1, 1261, 1260, 1262),
                                    bridge(2, 1314, 1300, 1267),
                                    bridge(3, 1263, 1301, 1268),
                                    bridge(4, 1270, 1272, 1269),
                                    bridge(5, 1266, 1271, 1371)};
// Boxes 1314/1300/1267 belong to bridge 1 here.
constexpr SerialGroup kSerial[] = {primaryChecked, secondaryChecked, timeOnly, cableCounter, kp, halvern,
                                   bridge(0, 1258, 1257, 1259), bridge(1, 1314, 1300, 1267)};
// Spelled out instead of reusing primaryByPort because it carries its own port tip, which
// toolTipsOf prefers to the usual one for Nav0.
constexpr SerialGroup kSerialNerrin[] = {
    {I::Nav0, 1243, 1242, 0, -1, 0, E::FollowsPort, {}, {}, kPrimaryNote, "Navigation input port"}, cableCounter};
constexpr SerialGroup kSerialD[] = {usbl, timeOnly, bridge(0, 1258, 1257, 1259), bridge(1, 1261, 1260, 1262),
                                    bridge(2, 1314, 1300, 1267), bridge(3, 1263, 1301, 1268)};
constexpr SerialGroup kSerialF[] = {primaryByPort, secondaryByPort, cableCounter, kp};

struct Tips {
    std::string_view port, baud, check;
};

// Gives the usual tips by input alone, whether or not the group has the boxes; toolTipsOf drops
// those whose id is 0.
Tips tipsOf(const SerialGroup& g) {
    switch (g.input) {
        case I::Nav0:
            return {"Primary Navigation input port", "Baud rate for primary Navigation input",
                    "Primary Navigation Input active when checked"};
        case I::Nav1:
            return {"Navigation input port", "Baud rate for Navigation input",
                    "Secondary Navigation Input active when checked"};
        case I::NavTime:
            return {"Time only input port (ignores everything but time)", "Baud rate for Time only input", {}};
        case I::CableCounter:
            return {"Cable Counter input port", "Baud rate for Cable Counter input", {}};
        case I::KP:
            return {"Kilometer of Pipe input port", "Baud rate for Kilometer of Pipe input", {}};
        case I::USBL:
            return {"USBL position input port", "Baud rate for USBL position input", {}};
        case I::Halvern:
            return {"Halvern monitoring port", {}, {}};
        case I::Bridge:
            return {"Output port for data on the specified Logical port", "Baud rate for the Output port", {}};
    }
    // Reached only by a value that is none of the enumerators above; it yields empty tips.
    return {};
}

// The port tip is added without a test, since each group has a port box. A bridge group gives
// three tips (port, baud, logical) and primaryChecked also three (port, baud, check).
std::vector<ui::ToolTipText> toolTipsOf(std::span<const SerialGroup> groups) {
    std::vector<ui::ToolTipText> tips;
    for (const SerialGroup& g : groups) {
        const Tips t = tipsOf(g);
        tips.push_back({g.portId, g.portTip.empty() ? t.port : g.portTip});
        if (g.baudId) tips.push_back({g.baudId, t.baud});
        if (g.checkId) tips.push_back({g.checkId, t.check});
        if (g.logicalId) tips.push_back({g.logicalId, "Sonar Logical port to output"});
    }
    return tips;
}

// tips must stay declared before specs: members are initialised in declaration order, and each row
// keeps a span into one of the vectors. A copy of a Table would still point into the vectors of
// the original. The index in tips[n] has to match the order of the toolTipsOf calls, for example 4
// for kSerialNerrin.
struct Table {
    std::array<std::vector<ui::ToolTipText>, 5> tips{toolTipsOf(kSerial), toolTipsOf(kSerialC), toolTipsOf(kSerialD),
                                                     toolTipsOf(kSerialF), toolTipsOf(kSerialNerrin)};
    std::array<SerialDialogSpec, 5> specs{
        SerialDialogSpec{SerialPortsDialog::Serial, ChildRow::ConfigSerial, "ConfigSerial", kSerial, tips[0], true, false},
        SerialDialogSpec{SerialPortsDialog::SerialC, ChildRow::ConfigSerialC, "ConfigSerialC", kSerialC, tips[1], false, true},
        SerialDialogSpec{SerialPortsDialog::SerialD, ChildRow::ConfigSerialD, "ConfigSerialD", kSerialD, tips[2], false, false},
        SerialDialogSpec{SerialPortsDialog::SerialF, ChildRow::ConfigSerialF, "ConfigSerialF", kSerialF, tips[3], false, false},
        SerialDialogSpec{SerialPortsDialog::Nerrin, ChildRow::ConfigSerialNerrin, "ConfigSerialNerrin", kSerialNerrin,
                         tips[4], false, false}};
};

// Built at the first call and kept as a function static, so the spans and pointers handed out
// below stay valid.
const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

std::span<const SerialDialogSpec> serialDialogSpecs() { return table().specs; }

// A linear search over five rows; the result is null for a kind that has no row, so callers have
// to test it.
const SerialDialogSpec* serialDialogSpec(SerialPortsDialog kind) {
    for (const SerialDialogSpec& s : table().specs)
        if (s.kind == kind) return &s;
    return nullptr;
}

}  // namespace qv

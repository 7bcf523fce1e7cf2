// The main frame's window command table: which window each command opens for a model (the
// tables by type, the serial ports switch), and the slots the pulse calibration command
// switches as its window opens and closes.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "mainframe/CommandIds.h"
#include "mainframe/WindowCommandTable.h"
#include "tests/pages/PageFakes.h"

namespace qv {
namespace {

// Looks commands up in the window command table and compares the class name of the window row they
// lead to, for a given system type and serial option. A command without a window for that type
// yields no row, which is turned into an empty string here so that the tables below can state it
// as "". The remaining test leaves the table and calls switchCalibrationSlots on an in-memory
// sonar, checking both the slot records afterwards and the order in which slots were written.
std::string_view classOf(int id, int type, bool expandedSerial = false) {
    const std::optional<ChildRow> row = windowRowFor(id, {.systemType = SystemType{type}, .expandedSerialOptions = expandedSerial});
    return row ? childRowSpec(*row).className : "";
}

// Guards the table's own consistency, so a row added with an id already in use, or with a rule
// that does not fit its row function, fails here without any window being opened.
TEST(WindowCommandTable, EachCommandOnce) {
    std::set<int> ids;
    for (const WindowCommand& c : windowCommands()) {
        // insert reports false in second when the id is already in the set, so the repeated id
        // itself is named in the failure.
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        // These three rules need a row function to choose the window; a command with any other
        // rule must leave row null. The comparison below works in both directions, so a missing
        // function and a superfluous one both fail.
        const bool chooses = c.rule == WindowCommandRule::Toggle || c.rule == WindowCommandRule::Readout ||
                             c.rule == WindowCommandRule::PulseCalibration;
        EXPECT_EQ(c.row != nullptr, chooses) << c.id;
    }
}

// The class per model of the commands whose class differs by type.
TEST(WindowCommandTable, ClassesByType) {
    // An empty className means that the model has no window for the command, as with the serial
    // ports on type 2 or the pulse calibration on type 4.
    struct Case {
        int id;
        int type;
        std::string_view className;
    };
    const Case cases[] = {
        // "&Display"
        {cmd::kDisplayConfiguration, 0, "configDisplaySS"},
        {cmd::kDisplayConfiguration, 30, "configDisplayZVL"},
        {cmd::kDisplayConfiguration, 68, "configDisplaySB"},
        {cmd::kDisplayConfiguration, 18, "configDisplayVYR"},
        {cmd::kDisplayConfiguration, 33, "configDisplayTesmir"},
        {cmd::kDisplayConfiguration, 55, "configDisplayUlvainA"},
        {cmd::kDisplayConfiguration, 50, "configDisplayUlvain"},
        {cmd::kDisplayConfiguration, 74, "configDisplayWendrik3"},
        {cmd::kDisplayConfiguration, 62, "configDisplayNerrin"},
        {cmd::kDisplayConfiguration, 66, "configDisplayNemtor3"},
        {cmd::kDisplayConfiguration, 75, "configDisplayGantor"},
        {cmd::kDisplayConfiguration, 6, ""},
        // "&Record"
        {cmd::kRecordConfiguration, 4, "configRecord"},
        {cmd::kRecordConfiguration, 49, "configRecordSBPP"},
        {cmd::kRecordConfiguration, 72, "configRecordCombined"},
        // "&Serial Ports"
        {cmd::kSerialPorts, 1, "ConfigSerial"},
        {cmd::kSerialPorts, 64, "ConfigSerialF"},
        {cmd::kSerialPorts, 53, "ConfigSerialD"},
        {cmd::kSerialPorts, 62, "ConfigSerialNerrin"},
        {cmd::kSerialPorts, 12, "ConfigSerialC"},
        {cmd::kSerialPorts, 75, "ConfigSerialC"},
        {cmd::kSerialPorts, 2, ""},
        // The advanced sonar controls.
        {cmd::kAdvancedControlsA, 4, "advancedSSControls"},
        {cmd::kAdvancedControlsA, 62, "advancedLumiroControls"},
        {cmd::kAdvancedControlsA, 52, "advancedUlvainControls"},
        {cmd::kAdvancedControlsA, 47, "advancedSLMPDFControls"},
        {cmd::kAdvancedControlsA, 56, "advancedAUVControls"},
        {cmd::kAdvancedControlsA, 66, "advancedNemtor3Controls"},
        {cmd::kAdvancedControlsB, 18, "advancedVKRControls"},
        {cmd::kAdvancedControlsB, 27, "advancedTesmirControls"},
        {cmd::kAdvancedControlsB, 12, "advancedZVLControls"},
        {cmd::kAdvancedSonarControls, 1, "controlDialogs"},
        {cmd::kExternalDeviceControls, 13, "ExternalDeviceControlDialog"},
        {cmd::kExternalDeviceControls, 68, "ExternalDeviceControl1Dialog"},
        {cmd::kExternalDeviceControls, 5, ""},
        // "&Connection Information"
        {cmd::kConnectionInformation, 75, "topsideStatusInfo"},
        {cmd::kConnectionInformation, 45, "topsideStatusInfoTesmir"},
        {cmd::kConnectionInformation, 29, "topsideStatusInfo4"},
        {cmd::kConnectionInformation, 72, "topsideStatusInfoWendrikSB"},
        {cmd::kConnectionInformation, 4, "topsideStatusInfo2"},
        // Pulse calibration.
        {cmd::kMultiPulseCalibration, 26, "multiPulseCalibration"},
        {cmd::kMultiPulseCalibration, 67, "PulseCalibrationMardis"},
        {cmd::kMultiPulseCalibration, 4, ""},
        // The bathymetry windows follow the model's bathymetry.
        {cmd::kBathymetryDisplay, 27, "BathymetricInterferometryDisplay"},
        {cmd::kBathymetryDisplay, 52, ""},
        {cmd::kBinnedDataDisplay, 52, "BathymetricBinningDisplay"},
        {cmd::kAngleUncertaintyDisplay, 27, "BathymetricUncertaintyDisplay"},
        {cmd::kBathyBasicControls, 4, ""},
        {cmd::kNavigationSources, 4, "NavigationSourceConfiguration"},
        {cmd::kIceClearanceReadout, 18, "FloatingAltitudeDisplay"},
    };
    // The id and type in the message identify the failing case, since many cases share an id and
    // differ by type alone.
    for (const Case& c : cases) EXPECT_EQ(classOf(c.id, c.type), c.className) << c.id << " type " << c.type;
}

// The option overrides the choice by type. Without it, types 1, 53 and 62 get ConfigSerial,
// ConfigSerialD and ConfigSerialNerrin, and type 2 gets no window at all; with it, they all get
// ConfigSerialC.
TEST(WindowCommandTable, ExpandedSerialOptionsOpensTheExpandedDialogOnEveryType) {
    for (int type : {1, 2, 5, 53, 62}) EXPECT_EQ(classOf(cmd::kSerialPorts, type, true), "ConfigSerialC") << type;
}

// Per model and direction: PulseReselect and SonarOn of slots 1 and 2 afterwards (from 5 and
// 7 with both slots transmitting), and one update carrying the slots written, in order.
TEST(WindowCommandTable, PulseCalibrationSwitchesTheCalibratingSlots) {
    // Opening puts -1 into PulseReselect of the slots concerned and closing puts 1. A slot that is
    // not concerned keeps its starting 5 or 7, which is why those values differ from both and from
    // each other.
    struct Case {
        const char* name;
        CalibrationSlots slots;
        bool opened;
        int reselect1, on1, reselect2, on2;
        // The order matters where one frequency is silenced: opening writes the slot being
        // switched off first, {1, 2} for LowOffHighOn and {2, 1} for HighOffLowOn. Closing changes
        // no SonarOn, so both slots stay at 1 here, and it writes {1, 2} in either case.
        std::vector<int> written;
    };
    const Case cases[] = {
        {"single slot opened", CalibrationSlots::Slot1, true, -1, 1, 7, 1, {1}},
        {"single slot closed", CalibrationSlots::Slot1, false, 1, 1, 7, 1, {1}},
        {"both slots opened", CalibrationSlots::Slots1And2, true, -1, 1, -1, 1, {1, 2}},
        {"high alone opened", CalibrationSlots::LowOffHighOn, true, -1, 0, -1, 1, {1, 2}},
        {"high alone closed", CalibrationSlots::LowOffHighOn, false, 1, 1, 1, 1, {1, 2}},
        {"low alone opened", CalibrationSlots::HighOffLowOn, true, -1, 1, -1, 0, {2, 1}},
        {"low alone closed", CalibrationSlots::HighOffLowOn, false, 1, 1, 1, 1, {1, 2}},
        {"none", CalibrationSlots::None, true, 5, 1, 7, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sonar per case, so neither the slot values nor the recorded writes of one case
        // reach the next.
        test::MemorySonar sonar;
        sonar.slot(1).PulseReselect = 5;
        sonar.slot(2).PulseReselect = 7;
        sonar.slot(1).SonarOn = 1;
        sonar.slot(2).SonarOn = 1;
        // A value the switch has no reason to touch. It shows that the slot's record is changed in
        // place and not replaced by one holding just PulseReselect and SonarOn.
        sonar.slot(1).PingRate = 75.0f;
        switchCalibrationSlots(c.slots, c.opened, sonar);
        EXPECT_EQ(sonar.slot(1).PulseReselect, c.reselect1);
        EXPECT_EQ(sonar.slot(1).SonarOn, c.on1);
        EXPECT_EQ(sonar.slot(2).PulseReselect, c.reselect2);
        EXPECT_EQ(sonar.slot(2).SonarOn, c.on2);
        EXPECT_FLOAT_EQ(sonar.slot(1).PingRate, 75.0f) << "the rest of the record is kept";
        std::vector<int> written;
        // The recorded writes are strung together in the order they arrived, so {2, 1} and {1, 2}
        // compare as different. For CalibrationSlots::None the list must stay empty, meaning that
        // no slot was written at all.
        for (const std::vector<int>& ask : sonar.asks) written.insert(written.end(), ask.begin(), ask.end());
        EXPECT_EQ(written, c.written);
    }
}

}  // namespace
}  // namespace qv

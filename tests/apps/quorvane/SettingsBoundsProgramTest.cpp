// Numbers from a settings file no operator wrote (2^31, 1e30, nan, inf in every numeric key of
// the sonar, display and storage sections, and text that reads as no number) in the whole program, in-process under the
// sanitizers, on the types whose windows turn those values into whole numbers: the program
// starts, its status bar and toolbar run their ticks, every window opens and ends with "Done",
// and the program exits. A key with a range holds the bounded value, and the operator is told
// once per key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bathymetry/state/BathyProcessingState.h"
#include "core/settings/StorageIF.h"
#include "display/document/CSubBottomData.h"
#include "display/window/DisplayWindowAssembly.h"
#include "recording/hardcopy/PrinterSettings.h"
#include "core/sonarif/SonarIF.h"
#include "display/store/DisplayChannelSettings.h"
#include "display/store/DisplaySettings.h"
#include "tests/apps/quorvane/SettingsBoundsFixture.h"

namespace qv {
namespace {

// The numeric keys the loaders read.
constexpr const char* kSlotKeys[] = {
    "EnableControl", "SubSystem", "ADCDelay", "ADCDepth", "couplingDecimator", "PingRate", "RangeOrRate", "Trigger",
    "DirectPath", "ExternalCouplingDelay", "InternalCouplingDecimator", "ExternalCouplingDecimator", "CouplingSystem",
    "CouplingDelay", "Transducers", "InputChannels", "OverallPulsePower", "CalibrationOffset", "CalibrationRegion",
    "PulseMode", "manualPulseOverride", "FurtherRetardation"};
constexpr const char* kChannelKeys[] = {"PulsePower", "ADCGain", "AGC", "Enable"};
constexpr const char* kDisplayKeys[] = {
    "Holdoff", "TVG", "RefTVG", "TVGLimit", "AutoTvgOn", "AutoNormalizeOn", "Gain", "RefGain0", "Compression",
    "TVGStart", "TrackRange", "TrackThreshold", "LayerStart", "LayerRange", "LayerThreshold", "LayerEnable",
    "LayerHoldOff", "Zoom", "HeaveTimeConst", "HeaveSource", "ZoomAverage", "DirectPath0", "DirectPathn",
    "DirectPathTraces", "DirectPathFreeze", "DirectPathEnable", "DirectPath02", "DirectPathn2", "rcTimeConst",
    "rcCalValue"};
constexpr const char* kStorageKeys[] = {
    "MaxRecordSize", "MarkFileStart", "MatchNames", "LoopPlayback", "RecordStaves", "TarvikDashTwoDigitFileNaming",
    "XTFActiveAlways", "XTFSizeChange", "XTFActive", "SegyFormat", "SegyTextFormat", "SegyFileFormat",
    "SegyRevision", "SegyEndian", "SegyLatLonFormat", "SegyChange", "segyHeaveCorrect", "segyHeaveMaxMeters",
    "SEGYActive"};

// Every numeric key of the sonar, display and storage sections set to value.
std::string everyKeyAt(const std::string& value) {
    std::string text;
    auto section = [&](const std::string& name, auto&& keys) {
        text += "[" + name + "]\n";
        for (const char* key : keys) text += std::string(key) + "=" + value + "\n";
    };
    section("Responder", std::vector<const char*>{"Active", "TriggerMode", "TriggerRate"});
    section("Trigger", std::vector<const char*>{"TriggerMaster", "ExternalTrigger", "AutoTriggering"});
    section("Sonar", std::vector<const char*>{"NumSonars"});
    for (int slot = 0; slot < kSonarSlotCount; ++slot) {
        section("SBSonar" + std::to_string(slot), kSlotKeys);
        for (int channel = 0; channel < kSonarChannelCount; ++channel)
            section("SBSonar" + std::to_string(slot) + "_" + std::to_string(channel), kChannelKeys);
    }
    for (int channel = 0; channel < 6; ++channel) section("DisplayProcessing" + std::to_string(channel), kDisplayKeys);
    section("Storage", kStorageKeys);
    return text;
}

struct Case {
    int systemType;
    const char* value;
    std::optional<int64_t> asInt;  // what the "%i" reading makes of it (none: no number, the key's default)
    std::optional<float> asFloat;  // what the float reading makes of it (none: no finite float, the default)
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string value = info.param.value;
    for (char& c : value)
        if (c == '-') c = 'm';
    return "type" + std::to_string(info.param.systemType) + "_" + value;
}

class EveryKeyAt : public SettingsBoundsProgramTest, public testing::WithParamInterface<Case> {};

TEST_P(EveryKeyAt, StartsShowsEveryWindowAndHoldsTheBoundedValues) {
    const Case c = GetParam();
    CMainFrame* frame = start(c.systemType, everyKeyAt(c.value));
    ASSERT_NE(frame, nullptr);
    openEveryWindow(*frame);

    // The keys with a range hold the bounded value (text that is no number: the default), and
    // the operator was told of each key whose value lay outside.
    auto clamped = [&](float lo, float hi, float byDefault) {
        return c.asFloat ? std::clamp(*c.asFloat, lo, hi) : byDefault;
    };
    auto outside = [&](float lo, float hi) { return !c.asFloat || *c.asFloat < lo || *c.asFloat > hi; };
    EXPECT_EQ(told("Sonar", "NumSonars"), !c.asInt || *c.asInt < 0 || *c.asInt > kSonarSlotCount);
    EXPECT_FLOAT_EQ(program_->sonar()->getSubsystemConfig(0).PingRate, 6.0f) << "outside 0.1..50: the default";
    EXPECT_TRUE(told("SBSonar0", "PingRate"));
    const DisplayChannelSettings subBottom = program_->displaySettings().getChannel(0);
    const DisplayChannelSettings sideScan = program_->displaySettings().getChannel(2);
    EXPECT_FLOAT_EQ(subBottom.TrackThreshold, clamped(-18.0f, -8.0f, DisplayChannelSettings::kDbThresholdDefault));
    EXPECT_EQ(told("DisplayProcessing0", "TrackThreshold"), outside(-18.0f, -8.0f));
    EXPECT_FLOAT_EQ(sideScan.TrackThreshold, clamped(0.0f, 100.0f, DisplayChannelSettings::kPercentThresholdDefault));
    EXPECT_EQ(told("DisplayProcessing2", "TrackThreshold"), outside(0.0f, 100.0f));
    EXPECT_FLOAT_EQ(program_->storage().getStorageControl().segyHeaveMaxMeters, clamped(1.0f, 10.0f, 3.0f));
    EXPECT_TRUE(told("Storage", "segyHeaveMaxMeters"));

    program_->exit(startup::ExitKind::DontSaveSettings);
}

// The keys a settings file no operator wrote reached the program through without a bound:
// each is held to its row (the nearest end, or its default), and the operator is told once.
// The running program starts on them, runs its ticks and opens every window (the sub-bottom
// markers far outside the canvas drew outside it, a control-link printer at 65000 put its
// control link on a port the socket refuses, AuxGGA=-1 took COM1).
struct HeldKey {
    int systemType;
    const char* section;
    const char* key;
    const char* value;
    double (*taken)(Program&);
    double expected;
};

const HeldKey kHeldKeys[] = {
    {5, "Bottom", "bottomIndicatorOffset", "-2147483648",
     [](Program& p) -> double { return p.displays()->document()->state().bottomIndicatorOffset; }, -500},
    {5, "DisplayProcessing0", "HeaveTimeConst", "1e30",
     [](Program& p) -> double { return p.displaySettings().getChannel(0).HeaveTimeConst; }, 99},
    {5, "DisplayProcessing1", "HeaveTimeConst", "-2147483648",
     [](Program& p) -> double { return p.displaySettings().getChannel(1).HeaveTimeConst; }, 0},
    {1, "Responder", "TriggerRate", "1e30",
     [](Program& p) -> double { return p.sonar()->getResponderConfig().TriggerRate; }, 5},
    {18, "Responder", "TriggerRate", "-3", [](Program& p) -> double { return p.sonar()->getResponderConfig().TriggerRate; },
     0.125},
    {1, "Print0", "BasePort", "65000", [](Program& p) -> double { return p.printer().edited().BasePort; }, 777},
    {18, "Print0", "BasePort", "70000", [](Program& p) -> double { return p.printer().edited().BasePort; }, 777},
    {18, "Print0", "Gain", "-1e30", [](Program& p) -> double { return p.printer().edited().Gain; }, -9.9f},
    {1, "SBSonar1", "PingRate", "2147483647",
     [](Program& p) -> double { return p.sonar()->getSubsystemConfig(1).PingRate; }, 1500},
    {1, "SBSonar1_2", "PulsePower", "1e30",
     [](Program& p) -> double { return p.sonar()->getSubsystemConfig(1).PulsePower[2]; }, 100},
    {1, "DisplayProcessing2", "TVG", "2147483647",
     [](Program& p) -> double { return p.displaySettings().getChannel(2).TVG; }, 600},
    {54, "Bathymetric", "AuxGGA", "-1",
     [](Program& p) -> double { return p.bathymetry().getAuxSelection()[AuxGGA]; }, 256},
    {54, "Bathymetric", "AuxPitchRoll", "7",
     [](Program& p) -> double { return p.bathymetry().getAuxSelection()[AuxPitchRoll]; }, 1},
};

// Lines the cases need beside their own key: the markers drawn (the heave marker's offset holds
// any number, as its spin steps it: the marker far outside the canvas is left out), a printer
// model with a control link on type 1.
constexpr const char* kAlongside[][3] = {
    {"5", "Bottom", "heaveIndicator=1\nbottomIndicator=1\nheaveIndicatorOffset=2147483647"},
    {"1", "Print0", "Type=7"},
};

class HeldKeys : public SettingsBoundsProgramTest, public testing::WithParamInterface<int> {};

TEST_P(HeldKeys, AreHeldToTheirRowsAndToldOnce) {
    const int type = GetParam();
    std::map<std::string, std::string> sections;
    for (const HeldKey& k : kHeldKeys)
        if (k.systemType == type) sections[k.section] += std::string(k.key) + "=" + k.value + "\n";
    for (const auto& extra : kAlongside)
        if (std::to_string(type) == extra[0]) sections[extra[1]] += std::string(extra[2]) + "\n";
    std::string settings;
    for (const auto& [section, lines] : sections) settings += "[" + section + "]\n" + lines;

    CMainFrame* frame = start(type, settings);
    ASSERT_NE(frame, nullptr);
    openEveryWindow(*frame);
    for (const HeldKey& k : kHeldKeys) {
        if (k.systemType != type) continue;
        SCOPED_TRACE(std::string("[") + k.section + "] " + k.key + "=" + k.value);
        EXPECT_DOUBLE_EQ(k.taken(*program_), k.expected);
        EXPECT_TRUE(told(k.section, k.key));
        size_t messages = 0;
        for (const auto& box : platform::MessageBoxService::instance().records())
            if (box.text.find("[" + std::string(k.section) + "] " + k.key + " in ") != std::string::npos) ++messages;
        EXPECT_EQ(messages, 1u) << "one message per key, however often it is read";
    }
    program_->exit(startup::ExitKind::DontSaveSettings);
}

INSTANTIATE_TEST_SUITE_P(OnTheirTypes, HeldKeys, testing::Values(1, 5, 18, 54),
                         [](const testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(
    EveryValue, EveryKeyAt,
    testing::ValuesIn([] {
        std::vector<Case> cases;
        // 18 shows ranges in yards and the TVG per 100 yards; 1 shows the transmit power.
        const Case values[] = {
            {0, "2147483647", 2147483647, 2147483647.0f},
            {0, "-2147483648", -2147483648LL, -2147483648.0f},
            {0, "1e30", 1, 1e30f},
            {0, "-1e30", -1, -1e30f},
            {0, "nan", std::nullopt, std::nullopt},
            {0, "inf", std::nullopt, std::nullopt},
            {0, "1e999", 1, std::nullopt},
            {0, "4294967296", std::nullopt, 4294967296.0f},
        };
        for (int type : {18, 1}) {
            for (Case value : values) {
                value.systemType = type;
                cases.push_back(value);
            }
        }
        // 12, 27, 30 and 33 show the transmit power from the status bar's tick too.
        for (int type : {12, 27, 30, 33}) {
            Case lowest = values[1];
            lowest.systemType = type;
            cases.push_back(lowest);
        }
        return cases;
    }()),
    caseName);

}  // namespace
}  // namespace qv

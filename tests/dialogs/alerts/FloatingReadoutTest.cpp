// The floating readouts' texts and alarm flags, per kind and model, without their windows.

#include <gtest/gtest.h>

#include "common/survey/SurveyUnits.h"
#include "dialogs/alerts/FloatingReadout.h"

namespace qv {
namespace {

struct Case {
    const char* name;
    ReadoutKind kind;
    int systemType;
    ReadoutInputs in;
    const char* text;
    bool alarm;
};

AlertSettings alarmsOn() {
    AlertSettings a;
    a.altitudeLevel = 10.0f;
    a.altitudeEnable = 1;
    a.depthLevel = 100.0f;
    a.depthEnable = 1;
    a.minDepthLevel = 5.0f;
    a.minDepthEnable = 1;
    return a;
}

TEST(FloatingReadoutTest, TextsAndAlarmsByKindAndModel) {
    using K = ReadoutKind;
    const int feet = SurveyUnitsFeet, yards = SurveyUnitsYards;
    const Case cases[] = {
        {"no altitude, alarm on", K::Altitude, 4, {.altitude = 0}, "Altitude: NA", false},
        {"below the limit", K::Altitude, 4, {.altitude = 9500}, "Altitude:    9.5 Meters", true},
        {"at the limit", K::Altitude, 4, {.altitude = 10000}, "Altitude:   10.0 Meters", false},
        {"survey feet", K::Altitude, 62, {.altitude = 20000, .depthUnits = feet}, "Altitude:   65.6 Feet", false},
        {"survey yards", K::Altitude, 62, {.altitude = 20000, .depthUnits = yards}, "Altitude:   21.9 Yards", false},
        {"ice clearance below 0", K::Altitude, 18, {.altitude = 5000, .arrayOffset = 20}, "Ice Clearance: NA", true},
        {"ice clearance", K::Altitude, 18, {.altitude = 30000, .arrayOffset = 20}, "Ice Clearance:  78.4 Feet", false},
        {"depth 0", K::Depth, 4, {.depth = 0}, "Depth:    0.0 Meters", true},
        {"depth 0, survey, unmarked", K::Depth, 62, {.depth = 0, .depthFlagged = false}, "Depth: NA", false},
        {"depth negative, unmarked", K::Depth, 4, {.depth = -1, .depthFlagged = false}, "Depth: NA", false},
        // A measured depth (flagged) is known whatever its sign, under every model's rule: a
        // towfish at the surface reads a tenth of a metre above it from its pressure.
        {"measured depth at the surface", K::Depth, 4, {.depth = -0.1}, "Depth:   -0.1 Meters", true},
        {"measured depth at the surface, survey", K::Depth, 62, {.depth = -0.1}, "Depth:   -0.1 Meters", true},
        {"measured depth 0, survey", K::Depth, 62, {.depth = 0}, "Depth:    0.0 Meters", true},
        {"sonar's depth at the surface", K::Depth, 75, {.depth = -0.1}, "Depth:   -0.1 Meters", true},
        // The depth readout, the status line and the depth alarm know a depth by one rule of
        // the model: the depth as reported (a manual depth carries no flag) ...
        {"depth not flagged, as reported", K::Depth, 4, {.depth = 0, .depthFlagged = false}, "Depth:    0.0 Meters", true},
        {"manual depth, survey", K::Depth, 62, {.depth = 50, .depthFlagged = false}, "Depth:   50.0 Meters", false},
        // ... or only from a ping flagged as carrying it: the sonar's own depth, and bathymetry.
        {"sonar's depth not flagged", K::Depth, 75, {.depth = 150, .depthFlagged = false}, "Depth: NA", false},
        {"sonar's depth flagged", K::Depth, 75, {.depth = 150}, "Depth:  150.0 Meters", true},
        {"bathymetry, not flagged", K::Depth, 41, {.depth = 150, .depthFlagged = false, .bathymetric = true},
         "Depth: NA", false},
        {"bathymetry off, not flagged", K::Depth, 41, {.depth = 150, .depthFlagged = false}, "Depth:  150.0 Meters", true},
        {"too deep", K::Depth, 4, {.depth = 150}, "Depth:  150.0 Meters", true},
        {"within", K::Depth, 4, {.depth = 50}, "Depth:   50.0 Meters", false},
        {"survey yards", K::Depth, 62, {.depth = 50, .depthUnits = yards}, "Depth:   54.7 Yards", false},
        {"top of sail", K::Depth, 18, {.depth = 10, .pressureSensorOffset = 3}, "Depth (top of sail):  29.8 Feet", false},
        {"top of sail, too deep", K::Depth, 18, {.depth = 150, .pressureSensorOffset = 3},
         "Depth (top of sail): 489.1 Feet", true},
        {"ice draft", K::IceDraft, 18, {.altitude = 10000, .depth = 20, .arrayOffset = 2, .pressureSensorOffset = 1},
         "Ice Draft:  33.8 Feet", false},
        {"ice draft without altitude", K::IceDraft, 18, {.depth = 20}, "Ice Draft: NA", false},
        {"water depth without altitude", K::WaterDepth, 4, {.depth = 20}, "Water Depth: NA", false},
        {"water depth without a depth", K::WaterDepth, 75, {.altitude = 12500, .depth = 20, .depthFlagged = false},
         "Water Depth: NA", false},
        {"water depth, depth as reported", K::WaterDepth, 4, {.altitude = 12500, .depth = 20, .depthFlagged = false},
         "Water Depth:  32.5 Meters", false},
        {"water depth", K::WaterDepth, 4, {.altitude = 12500, .depth = 20}, "Water Depth:  32.5 Meters", false},
        {"water depth feet", K::WaterDepth, 62, {.altitude = 12500, .depth = 20, .depthUnits = feet},
         "Water Depth:  106.6 Feet", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FloatingReadout r(k.kind, SystemType{k.systemType});
        EXPECT_TRUE(r.refresh(k.in, alarmsOn()));
        EXPECT_EQ(r.row(0).text, k.text);
        // The ice model's altitude alarm judges the altitude, whatever the clearance shows.
        EXPECT_EQ(r.row(0).alarm, k.alarm);
    }
}

TEST(FloatingReadoutTest, IceModelRenamesTheAltitudeReadout) {
    FloatingReadout ice(ReadoutKind::Altitude, SystemType{18});
    ice.refresh({.altitude = 0}, {});
    EXPECT_EQ(ice.row(0).text, "Ice Clearance: NA");
    EXPECT_EQ(ice.windowText(), "Ice Clearance");
    FloatingReadout plain(ReadoutKind::Altitude, SystemType{4});
    plain.refresh({.altitude = 0}, {});
    EXPECT_FALSE(plain.windowText());
}

// Each row by its own limit, either way.
TEST(FloatingReadoutTest, PitchAndRollRowsAlarmApart) {
    AlertSettings a;
    a.pitchLevel = 10.0f;
    a.pitchEnable = 1;
    a.rollLevel = 10.0f;
    a.rollEnable = 1;
    FloatingReadout r(ReadoutKind::PitchRoll, SystemType{4});
    const auto units = [](double degrees) { return static_cast<int16_t>(degrees / FloatingReadout::kDegreesPerUnit); };
    r.refresh({.pitch = units(-12.3), .roll = units(3.0)}, a);
    EXPECT_EQ(r.row(0).label, "Pitch:");
    EXPECT_EQ(r.row(0).text, " -12.3");
    EXPECT_TRUE(r.row(0).alarm);
    EXPECT_EQ(r.row(1).label, "Roll:");
    EXPECT_EQ(r.row(1).text, "   3.0");
    EXPECT_FALSE(r.row(1).alarm);
    r.refresh({.pitch = units(2.0), .roll = units(10.5)}, a);
    EXPECT_FALSE(r.row(0).alarm);
    EXPECT_TRUE(r.row(1).alarm);
}

// Formats only when an input moved; the alarm settings' change count and the survey's unit
// are inputs; a unit code without a unit leaves the text.
TEST(FloatingReadoutTest, FormatsWhenAnInputMoves) {
    FloatingReadout r(ReadoutKind::Altitude, SystemType{62});
    ReadoutInputs in{.altitude = 9000, .depthUnits = SurveyUnitsMetres};
    AlertSettings a;
    EXPECT_TRUE(r.refresh(in, a));
    EXPECT_FALSE(r.refresh(in, a)) << "nothing moved";
    EXPECT_FALSE(r.row(0).alarm);
    a = alarmsOn();
    in.alertChanges = 1;
    EXPECT_TRUE(r.refresh(in, a));
    EXPECT_TRUE(r.row(0).alarm) << "a limit set elsewhere shows at once";
    in.depthUnits = 3;
    EXPECT_TRUE(r.refresh(in, a));
    EXPECT_EQ(r.row(0).text, "Altitude:    9.0 Meters") << "no unit: the text stays";
}

}  // namespace
}  // namespace qv

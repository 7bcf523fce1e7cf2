/*
 * Fills the general settings with known values and checks that pingCompletionSettings carries each
 * one into its matching field, with a negative mark number becoming zero.
 */
#include <gtest/gtest.h>

#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "apps/quorvane/GeneralSettingsView.h"

namespace qv {
namespace {

TEST(GeneralSettingsView, CopiesWhatThePingCompletionReads) {
    COkarn2App app;
    GeneralSettings g{app};
    g.MarkNumber = 77;
    // The two override flags get opposite values, so swapping them in the conversion fails both
    // checks.
    g.SpeedOverride = 1;
    g.ManualSpeed = 4.26f;
    g.AltitudeOverride = 0;
    g.DepthSource = 1;
    g.CableOutSource = 4;
    g.ManualCableOut = 120;
    g.LaybackSource = 2;
    g.CatenaryFactor = 0.75f;
    g.ManualLayback = 9;
    // The offsets differ in size and sign, so exchanged axes or a lost minus sign would show.
    g.HeaveSensorAftOffset = 1.5f;
    g.HeaveSensorStarboardOffset = -0.5f;
    PingCompletionSettings s = pingCompletionSettings(g);
    EXPECT_EQ(s.markNumber, 77u);
    EXPECT_TRUE(s.speedOverride);
    EXPECT_FLOAT_EQ(s.manualSpeed, 4.26f);
    EXPECT_FALSE(s.altitudeOverride);
    EXPECT_EQ(s.depthSource, 1);
    EXPECT_EQ(s.cableOutSource, 4);
    EXPECT_FLOAT_EQ(s.manualCableOut, 120);
    EXPECT_EQ(s.laybackSource, 2);
    EXPECT_FLOAT_EQ(s.catenaryFactor, 0.75f);
    EXPECT_FLOAT_EQ(s.manualLayback, 9);
    EXPECT_FLOAT_EQ(s.heaveSensorAftOffset, 1.5f);
    EXPECT_FLOAT_EQ(s.heaveSensorStarboardOffset, -0.5f);
    g.MarkNumber = -3;  // never a huge unsigned mark
    // Converted afresh, since s was made while the mark was 77; a bare cast of -3 to 32 unsigned
    // bits would give 4294967293.
    EXPECT_EQ(pingCompletionSettings(g).markNumber, 0u);
}

}  // namespace
}  // namespace qv

/*
 * Checks the settings of a SituationState: what a new one starts with, what it writes to a
 * profile, and what it makes of values it cannot use. The profile lives in a temporary folder, so
 * the tests can read the written file as text and plant their own values in it. Saving from one
 * state and loading into a second shows that the file alone carries the settings.
 */
#include <gtest/gtest.h>

#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "engine/sensors/SituationState.h"
#include "tests/support/TempDir.h"

namespace qv::engine {
namespace {

class NoOutput final : public EngineOutput {
public:
    int postEngineOutput(SonarMessagePtr) override { return -1; }
};

class SituationSettings : public test::TempDirTest {
protected:
    // Must come before a test uses the profile, so that the file lands in the folder the tests
    // read.
    SituationSettings() { profile.setConfigFolder(tmp.path().string()); }
    settings::Profile profile{"Pelworth_Bathymetric_Processing"};
    NoOutput output;
};

TEST_F(SituationSettings, CreatedWithEverySourceOnAndAnyPort) {
    SituationState s(output);
    for (int i = 0; i < kSourceSwitchCount; ++i) EXPECT_TRUE(s.switchOn(static_cast<SourceSwitch>(i))) << i;
    for (int i = 0; i < kSentenceKindCount; ++i) EXPECT_EQ(s.source(static_cast<SentenceKind>(i)), 256) << i;
    EXPECT_FLOAT_EQ(s.measuredSoundSpeed(), 1500.0f);
    EXPECT_FLOAT_EQ(s.manualSoundSpeed(), 1500.0f);
    EXPECT_FLOAT_EQ(s.soundSpeedMean(), 0.0f);
    EXPECT_FALSE(s.manualSoundSpeedOverride());
    EXPECT_EQ(s.attitude().milliseconds, 0);
    EXPECT_EQ(s.parameters.get(), ProcessingParameterBlock{});
}

TEST_F(SituationSettings, ARoundTripKeepsEveryKeyInTheEnginesRegistryFile) {
    SituationState a(output);
    // Every other switch goes off and the ports stay clear of the default 256 (sixteen kinds give
    // 0 to 240), so the second state cannot pass on its defaults.
    for (int i = 0; i < kSourceSwitchCount; ++i) a.setSwitch(static_cast<SourceSwitch>(i), i % 2 == 0);
    for (int i = 0; i < kSentenceKindCount; ++i) a.setSource(static_cast<SentenceKind>(i), i * 16);
    a.saveSettings(profile);
    const std::string text = test::TempDir::read(tmp.file("Pelworth_Bathymetric_Processing.ini"));
    EXPECT_NE(text.find("[NavigationProcessing]"), std::string::npos) << text;
    for (const char* key : {"PitchRoll", "SV", "Pressure", "Altitude", "Comprehensive", "NMEA", "RMC", "RMA", "GLL",
                            "GGA", "VTG", "HDG", "DPT", "DBT", "HDT", "GGK", "RKC", "PASHR", "HEAVEA", "HYDRO",
                            "GXY", "GGU"}) {
        EXPECT_NE(text.find(std::string(key) + "="), std::string::npos) << key;
    }
    SituationState b(output);
    b.loadSettings(profile);
    for (int i = 0; i < kSourceSwitchCount; ++i)
        EXPECT_EQ(b.switchOn(static_cast<SourceSwitch>(i)), i % 2 == 0) << i;
    for (int i = 0; i < kSentenceKindCount; ++i) EXPECT_EQ(b.source(static_cast<SentenceKind>(i)), i * 16) << i;
}

TEST_F(SituationSettings, UnreadableValuesFallBackToOnAndAnyPort) {
    settings::ProfileSection section(profile, SituationState::kSection);
    struct Row {
        const char* key;
        const char* value;
    } rows[] = {{"PitchRoll", "x"}, {"SV", "0"}, {"NMEA", "7"}, {"RMC", "300"}, {"RMA", "x"}, {"GLL", "-1"},
                {"GGA", "3"},       {"VTG", "0"}, {"GGU", "256"}};
    for (const Row& r : rows) section.writeString(r.key, r.value);
    SituationState s(output);
    // Pressure has no key in the file. Turning it off first shows that loading sets an absent
    // switch to on and does not leave it as it was.
    s.setSwitch(SourceSwitch::Pressure, false);
    s.loadSettings(profile);
    EXPECT_TRUE(s.switchOn(SourceSwitch::PitchRoll));   // "x": on
    EXPECT_FALSE(s.switchOn(SourceSwitch::SoundSpeed));
    EXPECT_TRUE(s.switchOn(SourceSwitch::NMEA));        // any non-zero value
    EXPECT_TRUE(s.switchOn(SourceSwitch::Pressure));    // absent: on
    // 300 and -1 lie outside 0 to 256 and "x" is no number, so these three become 256, any port. A
    // stored 0 is a value of its own and stays 0.
    EXPECT_EQ(s.source(SentenceKind::RMC), 256);
    EXPECT_EQ(s.source(SentenceKind::RMA), 256);
    EXPECT_EQ(s.source(SentenceKind::GLL), 256);
    EXPECT_EQ(s.source(SentenceKind::GGA), 3);
    EXPECT_EQ(s.source(SentenceKind::VTG), 0);
    EXPECT_EQ(s.source(SentenceKind::GGU), 256);
}

}  // namespace
}  // namespace qv::engine

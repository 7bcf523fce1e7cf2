#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings/ProfileFiles.h"
#include "core/startup/ShutdownSequence.h"

namespace qv::startup {
namespace {

using ::testing::ElementsAre;

class RecordingSteps final : public ShutdownSteps {
public:
    settings::Profile profile;
    std::vector<std::string> log;
    std::string profileAtSubsystemStop;
    void saveConfiguration() override { log.push_back("save"); }
    void saveConfigurationAs() override { log.push_back("saveAs"); }
    void postPingOff() override { log.push_back("pingOff"); }
    void stopRecordingAndPlayback() override { log.push_back("stopRecording"); }
    void stopBuses() override { log.push_back("stopBuses"); }
    void stopSocketManager() override { log.push_back("stopSockets"); }
    void stopAllSubsystems() override {
        log.push_back("stopSubsystems");
        profileAtSubsystemStop = profile.applicationProfile();
    }
    void closeFrame() override { log.push_back("close"); }
    void saveSurveyStore() override { log.push_back("saveSurveys"); }
};

TEST(ShutdownSequence, EveryExitRunsTheCommonSequenceAfterItsOwnSave) {
    struct Case {
        ExitKind kind;
        std::vector<std::string> first;
    } cases[] = {
        {ExitKind::Close, {"save"}},
        {ExitKind::SaveSettings, {"saveAs"}},
        {ExitKind::DontSaveSettings, {}},
    };
    for (const auto& c : cases) {
        RecordingSteps steps;
        steps.profile.setApplicationProfile(".\\QuorvaneLastDashel.Okg");
        ShutdownSequence sequence(steps, steps.profile, [&](int64_t ms) { steps.log.push_back("wait" + std::to_string(ms)); });
        EXPECT_TRUE(sequence.run(c.kind));
        std::vector<std::string> expected = c.first;
        for (const char* s : {"pingOff", "stopRecording", "wait500", "stopBuses", "wait1000", "stopSockets",
                              "stopSubsystems", "wait1000", "close", "saveSurveys"})
            expected.push_back(s);
        EXPECT_EQ(steps.log, expected);
        // Whatever the subsystems write while stopping goes to the scratch file.
        EXPECT_EQ(steps.profileAtSubsystemStop, ".\\temp.ini");
    }
}

TEST(ShutdownSequence, RunsOnceWhateverAsksAgain) {
    RecordingSteps steps;
    ShutdownSequence sequence(steps, steps.profile, [](int64_t) {});
    EXPECT_TRUE(sequence.run(ExitKind::DontSaveSettings));
    size_t calls = steps.log.size();
    EXPECT_FALSE(sequence.run(ExitKind::Close));
    EXPECT_EQ(steps.log.size(), calls);
}

}  // namespace
}  // namespace qv::startup

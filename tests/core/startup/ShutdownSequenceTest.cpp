/*
 * Runs the shutdown sequence against a fake set of steps and compares the order of calls, the
 * pauses between them and the settings file in force. The fake writes each action into one log,
 * and the wait function handed to the sequence writes to that log or adds up the milliseconds, so
 * no test really sleeps. Two knobs on the fake, the tries a ping-off still needs and whether the
 * links were started, choose the path through the sequence.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/settings/ProfileFiles.h"
#include "core/startup/ShutdownSequence.h"

namespace qv::startup {
namespace {

using ::testing::ElementsAre;

class RecordingSteps final : public ShutdownSteps {
public:
    // The sequence is handed this same object, so a change it makes to the application profile is
    // visible to the fake while the steps run.
    settings::Profile profile;
    std::vector<std::string> log;
    // Taken at the moment the subsystems stop: the value after the run could not tell whether the
    // switch came before or after that step.
    std::string profileAtSubsystemStop;
    void saveConfiguration() override { log.push_back("save"); }
    void saveConfigurationAs() override { log.push_back("saveAs"); }
    void postPingOff() override { log.push_back("pingOff"); }
    void stopRecordingAndPlayback() override { log.push_back("stopRecording"); }
    void clearStartCount() override { log.push_back("startCount0"); }
    // The ping-off stays pending until retryPingOff has counted pendingTries down to 0. The
    // default of 0 stands for one taken at the first post, so neither a retry nor a loss is
    // logged.
    bool pingOffPending() const override { return pendingTries > 0; }
    void retryPingOff() override {
        log.push_back("retry");
        --pendingTries;
    }
    void reportPingOffLost() override { log.push_back("lost"); }
    int pendingTries = 0;
    bool linksStarted() const override { return started; }
    bool started = true;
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
        // Fresh steps for each exit kind, as the log only grows and a sequence runs just once.
        RecordingSteps steps;
        steps.profile.setApplicationProfile(".\\QuorvaneLastDashel.Okg");
        // The pauses go into the same log as the steps, so the comparison below fixes their place
        // as well as their length.
        ShutdownSequence sequence(steps, steps.profile, [&](int64_t ms) { steps.log.push_back("wait" + std::to_string(ms)); });
        EXPECT_TRUE(sequence.run(c.kind));
        std::vector<std::string> expected = c.first;
        // The save is the only difference between the exits: DontSaveSettings adds nothing in
        // front and starts directly with pingOff.
        for (const char* s : {"pingOff", "stopRecording", "startCount0", "wait500", "stopBuses", "wait1000", "stopSockets",
                              "stopSubsystems", "wait1000", "close", "saveSurveys"})
            expected.push_back(s);
        EXPECT_EQ(steps.log, expected);
        // Whatever the subsystems write while stopping goes to the scratch file.
        EXPECT_EQ(steps.profileAtSubsystemStop, ".\\temp.ini");
    }
}

// A ping-off the commandBus did not take is retried within the 500 ms after it: the sequence
// takes no longer, and what still did not go out is reported.
TEST(ShutdownSequence, APingOffNotTakenIsRetriedWithinTheWaitAfterIt) {
    struct Case {
        int pendingTries;
        bool lost;
    } cases[] = {{2, false}, {100, true}};
    for (const Case& c : cases) {
        RecordingSteps steps;
        steps.pendingTries = c.pendingTries;
        int64_t waited = 0;
        ShutdownSequence sequence(steps, steps.profile, [&](int64_t ms) { waited += ms; });
        sequence.run(ExitKind::DontSaveSettings);
        // The same 2500 ms for 2 and for 100 pending tries: time spent on retries is taken out of
        // the 500 ms, not added to it.
        EXPECT_EQ(waited, 500 + 1000 + 1000);
        const auto retries = std::count(steps.log.begin(), steps.log.end(), "retry");
        // With 2 pending, the second retry brings the count to 0 and the retrying ends. With 100,
        // the wait is used up after 10 retries, 90 are still open, and the loss is reported once.
        EXPECT_EQ(retries, c.lost ? 10 : 2);
        EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "lost"), c.lost ? 1 : 0);
        // The retries come before the buses stop.
        const auto stop = std::find(steps.log.begin(), steps.log.end(), "stopBuses");
        EXPECT_EQ(std::count(stop, steps.log.end(), "retry"), 0);
    }
}

// Start-up ended by a termination signal before it started the buses and the sonar links:
// nothing is in flight, so only the pause after the subsystems stop remains, and a ping-off no
// bus could take is reported at once.
TEST(ShutdownSequence, WithoutBusesAndLinksNothingIsWaitedForThatNeverFlowed) {
    struct Case {
        int pendingTries;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"pingOff", "stopRecording", "startCount0", "stopBuses", "stopSockets", "stopSubsystems", "wait1000", "close",
             "saveSurveys"}},
        {100, {"pingOff", "stopRecording", "startCount0", "lost", "stopBuses", "stopSockets", "stopSubsystems",
               "wait1000", "close", "saveSurveys"}},
    };
    for (const Case& c : cases) {
        RecordingSteps steps;
        // Takes out the wait500 and the wait1000 after stopBuses, and with them the retries. The
        // stop steps themselves are still called, so they have to cope with buses and links that
        // were not started.
        steps.started = false;
        steps.pendingTries = c.pendingTries;
        ShutdownSequence sequence(steps, steps.profile, [&](int64_t ms) { steps.log.push_back("wait" + std::to_string(ms)); });
        EXPECT_TRUE(sequence.run(ExitKind::DontSaveSettings));
        EXPECT_EQ(steps.log, c.expected);
    }
}

TEST(ShutdownSequence, RunsOnceWhateverAsksAgain) {
    RecordingSteps steps;
    ShutdownSequence sequence(steps, steps.profile, [](int64_t) {});
    EXPECT_TRUE(sequence.run(ExitKind::DontSaveSettings));
    size_t calls = steps.log.size();
    // The first exit kind wins: the later Close returns false and does not even make its own save,
    // so the log keeps its length.
    EXPECT_FALSE(sequence.run(ExitKind::Close));
    EXPECT_EQ(steps.log.size(), calls);
}

}  // namespace
}  // namespace qv::startup

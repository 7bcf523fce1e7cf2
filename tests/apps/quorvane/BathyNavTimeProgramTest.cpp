// The NavTime port on bathymetric types: where the engine parses the sentences, the types whose
// row says so still parse the NavTime port in the program, so a time source configured there
// steers the time synchronisation.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "apps/quorvane/ProgramNavigationNeighbours.h"
#include "common/messages/MessageTypes.h"
#include "common/serial/SerialDevicePath.h"
#include "core/bus/BusObservation.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/settings/GeneralSettings.h"
#include "platform/Clock.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/display/store/FakeStorage.h"
#include "tests/support/RefusingClockSetter.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// The sentences of the NavTime port (COM 3) as they pass the sonarInputBus.
class NavTimeSentences final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (m && m->header.type == NmeaTextMessage && m->header.channel == 3 && source == MessageSourceSensor)
            count.fetch_add(1);
    }
    std::atomic<int> count{0};
};

// The computer clock is never set from a test: the time synchronisation that the ZDA steers
// meets a setter that refuses, as it does in an unprivileged run.
using test::RefusingClockSetter;

TEST(BathyNavTimePort, FollowsTheSystemTypesNmeaMergeColumn) {
    const struct {
        int systemType;
        bool navTimePort;
    } cases[] = {{50, true}, {69, true}, {41, false}, {20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemType);
        COkarn2App app;
        app.applySystemTypeRow(systemTypeRow(SystemType{c.systemType}), "");
        GeneralSettings general{app};
        test::FakeStorage storage;
        ProgramClock clock;
        TimeSync sync{clock, [] { return 0; }};
        const ProgramNavigationNeighbours neighbours{app, general, storage, clock, sync};
        EXPECT_EQ(neighbours.bathyNavTimePort(), c.navTimePort);
    }
}

// A ZDA on the NavTime port (a pseudo-terminal) with the GPS as time source: on type 50 the
// merge parses it and the navigation becomes fresh; on type 41 the engine alone reads
// sentences and the program leaves it.
TEST(BathyNavTimePort, AZdaOnTheNavTimePortIsParsedOnTypesThatAskForIt) {
    const struct {
        int systemType;
        uint32_t sonarType;
        bool parsed;
    } cases[] = {{50, 36, true}, {41, 38, false}};
    const RefusingClockSetter clockSetter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemType);
        test::TempDir ports;
        test::PseudoTerminalPort com3{ports.path(), 3};
        standin::SonarStandinOptions sonar = test::BathyProgramRig::standinOptions();
        sonar.model.sonarType = c.sonarType;
        test::BathyProgramRig rig("localProcessor=0\n", nullptr, sonar, c.systemType,
                                  "[NavTime]\nPort=3\n[General]\nTimeSyncSource=1\n[SerialPorts]\nDevicePrefix=" +
                                      test::PseudoTerminalPort::prefixFor(ports.path()) + "\n");
        NavTimeSentences seen;
        BusObservation observation{rig.program().network().sonarInputBus(), seen};
        rig.startWithoutWindows();
        NavigationInput& input = rig.program().navigation()->input();
        EXPECT_NE(input.navigationFreshness(), 1);
        // Sent (a few times a second: a reader flooded faster than it reads drops its backlog)
        // until the merge has passed one on: every observer's preProcess, the merge's parse
        // among them, runs before any observer's process.
        int64_t sentMs = -1000;
        ASSERT_TRUE(test::waitUntil([&] {
            if (const int64_t now = platform::clock().monotonicMs(); now - sentMs >= 200) {
                com3.send("$GPZDA,123519.00,14,12,2026,00,00\r\n");
                sentMs = now;
            }
            return seen.count.load() > 0;
        }));
        EXPECT_EQ(input.navigationFreshness() == 1, c.parsed);
        rig.program().exit(startup::ExitKind::DontSaveSettings);
        setSerialDevicePrefix("");
    }
}

}  // namespace
}  // namespace qv

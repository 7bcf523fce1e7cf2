// The multi-ping rate control and the multi-pulse calibration against the sonar stand-in over
// real links, on the fake clock: the stand-in pings its sub-bottom subsystem with its scene's
// altitude and pulse code, and applies what the program sends.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonar/MultiPulseController.h"
#include "core/sonar/NetworkSonarCommands.h"
#include "core/sonar/SonarCalculations.h"
#include "core/sonarif/SonarIF.h"
#include "display/multiping/MultipingSBSonarProcessor.h"
#include "display/multiping/MultipingSettings.h"
#include "display/multiping/MultipingSonar.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using standin::SonarPort;

// What the display data processor does for these pings: the sonarInputBus stream goes on to
// the displayBus.
class ToDisplayBus final : public MessageObserver {
public:
    explicit ToDisplayBus(MessageProcessor& displayBus) : bus_(displayBus) {}
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m || m->header.type != SonarDataMessage) return;
        if (SonarMessagePtr copy = copyMessage(*m)) bus_.postMessage(std::move(copy), source);
    }

private:
    MessageProcessor& bus_;
};

uint8_t subsystemOf(const standin::ReceivedMessage& m) {
    return m.bytes.size() > 7 ? m.bytes[7] : 0;
}

// The sonar's commands of a type (and subsystem) as received, oldest first.
std::vector<standin::ReceivedMessage> commandsOf(const standin::SonarStandin& sonar, uint16_t type, int subsystem = -1) {
    std::vector<standin::ReceivedMessage> out;
    for (const auto& m : sonar.received(SonarPort::Command))
        if (m.type() == type && (subsystem < 0 || subsystemOf(m) == subsystem)) out.push_back(m);
    return out;
}

class SonarControlStandinTest : public test::TempDirTest {
protected:
    static constexpr int kType = 5;

    void connect(int systemType) {
        app.setProfileName(tmp.file("settings.ini"));
        app.systemType = SystemType{systemType};
        app.applySystemTypeRow(systemTypeRow(SystemType{systemType}), "");
        general.changeCount = 1;
        general.WaterSoundSpeed = 1500.0f;
        ASSERT_TRUE(sonar.start());
        facade.attach(manager.commandBus());
        manager.setSettings(test::standinLinkSettings(app.profile(), systemType, sonar));
        facade.loadSettings();
        ASSERT_TRUE(test::waitUntil([&] {
            facade.heartbeat();
            return manager.getLinkStatus().links[0].up() && manager.getLinkStatus().links[1].up() &&
                   sonar.connected(SonarPort::Command);
        }));
    }

    // Moves the fake clock on in steps, with a heartbeat each time, until cond holds.
    bool run(const std::function<bool()>& cond, int64_t fakeLimitMs = 120'000) {
        return test::advanceUntil(clock, [&] {
            facade.heartbeat();
            return cond();
        }, 50, fakeLimitMs, 60'000);
    }

    static standin::SonarStandinOptions standinOptions() {
        standin::SonarStandinOptions o;
        o.model.sonarType = 5;
        o.model.subsystems = {{0, true}};
        o.model.pulses = {{"Chirp 2-8 kHz", 0, 50, 100, 0.010f, 7, "Chirp 2-8 kHz, 10 ms"}};
        o.scene.altitude = 200.0;
        o.scene.altitudeInHeader = true;
        o.scene.speed = 0.0;
        o.scene.subBottomSamples = 256;
        return o;
    }

    test::FakeClock clock{10'000'000};
    test::ScopedClock useClock{clock};
    test::ProgramBasics basics;
    COkarn2App& app = basics.app;
    GeneralSettings& general = basics.general;
    standin::SonarStandin sonar{standinOptions()};
    NetworkManager manager{app, basics.clock, basics.timeSync};
    NetworkSonarCommands commands{manager};
    SonarIF facade{[this] {
        SonarIFDeps deps{commands, app, general, [this] { return commandLinkTransitions(manager); }};
        deps.pause = {};
        return deps;
    }()};
};

TEST_F(SonarControlStandinTest, MultipingSetsTheRateAndWindowOfFourPingsOncePerInterval) {
    connect(kType);
    ToDisplayBus forward(manager.displayBus());
    manager.sonarInputBus().addObserver(&forward);
    SonarIFMultiping access(facade);  // the heartbeats here send the changes
    MultipingSettings settings(app, manager.displayBus(), access, general);
    settings.set({.Algorithm = 1});
    settings.startProcessor();
    facade.changeSlot(0, [&](SubsystemConfig& slot0) {
        slot0.SonarOn = 1;
    });

    // The stand-in's model learns the rate: 1 / 0.07775 s, and the window from 200 m.
    const int32_t expectedRateMilli = static_cast<int32_t>(1000.0f * static_cast<float>(1.0 / 0.07775));
    ASSERT_TRUE(run([&] {
        const auto rate = sonar.model().lastSet(PingRateMessage, 0, 0);
        if (!rate || rate->size() < 4) return false;
        int32_t v;
        std::memcpy(&v, rate->data(), 4);
        return std::abs(v - expectedRateMilli) <= 1;
    }));
    EXPECT_EQ(sonar.model().intervalMs(0), 77u);
    const MultipingStatus status = settings.getProcessorStatus();
    EXPECT_EQ(status.pings, 4);
    EXPECT_FLOAT_EQ(status.depth, 200.0f);
    SubsystemConfig expected = facade.getSubsystemConfig(0);
    EXPECT_FLOAT_EQ(expected.ADCDelay, 200.0f);
    const SampleCountValues window = sampleCountValues(SystemType{kType}, 0, expected, facade.controller().reportedAdcRate(0), 1500.0f);
    ASSERT_TRUE(run([&] {
        const auto w = sonar.model().sampleWindow(0);
        return w && w->first == window.start;
    }));
    EXPECT_GT(window.start, 6000u);

    // One update per interval of 10 s.
    const int32_t before = settings.getProcessorStatus().updates;
    const int64_t start = clock.monotonicMs();
    ASSERT_TRUE(run([&] { return clock.monotonicMs() - start >= 25'000; }));
    const int32_t after = settings.getProcessorStatus().updates;
    EXPECT_GE(after - before, 2);
    EXPECT_LE(after - before, 3);

    settings.stop();
    manager.sonarInputBus().removeObserver(&forward);
}

TEST_F(SonarControlStandinTest, MultipulseCalibrationRecordAndCommands) {
    connect(kType);
    MultiPulseController controller(manager.commandBus(), facade.commandsAfterChanges(), app);
    const std::vector<uint8_t> pattern = sonar.model().calibrationRecord();
    ASSERT_EQ(pattern.size(), kMultiPulseCalibrationBodySize);

    // Before any offset or size nothing is sent.
    controller.sendCalibrationRecord();

    // 300 keeps the target (20) and requeries: the query, 50 ms later the mode 1.
    std::thread requery([&] { controller.selectSubsystem(300); });
    ASSERT_TRUE(run([&] { return !commandsOf(sonar, MultiPulseCalibrationFirstCommand).empty(); }, 5'000));
    requery.join();
    EXPECT_EQ(controller.targetSubsystem(), 20);
    const auto queries = commandsOf(sonar, MultiPulseCalibrationMessage);
    ASSERT_EQ(queries.size(), 1u) << "only the query: no record was sent";
    EXPECT_EQ(queries[0].commandType(), CommandGet);
    EXPECT_EQ(subsystemOf(queries[0]), 20);
    EXPECT_EQ(sonar.model().calibration().mode, 1);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto r = controller.record();
        return std::equal(r.begin(), r.end(), pattern.begin());
    }));

    // The record: the stand-in's bytes with the region in tenths and the flags exactly 4.
    controller.setSeafloorOffset(12.34f);
    controller.setRegionSize(0.5f);  // too small: the offset alone, sent again
    controller.setRegionSize(20.0f);
    ASSERT_TRUE(test::waitUntil([&] { return commandsOf(sonar, MultiPulseCalibrationMessage).size() == 4; }));
    const auto sets = commandsOf(sonar, MultiPulseCalibrationMessage);
    for (size_t i = 1; i < sets.size(); ++i) {
        const auto body = sets[i].body();
        ASSERT_EQ(body.size(), kMultiPulseCalibrationBodySize);
        EXPECT_EQ(sets[i].commandType(), CommandSet);
        uint16_t flags;
        int16_t offset, end;
        std::memcpy(&flags, body.data(), 2);
        std::memcpy(&offset, body.data() + 420, 2);
        std::memcpy(&end, body.data() + 422, 2);
        EXPECT_EQ(flags, 4);
        EXPECT_EQ(offset, 123);
        EXPECT_EQ(end, i < 3 ? static_cast<int16_t>(pattern[422] | pattern[423] << 8) : 323) << i;
        for (size_t b = 2; b < body.size(); ++b)
            if (b < 420 || b >= 424) { ASSERT_EQ(body[b], pattern[b]) << b; }
    }
    EXPECT_EQ(sonar.model().calibrationRecord(), std::vector<uint8_t>(sets.back().body().begin(), sets.back().body().end()));

    // The other commands reach the stand-in's state.
    controller.setCalibrationDone(0);
    controller.calibratePower(455);
    controller.useCalibration(1);
    controller.acceptCalibration();
    controller.sendPowerReset();
    ASSERT_TRUE(test::waitUntil([&] { return sonar.model().calibration().powerReset == 0; }));
    const standin::StandinCalibration c = sonar.model().calibration();
    EXPECT_EQ(c.done, 0);
    EXPECT_EQ(c.power, 455);
    EXPECT_EQ(c.use, 1);
    EXPECT_EQ(c.accepted, 1);

    // A short reply changes nothing (and is never read past its end).
    const auto before = controller.record();
    const int32_t replies = controller.replyCount();
    sonar.changeModel([](standin::SonarModel& m) { m.setCalibrationRecord(std::vector<uint8_t>(100, 0xAB)); });
    std::thread again([&] { controller.requery(); });
    ASSERT_TRUE(run([&] { return commandsOf(sonar, MultiPulseCalibrationFirstCommand).size() == 2; }, 5'000));
    again.join();
    ASSERT_TRUE(test::waitUntil([&] { return controller.replyCount() > replies; }));
    EXPECT_EQ(controller.record(), before);

    // Replies that did not come from the sonar are not taken.
    for (int32_t source : {MessageSourcePlayback, MessageSourceLocal}) {
        SonarMessagePtr m = makeMessage(MultiPulseCalibrationMessage, kMultiPulseCalibrationBodySize, CommandReply);
        std::memset(m->body().data(), 0x5A, kMultiPulseCalibrationBodySize);
        ASSERT_EQ(manager.commandBus().postMessage(std::move(m), source), kPostQueued);
    }
    ASSERT_TRUE(test::waitUntil([&] { return manager.commandBus().queueLength() == 0; }));
    EXPECT_EQ(controller.record(), before);
}

// The record's fields hold tenths of a metre in 16 bits: what does not fit goes as the largest
// they hold, a value that is no number changes and sends nothing, and a negative subsystem
// never becomes the target.
TEST_F(SonarControlStandinTest, CalibrationDistancesOutsideTheRecordsFields) {
    connect(kType);
    MultiPulseController controller(manager.commandBus(), facade.commandsAfterChanges(), app);
    std::thread requery([&] { controller.selectSubsystem(-5); });
    ASSERT_TRUE(run([&] { return !commandsOf(sonar, MultiPulseCalibrationFirstCommand).empty(); }, 5'000));
    requery.join();
    EXPECT_EQ(controller.targetSubsystem(), 20);
    EXPECT_EQ(subsystemOf(commandsOf(sonar, MultiPulseCalibrationMessage).at(0)), 20);

    const std::vector<uint8_t> pattern = sonar.model().calibrationRecord();
    const int16_t patternEnd = static_cast<int16_t>(pattern[422] | pattern[423] << 8);
    // The sonar's record must have reached the controller: a step that sets only the offset
    // sends the end the sonar gave.
    ASSERT_EQ(pattern.size(), kMultiPulseCalibrationBodySize);
    ASSERT_TRUE(run([&] {
        const auto record = controller.record();
        return std::equal(pattern.begin(), pattern.end(), record.begin());
    }, 5'000));
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float offset, size;  // NaN: not set in this step
        int16_t wantOffset, wantEnd;
    } steps[] = {
        {4000, kNaN, 32767, patternEnd},  // 40000 tenths
        {3000, 500, 30000, 32767},        // the end 35000 tenths
        {1, 1e30f, 10, 32767},            // size x 10 overflows the float
        {2.5f, 10, 25, 125},
    };
    size_t sent = commandsOf(sonar, MultiPulseCalibrationMessage).size();
    for (const auto& step : steps) {
        // Infinite and undefined values first: neither changes nor sends anything.
        for (float bad : {kInf, -kInf, kNaN}) {
            controller.setSeafloorOffset(bad);
            controller.setRegionSize(bad);
        }
        if (!std::isnan(step.offset)) controller.setSeafloorOffset(step.offset);
        if (!std::isnan(step.size)) controller.setRegionSize(step.size);
        const size_t want = sent + (std::isnan(step.offset) ? 0 : 1) + (std::isnan(step.size) ? 0 : 1);
        ASSERT_TRUE(test::waitUntil([&] { return commandsOf(sonar, MultiPulseCalibrationMessage).size() >= want; }));
        const auto sets = commandsOf(sonar, MultiPulseCalibrationMessage);
        ASSERT_EQ(sets.size(), want) << step.offset << " " << step.size;
        sent = want;
        const auto body = sets.back().body();
        ASSERT_EQ(body.size(), kMultiPulseCalibrationBodySize);
        EXPECT_EQ(subsystemOf(sets.back()), 20);
        int16_t offset, end;
        std::memcpy(&offset, body.data() + 420, 2);
        std::memcpy(&end, body.data() + 422, 2);
        EXPECT_EQ(offset, step.wantOffset) << step.offset << " " << step.size;
        EXPECT_EQ(end, step.wantEnd) << step.offset << " " << step.size;
    }
    EXPECT_FLOAT_EQ(controller.seafloorOffset(), 2.5f);
    EXPECT_FLOAT_EQ(controller.regionSize(), 10);
}

TEST_F(SonarControlStandinTest, TheCalibrationModeOfTheModelsThatCalibrateInModeThree) {
    connect(1);
    MultiPulseController controller(manager.commandBus(), facade.commandsAfterChanges(), app);
    std::thread requery([&] { controller.selectSubsystem(21); });
    ASSERT_TRUE(run([&] { return !commandsOf(sonar, MultiPulseCalibrationFirstCommand).empty(); }, 5'000));
    requery.join();
    EXPECT_EQ(controller.targetSubsystem(), 21);
    const auto mode = commandsOf(sonar, MultiPulseCalibrationFirstCommand);
    EXPECT_EQ(subsystemOf(mode[0]), 21);
    EXPECT_EQ(sonar.model().calibration().mode, 3);
}

}  // namespace
}  // namespace qv

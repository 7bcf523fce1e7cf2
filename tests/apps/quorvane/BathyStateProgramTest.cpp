// The bathymetry state in the running program, on a bathymetric type against the sonar
// stand-in: DirectPath at start-up, the sonar's array records through the sonar controller
// into the state and into the recorded files, and the band kept where pings and records
// carry no frequency.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <mutex>

#include "common/engineresults/BathymetryMessage.h"
#include "core/bus/BusObservation.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"

#include "tests/recording/processor/OkdWalker.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/support/NetworkManagerProbe.h"
#include "tests/support/StandinLinks.h"

namespace qv {
namespace {

using test::BathyProgramRig;

int directPathsReceived(const standin::SonarStandin& sonar, int32_t value) {
    int n = 0;
    for (const auto& m : sonar.received(standin::SonarPort::Command)) {
        if (m.type() != DirectPathMessage || m.bytes[7] != SubsystemSideScan0 || m.channel() != 0) continue;
        int32_t v = 0;
        std::memcpy(&v, m.body().data(), sizeof v);
        n += v == value ? 1 : 0;
    }
    return n;
}

TEST(BathyStateProgram, DirectPathAndTheSonarsArrayRecordsReachTheSonarTheStateAndTheFiles) {
    BathyProgramRig rig;
    rig.startWithoutWindows();
    Program& program = rig.program();
    ASSERT_TRUE(test::waitUntil([&] {
        program.sonar()->heartbeat();
        return rig.linked() && directPathsReceived(rig.sonar(), -666) > 0;
    }));
    EXPECT_EQ(program.bathymetry().lastDirectPath(), -666);

    // The transmit page switches the bathymetric slot on: the controller asks for the records.
    rig.pingBathymetry(true);
    ASSERT_TRUE(test::waitUntil([&] {
        return program.bathymetry().copyCalibrationMessage(0) && program.bathymetry().copyCalibrationMessage(1) &&
               program.bathymetry().copyArrayInformationMessage();
    }));
    EXPECT_EQ(program.bathymetry().getParameters().frequencyBand, 540) << "from the calibration's 455 kHz";

    // Writing the same block again sends nothing; the first DirectPath went once. A query posted
    // after the update (a query the program never sends itself) reaches the sonar after whatever
    // the update sent.
    program.bathymetry().setProcessingBlock(program.bathymetry().getProcessingBlock());
    program.sonar()->heartbeat();
    const size_t queries = test::markersReceived(rig.sonar());
    ASSERT_EQ(NetworkManagerProbe::postSonarCommand(program.network(), {}, ExtendedStatusMessage, 0, CommandGet, test::kMarkerSubsystem), 0);
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::markersReceived(rig.sonar()) > queries; }));
    EXPECT_EQ(directPathsReceived(rig.sonar(), -666), 1);

    // A recording begins with the array records.
    program.storage().modifyControl([](StorageControl& c) { c.setRecordCommand(true, true, 1); });
    ASSERT_TRUE(test::waitUntil([&] {
        for (const std::string& f : rig.recordedFiles()) {
            const auto walk = test::walkOkdFile(f);
            if (std::count_if(walk.records.begin(), walk.records.end(),
                              [](const test::WalkedRecord& r) { return r.type == SonarDataMessage; }) > 0)
                return true;
        }
        return false;
    }));
    program.storage().modifyControl([](StorageControl& c) { c.setRecordCommand(false, false, 0); });
    program.exit(startup::ExitKind::DontSaveSettings);
    bool checked = false;
    for (const std::string& f : rig.recordedFiles()) {
        const auto walk = test::walkOkdFile(f);
        if (walk.records.empty()) continue;
        std::vector<uint16_t> start;
        std::vector<uint8_t> calibrationSides;
        for (const auto& r : walk.records) {
            if (r.type == SonarDataMessage) break;
            start.push_back(r.type);
            if (r.type == ArrayCalibrationMessage) calibrationSides.push_back(r.channel);
        }
        SCOPED_TRACE(f);
        EXPECT_EQ(std::count(start.begin(), start.end(), ArrayInfoMessage), 1);
        EXPECT_EQ(calibrationSides, (std::vector<uint8_t>{0, 1}));
        checked = true;
    }
    EXPECT_TRUE(checked);
}

// Element messages of the interferometric subsystem that reached the sonarInputBus.
class ElementMessages final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (m && m->header.type == SonarDataMessage && m->header.subsystem == SubsystemElements0) ++count;
    }
    std::atomic<int> count{0};
};

// A sonar whose element pings leave the frequency fields empty and whose calibration records
// carry no frequency measures nothing: the band of the settings stays until pings carry theirs.
TEST(BathyStateProgram, PingsAndRecordsWithoutAFrequencyLeaveTheBandOfTheSettings) {
    standin::SonarStandinOptions sonar = BathyProgramRig::standinOptions();
    for (std::vector<uint8_t>& record : sonar.model.arrayCalibration) {
        const float nan = std::nanf("");
        std::memcpy(record.data() + offsetof(CalibrationBlock, frequency), &nan, sizeof nan);
    }
    sonar.scene.elements.frequencyFields = false;  // should the stand-in stream element pings itself
    BathyProgramRig rig("localProcessor=0\nFrequency=540\n", nullptr, sonar);
    rig.startWithoutWindows();
    Program& program = rig.program();
    ElementMessages elements;
    BusObservation onInput(program.network().sonarInputBus(), elements);
    // The controller's first pass is done once DirectPath went.
    ASSERT_TRUE(test::waitUntil([&] {
        program.sonar()->heartbeat();
        return rig.linked() && directPathsReceived(rig.sonar(), -666) > 0;
    }));
    rig.pingBathymetry(true);
    ASSERT_TRUE(test::waitUntil([&] {
        return program.bathymetry().copyCalibrationMessage(0) && program.bathymetry().copyCalibrationMessage(1);
    }));
    BathyParameters p = program.bathymetry().getParameters();
    EXPECT_EQ(p.frequencyBand, 540) << "the settings' band";
    EXPECT_FALSE(std::isnan(p.arrayFrequency));

    // Pings synthesised at 230 kHz, their fields empty or filled in.
    int64_t now = 0;
    auto sendPings = [&](bool fields, int n) {
        standin::SceneSettings scene;
        scene.altitude = 20;
        scene.elements.samples = 400;
        scene.elements.frequencyFields = fields;
        const standin::SeafloorScene seafloor(scene);
        standin::ScenePinger pinger(
            seafloor, [&](SonarMessagePtr m) { rig.sonar().send(standin::SonarPort::Data, m->wireBytes()); });
        pinger.setPinging(SubsystemElements0, true, 100);
        for (int i = 0; i < n; ++i) pinger.step(now += 100);
    };
    const int perPing = 2 * standin::ElementArraySide{}.elements;
    sendPings(false, 3);
    // A message seen here was dispatched after every earlier one had reached every observer.
    ASSERT_TRUE(test::waitUntil([&] { return elements.count.load() >= 3 * perPing; }));
    EXPECT_EQ(program.bathymetry().getParameters().frequencyBand, 540) << "empty fields measure nothing";

    sendPings(true, 2);
    ASSERT_TRUE(test::waitUntil([&] { return program.bathymetry().getParameters().frequencyBand == 230; }))
        << "the pings' own frequency chooses the band";
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// What display processing posts of the engine's bathymetry: the binned pairs.
class BinnedPairs final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m || m->header.type != BathymetryMessage || m->bodySize() < kBinnedBodySize) return;
        uint16_t kind = 0, count = 0;
        std::memcpy(&kind, m->body().data() + 68, 2);
        std::memcpy(&count, m->body().data() + 12, 2);
        std::lock_guard lock(mutex);
        seen.push_back({kind, count, source, m->header.channel});
    }
    struct Seen {
        uint16_t kind, count;
        int32_t source;
        uint8_t channel;
    };
    std::vector<Seen> all() {
        std::lock_guard lock(mutex);
        return seen;
    }
    std::mutex mutex;
    std::vector<Seen> seen;
};

TEST(BathyStateProgram, AnEngineResultPairComesBackBinned) {
    test::BathyProgramRig rig;
    rig.startWithoutWindows();
    Program& program = rig.program();
    EXPECT_EQ(program.binning().binningMethod.load(), 1) << "distance binning";
    BinnedPairs binned;
    BusObservation onDisplay(program.network().displayBus(), binned);
    ASSERT_TRUE(test::postEngineResultPair(program, 5));
    ASSERT_TRUE(test::waitUntil([&] { return binned.all().size() == 2; }));
    for (const auto& s : binned.all()) {
        EXPECT_EQ(s.kind, 0x0105);
        EXPECT_EQ(s.count, 400);
        EXPECT_EQ(s.source, MessageSourceDisplay);
    }
}

}  // namespace
}  // namespace qv

// The bathymetry state in the running program, on a bathymetric type against the sonar
// stand-in: DirectPath at start-up, the sonar's array records through the sonar controller
// into the state and into the recorded files.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "common/engineresults/BathymetryMessage.h"
#include "core/bus/BusObservation.h"

#include "tests/recording/processor/OkdWalker.h"
#include "tests/apps/quorvane/BathyProgram.h"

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
        program.sonar()->update();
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

    // Writing the same block again sends nothing; the first DirectPath went once.
    program.bathymetry().setProcessingBlock(program.bathymetry().getProcessingBlock());
    program.sonar()->update();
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

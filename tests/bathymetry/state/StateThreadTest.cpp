// The state from several threads at once, as the program uses it: the sonar facade's heartbeat
// reads the record for its 7002 on a link change while link threads, bus workers and a dialog
// change it and push DirectPath through the same facade; and a facade that changes the state
// from inside the push; and array files read without the lock, their records appearing whole.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarIF.h"
#include "tests/bathymetry/state/ArrayFiles.h"
#include "tests/bathymetry/state/StateFixture.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/support/Wait.h"

namespace qv::test {
namespace {

class VehicleState final : public VehicleStateSource {
public:
    explicit VehicleState(const BathyProcessingState& state) : state_(state) {}
    std::array<float, 2> trackState() const override { return {0, 0}; }
    std::array<uint8_t, kBathyProcessingStateBodySize> bathyParameters() const override {
        return state_.getParameters().bytes();
    }

private:
    const BathyProcessingState& state_;
};

TEST(BathyStateThreads, ReadersWritersAndTheFacadeRunTogether) {
    StateRig f(72);  // a remote topside: the facade's heartbeat reads the record on every link change
    RecordingSink sink;
    GeneralSettings general{*f.app};
    std::atomic<int32_t> transitions{0};
    VehicleState vehicle(*f.state);
    SonarIFDeps deps{sink, *f.app, general, [&] { return transitions.load(); }};
    deps.pause = {};
    deps.vehicle = &vehicle;
    SonarIF sonar(deps);
    sonar.loadSettings();
    f.state->attachSonar(&sonar);
    f.state->loadSettings();

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {  // the display tick
        while (!stop) {
            transitions.fetch_add(1);
            sonar.heartbeat();
            sink.take();
        }
    });
    threads.emplace_back([&] {  // a dialog moving the minimum range
        for (int i = 0; i < 200; ++i)
            f.state->changeParameters([i](BathyParameters& p) { p.block.MinProcessingRange = (i % 2) ? 1.0f : 2.0f; });
    });
    threads.emplace_back([&] {  // the sonar controller and the engine link
        for (int i = 0; i < 200; ++i) {
            SonarMessagePtr m = makeMessage(ArrayCalibrationMessage, static_cast<uint32_t>(calibrationBodySize(1, 2)), 2);
            m->header.subsystem = static_cast<uint8_t>(f.state->arraySubsystem());
            m->header.channel = static_cast<uint8_t>(i % 2);
            CalibrationBlock block{};
            block.frequency = static_cast<float>(100 + i);
            block.tables = 1;
            block.entries = 2;
            std::memcpy(m->body().data(), &block, sizeof block);
            f.state->takeArrayCalibration(*m);
            f.state->copyCalibrationMessage(i % 2);
            f.state->touch();
        }
    });
    threads.emplace_back([&] {  // the observers
        for (int i = 0; i < 200; ++i) {
            f.state->changeParameters([i](BathyParameters& p) { p.tvgSource = i % 4; });
            f.state->applyTvgSource(true, DisplayTvg{i, 40});
            f.state->applySwathToDisplays();
            (void)f.state->limits();
        }
    });
    for (size_t t = 1; t < threads.size(); ++t) threads[t].join();
    stop = true;
    threads[0].join();
    f.state->updateDirectPath();
    EXPECT_EQ(sonar.getSubsystemConfig(1).DirectPath, f.state->lastDirectPath()) << "the last value pushed is the last set";
    f.state->attachSonar(nullptr);
}

// Nothing of the state is held while DirectPath goes to the facade: a facade whose heartbeat
// changes the state (here its first read of the vehicle's track moves the minimum range) finds
// it free, and the push in progress takes the newer value on. Before, the push held its own
// lock across the facade's heartbeat, and the change made from there waited on it for ever.
TEST(BathyStateThreads, AFacadeChangingTheStateFromInsideThePushGetsTheNewestDirectPath) {
    class ChangingVehicle final : public VehicleStateSource {
    public:
        explicit ChangingVehicle(BathyProcessingState& state) : state_(state) {}
        std::array<float, 2> trackState() const override {
            if (armed && changes == 0) {
                ++changes;
                state_.changeParameters([](BathyParameters& p) { p.block.MinProcessingRange = 7.0f; });
            }
            return {0, 0};
        }
        std::array<uint8_t, kBathyProcessingStateBodySize> bathyParameters() const override {
            return state_.getParameters().bytes();
        }
        bool armed = false;
        mutable int changes = 0;

    private:
        BathyProcessingState& state_;
    };

    StateRig f(72);
    RecordingSink sink;
    GeneralSettings general{*f.app};
    ChangingVehicle vehicle(*f.state);
    SonarIFDeps deps{sink, *f.app, general, [] { return 0; }};
    deps.pause = {};
    deps.vehicle = &vehicle;
    SonarIF sonar(deps);
    sonar.loadSettings();
    f.state->attachSonar(&sonar);
    f.state->loadSettings();

    vehicle.armed = true;
    f.state->changeParameters([](BathyParameters& p) { p.block.MinProcessingRange = 3.0f; });
    sonar.heartbeat();  // the pass that sends what the push asked for
    EXPECT_EQ(vehicle.changes, 1);
    EXPECT_EQ(f.state->getProcessingBlock().MinProcessingRange, 7.0f);
    EXPECT_EQ(sonar.getSubsystemConfig(1).DirectPath, f.state->lastDirectPath());
    EXPECT_EQ(f.state->lastDirectPath(), static_cast<int32_t>(std::trunc(7.0 * -1333.3334)));
    f.state->attachSonar(nullptr);
}

// Two writers changing different fields of the record at once, as a dialog (the echo strength
// threshold) and a topside peer's thread (the swath width) do: each adds one to its own field
// many times. A writer that copied the record, changed its copy and stored it whole put the
// other writer's field back to the value it had copied, so one count came out short; in one step
// under the record's lock both counts end at what their writer last wrote, and every change is
// counted once for the engine link.
TEST(BathyStateThreads, TwoWritersChangingDifferentFieldsAtOnceKeepEachOthersChanges) {
    StateRig f;
    f.state->loadSettings();
    constexpr int kChanges = 20000;
    const BathyParameters before = f.state->getParameters();
    const int32_t countBefore = f.state->getChangeCount();
    std::atomic<int> ready{0};
    auto startTogether = [&] {
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
    };
    std::thread dialog([&] {
        startTogether();
        for (int i = 0; i < kChanges; ++i)
            f.state->changeParameters([](BathyParameters& p) { ++p.block.AmplitudeThreshold; });
    });
    std::thread topside([&] {
        startTogether();
        for (int i = 0; i < kChanges; ++i)
            f.state->changeParameters([](BathyParameters& p) { p.MaxSwath += 1.0f; });
    });
    dialog.join();
    topside.join();
    const BathyParameters after = f.state->getParameters();
    EXPECT_EQ(after.block.AmplitudeThreshold, before.block.AmplitudeThreshold + kChanges)
        << "the topside writer put the dialog's field back";
    EXPECT_EQ(after.MaxSwath, before.MaxSwath + kChanges) << "the dialog put the topside writer's field back";
    EXPECT_EQ(f.state->getChangeCount(), countBefore + 2 * kChanges) << "each change is counted once";
}

// A change that says it changed nothing leaves the record as it was, even where it wrote into
// the record it was given, and neither counts nor sends anything.
TEST(BathyStateThreads, AChangeThatChangedNothingIsNotStoredNorCounted) {
    StateRig f;
    f.state->loadSettings();
    const BathyParameters before = f.state->getParameters();
    const int32_t count = f.state->getChangeCount();
    EXPECT_FALSE(f.state->changeParameters([](BathyParameters& p) {
        p.MaxSwath += 5.0f;
        return false;
    }));
    EXPECT_EQ(f.state->getParameters(), before);
    EXPECT_EQ(f.state->getChangeCount(), count);
    EXPECT_TRUE(f.state->changeParameters([](BathyParameters& p) { p.OutputFilters ^= 0x01; }));
    EXPECT_EQ(f.state->getParameters().OutputFilters, before.OutputFilters ^ 0x01);
    EXPECT_EQ(f.state->getChangeCount(), count + 1);
}


// A named pipe standing in for a file: whoever reads it waits in the open until the test
// opens it for writing, and then reads what the test writes up to its close.
class PipeFile {
public:
    explicit PipeFile(const std::string& path) : path_(path) {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    }
    ~PipeFile() {
        if (fd_ >= 0) close(fd_);
    }
    // Whether a reader has it open (or waits in the open): then this end is opened.
    bool readerArrived() {
        if (fd_ < 0) fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        return fd_ >= 0;
    }
    // The text and the end of the file for the reader that arrived.
    void give(const std::string& text) {
        ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd_);
        fd_ = -1;
    }

private:
    std::string path_;
    int fd_ = -1;
};

std::vector<uint8_t> bytesOf(const SonarMessagePtr& m) {
    if (!m) return {};
    const auto wire = m->wireBytes();
    return {wire.begin(), wire.end()};
}

// Array files that are pipes (or anything but regular files) are never waited on: switching
// to a folder holding them ends at once, refused as if the files were missing, and readers see
// the records of the last load whole.
TEST(BathyStateThreads, ArrayFilesThatArePipesAreNeverWaitedOnAndTheLastLoadStaysWhole) {
    StateRig f;
    f.state->loadSettings();
    const std::string folder = (f.tmp.path() / "piped").string();
    ArraySideText earlier;
    earlier.serial = "SNA";
    f.tmp.write("earlier/SonarArrayInfo.ini", arrayInfoText(20, earlier, earlier));
    f.tmp.write("earlier/ArrayCalibration_PN77_SNA_455.cal",
                calibrationText("PN77", "SNA", 1, {{1, {{-60, -0.5}, {0, 0.1}, {60, 0.25}}}}));
    f.state->setArrayInfoFolder((f.tmp.path() / "earlier").string());
    ASSERT_EQ(f.state->setArrayInfoEnabled(1), 1) << f.state->lastArrayError();
    const std::vector<uint8_t> oldInfo = bytesOf(f.state->copyArrayInformationMessage());
    const std::vector<uint8_t> oldPort = bytesOf(f.state->copyCalibrationMessage(0));
    ASSERT_FALSE(oldInfo.empty());
    ASSERT_FALSE(oldPort.empty());

    // The new folder: the information and the port side's calibration are pipes no one writes.
    f.tmp.write("piped/ArrayCalibration_PN77_SNC_455.cal",
                calibrationText("PN77", "SNC", 1, {{1, {{-60, -0.4}, {0, 0.2}, {60, 0.3}}}}));
    PipeFile info(folder + "/SonarArrayInfo.ini");
    PipeFile portTable(folder + "/ArrayCalibration_PN77_SNB_455.cal");
    f.state->setArrayInfoFolder(folder);
    std::atomic<int> switched{-1};
    std::atomic<bool> done{false};
    std::thread loader([&] {
        switched = f.state->setArrayInfoEnabled(1);
        done = true;
    });
    const bool ended = waitUntil([&] { return done.load(); });
    EXPECT_TRUE(ended) << "the switch waited on a pipe";
    // Lets a reader waiting in a pipe go, so the test can end.
    if (!ended && info.readerArrived()) info.give("");
    if (!ended && portTable.readerArrived()) portTable.give("");
    loader.join();
    EXPECT_NE(f.state->lastArrayResult(), NONE);
    EXPECT_EQ(bytesOf(f.state->copyArrayInformationMessage()), oldInfo);
    EXPECT_EQ(bytesOf(f.state->copyCalibrationMessage(0)), oldPort);
}

}  // namespace
}  // namespace qv::test

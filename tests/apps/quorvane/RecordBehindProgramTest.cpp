// A disk slower than the recording, in the running program against the sonar stand-in: the
// sonar link and the displays go on at the sonar's pace whatever the disk does; the pings the
// recording cannot take are left out, counted by subsystem, and said at once on the Record pane
// and the status line, and in the closing report.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/quorvane/ClosingReport.h"
#include "apps/quorvane/Program.h"
#include "common/messages/SubsystemNumbers.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"

namespace qv {
namespace {

// The recorder's disk as the test holds it: while held, every write to a record file waits.
class DiskHold {
public:
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    // From now on each write takes the disk this long (a disk that crawls, but goes on).
    void crawl(std::chrono::milliseconds perWrite) {
        std::lock_guard lock(mutex_);
        perWrite_ = perWrite;
    }
    // The write gate (the recorder's thread).
    void pass() {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
        const auto perWrite = perWrite_;
        lock.unlock();
        if (perWrite.count() > 0) std::this_thread::sleep_for(perWrite);
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::chrono::milliseconds perWrite_{0};
};

class RecordBehindProgramTest : public test::InFolderTest {
protected:
    static std::string pane(CMainFrame& frame) { return frame.statusBar()->paneText(3).toStdString(); }
    // Both status lines: where the record items stand depends on the layout.
    static std::string lines(CMainFrame& frame) {
        return MainFrameProbe::statusBar2(frame)->paneText(0).toStdString() + " | " +
               frame.statusBar()->paneText(0).toStdString();
    }
    static bool says(CMainFrame& frame, const std::string& text) { return lines(frame).find(text) != std::string::npos; }
};

TEST_F(RecordBehindProgramTest, AHeldDiskLeavesPingsOutAndSaysSoWhileTheSonarAndTheDisplaysGoOn) {
    // Type 75's sonar pinging its low side-scan on its own, at a steady pace, dropping (and
    // counting) what its data link does not take as a sonar does.
    standin::SonarStandinOptions options;
    options.model.sonarType = 42;
    options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
    options.ownPings = {{SubsystemSideScan0, 10}};
    options.keepOwnPings = true;
    options.largestBacklog = 1 << 20;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    const std::filesystem::path records = tmp.path() / "rec";
    std::filesystem::create_directories(records);
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg", test::sonarLinkSections(sonar) + "[Message]\nEnableTimeSync=0\n[Storage]\nRecordDir=" +
                                            records.string() + "\nRecordAtStart=1\n" + test::topsidePortsAnyFree());

    DiskHold disk;
    // A small queue, so that a held disk leaves pings out within a few seconds.
    Program program(ProgramOptions{.recorderQueueBytes = 256 * 1024,
                                   .recordWriteGate = [&disk](size_t) { disk.pass(); }});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_TRUE(waitProcessing([&] { return program.recordedPings().recorded >= 20 && pane(frame) == "Record: ON "; },
                               60'000))
        << program.recordedPings().recorded << " / " << pane(frame);
    EXPECT_EQ(program.recordedPings().diskBehind, 0u) << "a disk that keeps up loses nothing";

    // The disk stops taking anything: once the recorder's queue is full the pings are left out,
    // and the pane and the status line say so at once, with the count.
    disk.hold();
    const int64_t linesAtHold = program.waterfallLines();
    ASSERT_TRUE(waitProcessing(
        [&] {
            return program.recordedPings().diskBehind >= 30 && pane(frame) == "Record: BEHIND" &&
                   says(frame, "Record: BEHIND, ");
        },
        60'000))
        << program.recordedPings().diskBehind << " / " << pane(frame) << " / " << lines(frame);
    StorageStatus status = program.storage().getStorageStatus();
    EXPECT_TRUE(status.recordBehind);
    EXPECT_GE(status.pingsNotRecordedBehind, 30u);
    EXPECT_EQ(status.recordState, StorageStatus::kRecording) << "the recording goes on";
    // The displays go on meanwhile.
    ASSERT_TRUE(waitProcessing([&] { return program.waterfallLines() >= linesAtHold + 100; }, 60'000))
        << program.waterfallLines() - linesAtHold << " lines drawn while the disk was held";

    // The disk takes its backlog: the queue runs empty and the pane says the recording is on
    // again; the status line keeps the count of this recording.
    disk.release();
    ASSERT_TRUE(waitProcessing([&] { return !program.storage().getStorageStatus().recordBehind && pane(frame) == "Record: ON "; },
                               60'000))
        << pane(frame);
    status = program.storage().getStorageStatus();
    EXPECT_TRUE(says(frame, "Record: " + std::to_string(status.pingsNotRecordedBehind) +
                                " pings not recorded, the disk was behind"))
        << lines(frame);

    // The sonar stops; every side it sent arrives and is drawn, a waterfall line each. Live
    // data never wait for the displays: on a machine too busy for this test's event loop (a
    // parallel test run under the sanitizers) the display queue refuses what the window has
    // not taken yet, and those are counted there, not lost to the disk.
    sonar.stop();
    const auto sent = sonar.pingCounts();
    ASSERT_TRUE(sent.contains(SubsystemSideScan0));
    const auto sides = static_cast<int64_t>(sent.at(SubsystemSideScan0).messages);
    auto drawnOrRefused = [&] {
        return program.waterfallLineCounts().shown() + program.displayQueues().refusedDisplayMessages();
    };
    ASSERT_TRUE(waitProcessing(
        [&] { return static_cast<int64_t>(program.pingCounter().messages()) == sides && drawnOrRefused() == sides; },
        60'000))
        << program.pingCounter().messages() << " sides received and " << program.waterfallLineCounts().shown()
        << " lines shown (" << program.displayQueues().refusedDisplayMessages() << " refused by a busy display) of "
        << sides << " sides sent";
    EXPECT_EQ(program.pingCounter().pings(SubsystemSideScan0), sent.at(SubsystemSideScan0).pings);
    EXPECT_GE(program.pingCounter().pings(SubsystemSideScan0), program.recordedPings().recorded + 30);
    EXPECT_EQ(sent.at(SubsystemSideScan0).dropped, 0u) << "the program took every ping the sonar made";
    EXPECT_EQ(sent.at(SubsystemSideScan0).unread, 0u);

    program.exit(startup::ExitKind::DontSaveSettings);
    const StorageDataProcessor::PingCounts counts = program.recordedPings();
    ASSERT_EQ(counts.diskBehindBySubsystem.size(), 1u);
    EXPECT_EQ(counts.diskBehindBySubsystem[0].first, SubsystemSideScan0);
    EXPECT_EQ(counts.diskBehindBySubsystem[0].second, counts.diskBehind);
    EXPECT_EQ(counts.recordError, 0u);
    // The files hold the pings counted recorded, whole.
    size_t inFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(records)) {
        if (entry.path().extension() != ".okd") continue;
        const test::Walk walk = test::walkOkd(test::readBytes(entry.path().string()));
        EXPECT_TRUE(walk.whole) << entry.path();
        for (const test::WalkedRecord& r : walk.records) inFiles += r.type == SonarDataMessage && r.channel == 0;
    }
    EXPECT_EQ(inFiles, counts.recorded);

    const std::vector<std::string> report =
        closingReport(program.pingCounter(), counts, program.waterfallLineCounts(), program.recordingAtExit(),
                      program.lastRecordFiles(), program.recordingEnds());
    ASSERT_GE(report.size(), 3u);
    EXPECT_NE(report[0].find(", 0 pings it did not deliver (gaps in its ping numbers),"), std::string::npos) << report[0];
    const std::string behind = std::to_string(counts.diskBehind) + " not recorded because the disk was behind (subsystem 20: " +
                               std::to_string(counts.diskBehind) + ")";
    EXPECT_NE(report[2].find(behind), std::string::npos) << report[2];
    EXPECT_NE(report[2].find(", 0 lost between the sonar input and the recorder"), std::string::npos) << report[2];
}

// A held disk is said at once, before anything is left out: the pane, the status line and the
// record status a peer reads say "behind" with the lag while the queue still has room. And an
// exit while the disk crawls writes everything the queue holds: the disk makes progress, so
// the exit waits for it.
TEST_F(RecordBehindProgramTest, AHeldDiskIsSaidBeforeAnythingIsLeftOutAndTheExitWritesWhatACrawlingDiskTakes) {
    standin::SonarStandinOptions options;
    options.model.sonarType = 42;
    options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
    options.ownPings = {{SubsystemSideScan0, 10}};
    options.keepOwnPings = true;
    options.largestBacklog = 1 << 20;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    const std::filesystem::path records = tmp.path() / "rec";
    std::filesystem::create_directories(records);
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg", test::sonarLinkSections(sonar) + "[Message]\nEnableTimeSync=0\n[Storage]\nRecordDir=" +
                                            records.string() + "\nRecordAtStart=1\n" + test::topsidePortsAnyFree());

    DiskHold disk;
    Program program(ProgramOptions{.recordWriteGate = [&disk](size_t) { disk.pass(); }});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_TRUE(waitProcessing([&] { return program.recordedPings().recorded >= 20 && pane(frame) == "Record: ON "; },
                               60'000))
        << program.recordedPings().recorded << " / " << pane(frame);

    // The disk stops: within a second of it the recording is said to be behind, with the lag,
    // while the queue (hundreds of megabytes) still takes every ping.
    disk.hold();
    ASSERT_TRUE(waitProcessing([&] { return pane(frame) == "Record: BEHIND" && says(frame, "Record: BEHIND, "); }, 60'000))
        << pane(frame) << " / " << lines(frame);
    const StorageStatus status = program.storage().getStorageStatus();
    EXPECT_TRUE(status.recordBehind);
    EXPECT_GE(status.recordLagMs, 1'000);
    EXPECT_GT(status.recordLagBytes, 0u);
    EXPECT_EQ(status.pingsNotRecordedBehind, 0u);
    EXPECT_EQ(program.recordedPings().diskBehind, 0u) << "nothing is left out yet";
    EXPECT_TRUE(says(frame, " behind, 0 pings not recorded")) << lines(frame);

    // Some megabytes wait; then the disk crawls (each write well within the exit's bound, all
    // of them well beyond it) and the program exits: what the queue holds is written.
    ASSERT_TRUE(waitProcessing([&] { return program.storage().getStorageStatus().recordLagBytes >= (2u << 20); }, 120'000))
        << program.storage().getStorageStatus().recordLagBytes;
    disk.crawl(std::chrono::milliseconds(StorageDataProcessor::kStopDrainMs / 5));
    disk.release();
    sonar.stop();
    program.exit(startup::ExitKind::DontSaveSettings);
    const StorageDataProcessor::PingCounts counts = program.recordedPings();
    EXPECT_EQ(counts.diskBehind, 0u);
    EXPECT_EQ(counts.notWrittenAtExit, 0u);
    size_t inFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(records)) {
        if (entry.path().extension() != ".okd") continue;
        const test::Walk walk = test::walkOkd(test::readBytes(entry.path().string()));
        EXPECT_TRUE(walk.whole) << entry.path();
        for (const test::WalkedRecord& r : walk.records) inFiles += r.type == SonarDataMessage && r.channel == 0;
    }
    EXPECT_EQ(inFiles, counts.recorded);
    // Every ping received is accounted for: pings still on their way when the exit stopped the
    // recording count as after it.
    EXPECT_EQ(counts.recorded + counts.beforeRecording + counts.afterRecording,
              program.pingCounter().pings(SubsystemSideScan0));
}

}  // namespace
}  // namespace qv

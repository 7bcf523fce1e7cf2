// A disk slower than the recording, in the running program against the sonar stand-in: the
// sonar link and the displays go on at the sonar's pace whatever the disk does; the pings the
// recording cannot take are left out, counted by subsystem, and said at once on the Record pane
// and the status line, and in the closing report.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
#include "mainframe/CommandIds.h"
#include "navigation/settings/NavSettings.h"
#include "pages/proppagePlayback.h"
#include "recording/startrecords/StartRecords.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePeer.h"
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
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    // The Disk page's recorder text (what it says was written, or what is still being
    // written), refreshed as the control bar refreshes it.
    static std::string diskPageText(Program& program) {
        auto* page = dynamic_cast<proppagePlayback*>(program.diskPage().page());
        if (page == nullptr) return "(no Disk page)";
        page->refreshWhileHidden();
        return page->find(proppagePlayback::RecorderText)->text;
    }
    // The megabytes the status says were written ("%u MB Written"); -1 when it says none.
    static long writtenMegabytes(const StorageStatus& status) {
        return has(status.statusText, " MB Written") ? std::strtol(status.statusText.c_str(), nullptr, 10) : -1;
    }
    // What the record folder's files of a kind hold on the disk now, and how many there are.
    static uint64_t bytesOnDisk(const std::filesystem::path& folder, const std::string& ending, size_t* files = nullptr) {
        uint64_t bytes = 0;
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.size() < ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0) continue;
            std::error_code ec;
            bytes += std::filesystem::file_size(entry.path(), ec);
            ++count;
        }
        if (files != nullptr) *files = count;
        return bytes;
    }
    // The sonar pings (channel 0) the folder's own-format files hold, every file whole.
    static size_t pingsInOwnFiles(const std::filesystem::path& folder) {
        size_t pings = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".okd") continue;
            const test::Walk walk = test::walkOkd(test::readBytes(entry.path().string()));
            EXPECT_TRUE(walk.whole) << entry.path();
            for (const test::WalkedRecord& r : walk.records) pings += r.type == SonarDataMessage && r.channel == 0;
        }
        return pings;
    }
    // The sonar pings (channel 0) the folder's own-format files hold, in the sets' order, before
    // the first navigation offsets record with this layback; -1 when there is none.
    static int64_t pingsBeforeOffsets(const std::filesystem::path& folder, float aft) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".okd") names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        int64_t pings = 0;
        for (const std::string& name : names) {
            const std::vector<uint8_t> file = test::readBytes(name);
            for (const test::WalkedRecord& r : test::walkOkd(file).records) {
                if (r.type == SonarDataMessage && r.channel == 0) ++pings;
                if (r.type != kNavOffsetsMessageType) continue;
                float layback = 0;
                std::memcpy(&layback, file.data() + r.offset + 16 + 4 * kOffsetAft, sizeof layback);
                if (layback == aft) return pings;
            }
        }
        return -1;
    }
    // The record state a topside peer reads (1 recording, 0 stopped, 2 error).
    static int32_t peerRecordState(test::TopsidePeer& peer) {
        const auto status = peer.ask(RecordStatusMessage, CommandGet);
        int32_t state = -1;
        if (status && status->body().size() >= 4u) std::memcpy(&state, status->body().data(), 4);
        return state;
    }
    // Type 75's sonar pinging its low side-scan on its own at a steady pace, recorded at start
    // into folder (with the extra settings of the Storage section).
    standin::SonarStandinOptions sideScanSonar() {
        standin::SonarStandinOptions options;
        options.model.sonarType = 42;
        options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
        options.ownPings = {{SubsystemSideScan0, 10}};
        options.keepOwnPings = true;
        options.largestBacklog = 1 << 20;
        return options;
    }
    // Starts the program and waits until it records: 20 pings in and "Record: ON" shown.
    void startRecording(Program& program) {
        program.setShutdownWait([](int64_t) {});
        ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
        CMainFrame& frame = *program.mainFrame();
        ASSERT_TRUE(waitProcessing(
            [&] { return program.recordedPings().recorded >= 20 && pane(frame) == "Record: ON "; }, 60'000))
            << program.recordedPings().recorded << " / " << pane(frame);
    }
    void writeSettings(const standin::SonarStandin& sonar, const std::filesystem::path& folder, const std::string& storage = {}) {
        std::filesystem::create_directories(folder);
        tmp.write("systemType.ncf", "75");
        tmp.write("QuorvaneLastGantor.Okg", test::sonarLinkSections(sonar) + "[Message]\nEnableTimeSync=0\n[Storage]\nRecordDir=" +
                                                folder.string() + "\nRecordAtStart=1\n" + storage + test::topsidePortsAnyFree());
    }
};

TEST_F(RecordBehindProgramTest, AHeldDiskLeavesPingsOutAndSaysSoWhileTheSonarAndTheDisplaysGoOn) {
    // Its sonar drops (and counts) what its data link does not take, as a sonar does.
    standin::SonarStandin sonar(sideScanSonar());
    ASSERT_TRUE(sonar.start());
    const std::filesystem::path records = tmp.path() / "rec";
    writeSettings(sonar, records);

    DiskHold disk;
    // A small queue, so that a held disk leaves pings out within a few seconds.
    Program program(ProgramOptions{.recorderQueueBytes = 256 * 1024,
                                   .recordWriteGate = [&disk](size_t) { disk.pass(); }});
    ASSERT_NO_FATAL_FAILURE(startRecording(program));
    CMainFrame& frame = *program.mainFrame();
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
    EXPECT_EQ(pingsInOwnFiles(records), counts.recorded);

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
    // Its sonar drops (and counts) what its data link does not take, as a sonar does.
    standin::SonarStandin sonar(sideScanSonar());
    ASSERT_TRUE(sonar.start());
    const std::filesystem::path records = tmp.path() / "rec";
    writeSettings(sonar, records);

    DiskHold disk;
    Program program(ProgramOptions{.recordWriteGate = [&disk](size_t) { disk.pass(); }});
    ASSERT_NO_FATAL_FAILURE(startRecording(program));
    CMainFrame& frame = *program.mainFrame();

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

    // Some megabytes wait; the operator changes the layback meanwhile: the files take the new
    // offsets after the pings that came before the change, not before those that waited.
    ASSERT_TRUE(waitProcessing([&] { return program.storage().getStorageStatus().recordLagBytes >= (2u << 20); }, 120'000))
        << program.storage().getStorageStatus().recordLagBytes;
    const uint64_t receivedAtChange = program.pingCounter().pings(SubsystemSideScan0);
    program.navigation()->settings().updateSettings([](NavSettings& s) {
        s.activeOffsets[kOffsetAft] = 37.5f;
        ++s.changeCount;
    });
    ASSERT_TRUE(waitProcessing([&] { return program.pingCounter().pings(SubsystemSideScan0) >= receivedAtChange + 20; },
                               60'000));
    // Then the disk crawls (each write well within the exit's bound, all of them well beyond
    // it) and the program exits: what the queue holds is written.
    disk.crawl(std::chrono::milliseconds(StorageDataProcessor::kStopDrainMs / 5));
    disk.release();
    sonar.stop();
    program.exit(startup::ExitKind::DontSaveSettings);
    const StorageDataProcessor::PingCounts counts = program.recordedPings();
    EXPECT_EQ(counts.diskBehind, 0u);
    EXPECT_EQ(counts.notWrittenAtExit, 0u);
    EXPECT_EQ(pingsInOwnFiles(records), counts.recorded);
    // (Pings on their way from the sonar link to the recorder at the change may follow it.)
    const int64_t pingsBeforeChange = pingsBeforeOffsets(records, 37.5f);
    EXPECT_GE(pingsBeforeChange + 20, static_cast<int64_t>(receivedAtChange))
        << "the changed offsets went into the files before pings that came before the change";
    // (The exit stops the recording at its place: a ping that comes after it is one seen while
    // recording was stopped.)
    EXPECT_EQ(counts.recorded + counts.beforeRecording + counts.afterRecording, program.pingCounter().pings(SubsystemSideScan0));
}

// While the disk is behind the operator keeps control and reads the truth. The Disk page's
// figures follow what the files hold; a Stop takes at its place in the stream at once (the
// Record pane, the status line, the Disk page and a peer say so, with what is still being
// written), and Record acts again: the new set starts once the old one is written. Nothing
// taken before the Stop is lost, and the pings between Stop and Record count as seen while
// recording was stopped.
TEST_F(RecordBehindProgramTest, AStopWhileTheDiskIsBehindTakesAtOnceAndRecordActsAgain) {
    standin::SonarStandin sonar(sideScanSonar());
    ASSERT_TRUE(sonar.start());
    const std::filesystem::path records = tmp.path() / "rec";
    writeSettings(sonar, records);
    DiskHold disk;
    Program program(ProgramOptions{.recordWriteGate = [&disk](size_t) { disk.pass(); }});
    ASSERT_NO_FATAL_FAILURE(startRecording(program));
    CMainFrame& frame = *program.mainFrame();
    ASSERT_TRUE(waitProcessing([&] { return program.topsideLinks().commandPort(0) != 0; }));
    test::TopsidePeer peer(program.topsideLinks().commandPort(0), 0);
    ASSERT_TRUE(waitProcessing([&] { return peer.connect(); }, 30'000));
    EXPECT_EQ(peerRecordState(peer), 1);

    // The disk stops; some seconds of the stream wait. The stream's pace is what waits over
    // how long it waited.
    disk.hold();
    ASSERT_TRUE(waitProcessing(
        [&] {
            const StorageStatus s = program.storage().getStorageStatus();
            return s.recordBehind && s.recordLagMs >= 2'000 && s.recordLagBytes >= (1u << 20);
        },
        120'000));
    const StorageStatus held = program.storage().getStorageStatus();
    const double bytesPerMs = static_cast<double>(held.recordLagBytes) / static_cast<double>(held.recordLagMs);

    // The disk crawls at no more than half the stream's pace (a write is at most some 256 KB
    // held back and a ping): the recording stays behind, and the Disk page's "MB Written"
    // follows the files as they grow.
    const auto perWrite = std::chrono::milliseconds(static_cast<int64_t>(2.0 * 320.0 * 1024.0 / bytesPerMs) + 1);
    const uint64_t atRelease = bytesOnDisk(records, ".okd");
    disk.crawl(perWrite);
    disk.release();
    const long target = static_cast<long>((atRelease >> 20) + 2);
    ASSERT_TRUE(waitProcessing(
        [&] {
            return bytesOnDisk(records, ".okd") >= atRelease + (2u << 20) &&
                   writtenMegabytes(program.storage().getStorageStatus()) >= target && has(diskPageText(program), " MB Written");
        },
        120'000))
        << program.storage().getStorageStatus().statusText << " while the files hold " << bytesOnDisk(records, ".okd")
        << " bytes (" << atRelease << " at release); the Disk page: " << diskPageText(program);
    EXPECT_TRUE(program.storage().getStorageStatus().recordBehind) << "the disk is still behind";
    EXPECT_GE(program.storage().getStorageStatus().freeDiskSpace, 0);

    // Stop on the toolbar while the disk is held again: the recording ends at its place at
    // once, and every reader says what is still being written.
    disk.hold();
    const uint64_t receivedAtStop = program.pingCounter().pings(SubsystemSideScan0);
    ASSERT_TRUE(frame.triggerCommand(cmd::kStopRecord));
    ASSERT_TRUE(waitProcessing(
        [&] {
            const StorageStatus s = program.storage().getStorageStatus();
            return s.recordState == StorageStatus::kRecordStopped && s.recordStillWriting && s.recordStillWritingBytes > 0 &&
                   has(pane(frame), "Record: OFF, writing ") && says(frame, "Record: OFF, writing ") &&
                   has(diskPageText(program), "Stopped, writing ");
        },
        20'000))
        << pane(frame) << " / " << lines(frame) << " / " << diskPageText(program);
    EXPECT_FALSE(program.storage().getStorageStatus().recordBehind) << "a stopped recording is no lag";
    EXPECT_EQ(peerRecordState(peer), 0) << "the peer reads the recording stopped";
    // The disk crawls again: the time left is said.
    disk.crawl(perWrite);
    disk.release();
    ASSERT_TRUE(waitProcessing(
        [&] {
            const StorageStatus s = program.storage().getStorageStatus();
            return s.recordStillWritingMs >= 0 && has(diskPageText(program), " left") && says(frame, " left");
        },
        60'000))
        << lines(frame) << " / " << diskPageText(program);

    // Record again while the old set is still being written: the new recording starts at its
    // place (behind the old one's bytes), and its set opens once the old one is written.
    ASSERT_TRUE(waitProcessing([&] { return program.pingCounter().pings(SubsystemSideScan0) >= receivedAtStop + 10; },
                               60'000));
    ASSERT_TRUE(frame.triggerCommand(cmd::kRecord));
    ASSERT_TRUE(waitProcessing(
        [&] {
            return program.storage().getStorageStatus().recordState == StorageStatus::kRecording &&
                   (pane(frame) == "Record: BEHIND" || pane(frame) == "Record: ON ");
        },
        20'000))
        << pane(frame);
    EXPECT_EQ(peerRecordState(peer), 1);
    disk.crawl(std::chrono::milliseconds(0));
    size_t sets = 0;
    ASSERT_TRUE(waitProcessing(
        [&] {
            bytesOnDisk(records, ".okd", &sets);
            const StorageStatus s = program.storage().getStorageStatus();
            return sets >= 2 && !s.recordBehind && !s.recordStillWriting && pane(frame) == "Record: ON ";
        },
        120'000))
        << sets << " sets / " << pane(frame);

    sonar.stop();
    ASSERT_TRUE(waitProcessing(
        [&] {
            const StorageDataProcessor::PingCounts c = program.recordedPings();
            return c.recorded + c.beforeRecording + c.afterRecording + c.diskBehind ==
                   program.pingCounter().pings(SubsystemSideScan0);
        },
        60'000));
    peer.close();
    program.exit(startup::ExitKind::DontSaveSettings);
    const StorageDataProcessor::PingCounts counts = program.recordedPings();
    EXPECT_EQ(counts.diskBehind, 0u) << "nothing taken before the Stop is lost";
    EXPECT_GE(counts.afterRecording, 10u) << "the pings between Stop and Record";
    EXPECT_EQ(counts.recorded, pingsInOwnFiles(records));
    const std::vector<std::string> report =
        closingReport(program.pingCounter(), counts, program.waterfallLineCounts(), program.recordingAtExit(),
                      program.lastRecordFiles(), program.recordingEnds());
    ASSERT_GE(report.size(), 3u);
    EXPECT_TRUE(has(report[2], std::to_string(counts.afterRecording) + " while recording was stopped")) << report[2];
}

// A slow disk that fills up: the closing report counts what the files hold. The own-format
// file fills while the XTF file beside it holds records back too, so some record of the set
// is always held back when the disk fills.
TEST_F(RecordBehindProgramTest, AFilledDiskIsCountedAsTheFilesHoldIt) {
    standin::SonarStandin sonar(sideScanSonar());
    ASSERT_TRUE(sonar.start());
    const std::filesystem::path records = tmp.path() / "rec";
    writeSettings(sonar, records, "XTFActive=1\n");
    DiskHold disk;
    std::atomic<bool> full{false};
    Program program(ProgramOptions{
        .recordWriteRefusal = [&full](const std::string& path) {
            return full.load() && path.ends_with(".okd") ? ENOSPC : 0;
        },
        .recordWriteGate = [&disk](size_t) { disk.pass(); }});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_TRUE(waitProcessing(
        [&] { return program.recordedPings().recorded >= 20 && bytesOnDisk(records, ".xtf") > 0 && pane(frame) == "Record: ON "; },
        60'000))
        << program.recordedPings().recorded << " / " << pane(frame);

    // Behind, and then the disk takes a few megabytes more and is full.
    disk.hold();
    ASSERT_TRUE(waitProcessing([&] { return program.storage().getStorageStatus().recordLagBytes >= (2u << 20); }, 120'000));
    const uint64_t atRelease = bytesOnDisk(records, ".okd");
    disk.release();
    ASSERT_TRUE(waitProcessing([&] { return bytesOnDisk(records, ".okd") >= atRelease + (1u << 20); }, 60'000));
    full.store(true);
    ASSERT_TRUE(waitProcessing([&] { return program.storage().getStorageStatus().recordState == StorageStatus::kRecordError; },
                               60'000))
        << pane(frame);
    sonar.stop();
    program.exit(startup::ExitKind::DontSaveSettings);
    const StorageDataProcessor::PingCounts counts = program.recordedPings();
    EXPECT_GT(counts.recordError, 0u);
    EXPECT_EQ(counts.recorded, pingsInOwnFiles(records)) << "the report counts what the files hold";
    EXPECT_GE(counts.recorded, 20u);
}

}  // namespace
}  // namespace qv

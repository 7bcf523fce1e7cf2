// Playing a file back while the sonar's data link is live, in the whole program against the
// sonar stand-in (type 27): while the file plays, the waterfalls show the file's pings alone,
// though live pings keep arriving; when the file has ended they show the live pings again.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabWidget>
#include <chrono>
#include <filesystem>
#include <set>
#include <span>

#include "apps/quorvane/ClosingReport.h"
#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "display/views/CWaterFallView.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/DiskPageWidget.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/StandinLinks.h"
#include "ui/FileChooser.h"

namespace qv {
namespace {

using D = proppagePlayback;

class PlaybackBesideLiveTest : public test::InFolderTest {
protected:
    static bool waitProcessing(const std::function<bool()>& cond, int64_t timeoutMs = 30'000) {
        return InFolderTest::waitProcessing(cond, timeoutMs);
    }
    // The highest ping number among the newest lines of the side-scan waterfalls; -1 before any.
    static int64_t newestShown(Program& program) {
        int64_t newest = -1;
        DisplayViewTable& views = program.displays()->views();
        for (int slot = 0; slot < DisplayViewTable::slotCount(ViewKind::SideScanWaterfall); ++slot) {
            auto* view = dynamic_cast<CWaterFallView*>(views.at(ViewKind::SideScanWaterfall, slot));
            if (view && view->engine().newestLine())
                newest = std::max<int64_t>(newest, view->engine().newestLine()->header.pingNumber);
        }
        return newest;
    }
};

TEST_F(PlaybackBesideLiveTest, TheFileAloneIsShownWhileItPlaysAndLiveDataAfterItEnds) {
    standin::SonarStandin sonar;
    ASSERT_TRUE(sonar.start());
    std::filesystem::create_directories(tmp.path() / "rec");
    tmp.write("systemType.ncf", "27");
    tmp.write("QuorvaneLastTesmir.Okg",
              test::sonarLinkSections(sonar) + test::topsidePortsAnyFree() + "[Storage]\nRecordDir=" + (tmp.path() / "rec").string() +
                  "\nRecordAtStart=1\n");
    ui::ScriptedFileChooser files;
    Program program(ProgramOptions{.fileChooser = &files});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DisplayWindow* window = program.displays()->window();
    auto* disk = dynamic_cast<DiskPageWidget*>(window->core().controlBar().page(ControlPageId::Playback));
    ASSERT_NE(disk, nullptr);
    window->controlSheet()->setCurrentWidget(disk);

    // The sonar's pings, sent on the data link whatever the program commands (a sonar another
    // topside switched on), paced on the real time.
    standin::SceneSettings scene;
    scene.sideScanSamples = 256;
    const standin::SeafloorScene seafloor(scene);
    standin::ScenePinger live(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    live.setPinging(SubsystemSideScan0, true, 20);
    const auto start = std::chrono::steady_clock::now();
    auto ping = [&] {
        live.step(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };

    // A recording of the first pings, from start-up.
    ASSERT_TRUE(waitProcessing([&] {
        ping();
        return newestShown(program) >= 40;
    }));
    qobject_cast<QAbstractButton*>(disk->control(D::StopRecord))->click();
    ASSERT_TRUE(waitProcessing([&] {
        return program.storage().getStorageStatus().recordState == StorageStatus::kRecordStopped;
    }));
    std::vector<std::filesystem::path> recorded;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path() / "rec"))
        if (entry.path().extension() == ".okd") recorded.push_back(entry.path());
    ASSERT_EQ(recorded.size(), 1u);
    // Every ping from here on is numbered above every ping of the file.
    const int64_t firstUnrecorded = static_cast<int64_t>(live.counts().at(SubsystemSideScan0).pings);

    // Nothing transmits (a transmitting sonar blocks playback); the file chosen through the
    // Disk page plays while live pings keep coming.
    for (int slot = 0; slot < 4; ++slot) {
        program.sonar()->changeSlot(slot, [&](SubsystemConfig& c) {
            c.SonarOn = 0;
        });
    }
    ASSERT_TRUE(waitProcessing([&] { return disk->control(D::PlaybackBrowse)->isEnabled(); }));
    files.answerFiles({recorded[0].string()});
    qobject_cast<QAbstractButton*>(disk->control(D::PlaybackBrowse))->click();
    auto playing = [&] {
        return program.storage().getStorageStatus().playbackState == StorageStatus::kPlaybackPlaying;
    };
    ASSERT_TRUE(waitProcessing(playing));

    int liveShownDuringPlayback = 0;
    bool fileShown = false;
    ASSERT_TRUE(waitProcessing(
        [&] {
            ping();
            // The newest lines first, then the state: a line read while the state still says
            // playing was drawn during playback.
            const int64_t newest = newestShown(program);
            if (!playing()) return true;
            if (newest >= firstUnrecorded) ++liveShownDuringPlayback;
            else if (newest >= 0 && newest < firstUnrecorded - 1) fileShown = true;
            return false;
        },
        60'000));
    EXPECT_TRUE(fileShown);
    EXPECT_EQ(liveShownDuringPlayback, 0);
    // It played to its end, not into an error. The page says so; the state itself goes on from
    // "ended" to live as soon as the page has stopped the ended playback, so it may read either.
    EXPECT_TRUE(waitProcessing([&] { return disk->page().find(D::StatusText)->text == "End of File"; }))
        << disk->page().find(D::StatusText)->text;
    EXPECT_NE(program.storage().getStorageStatus().playbackState, StorageStatus::kPlaybackError);

    // The file has ended: the live pings are shown again.
    ASSERT_TRUE(waitProcessing([&] {
        ping();
        return newestShown(program) > firstUnrecorded + 5;
    }));

    // The closing report says the pings received from the sonar and those played back apart:
    // the first as many as the stand-in sent, the second as many as the file holds.
    const uint64_t sent = live.counts().at(SubsystemSideScan0).pings;
    // The file's pings by their numbers: the recording may have started or stopped between a
    // ping's port and starboard messages, and half a ping is still a ping played.
    const std::vector<uint8_t> bytes = test::readBytes(recorded[0].string());
    const test::Walk file = test::walkOkd(bytes);
    ASSERT_TRUE(file.whole);
    std::set<uint32_t> pingNumbers;
    int fileMessages = 0;
    for (const test::WalkedRecord& r : file.records) {
        if (r.type != SonarDataMessage) continue;
        ++fileMessages;
        SonarDataHeader h{};
        ASSERT_TRUE(h.readFrom(std::span<const uint8_t>(bytes).subspan(r.offset + 16, r.bodySize)));
        pingNumbers.insert(h.pingNumber);
    }
    const size_t filePings = pingNumbers.size();
    ASSERT_GT(filePings, 0u);
    auto firstLine = [&] {
        return closingReport(program.pingCounter(), program.recordedPings(), program.waterfallLineCounts(), false).front();
    };
    const std::string received = "quorvane: " + std::to_string(sent) + " pings received from the sonar ";
    const std::string played = ", " + std::to_string(filePings) + " pings played back in " + std::to_string(fileMessages) +
                               " messages, ";
    EXPECT_TRUE(waitProcessing([&] { return firstLine().starts_with(received) && firstLine().find(played) != std::string::npos; }))
        << firstLine() << "\nexpected " << received << " ... " << played;
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv

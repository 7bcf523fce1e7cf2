// The Disk page in the whole program, in-process against the sonar stand-in (type 27, sonar
// type 23): recording from start-up shows on the page; Record, Stop and a file chosen through
// the page's chooser play back what the real recorder wrote to its end; a second run started
// with that file on its command line plays it to its end too; and a termination signal while
// one of the page's choosers is open ends the chooser before the exit takes the page down.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QEventLoop>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>

#include <unistd.h>

#include "apps/quorvane/ClosingReport.h"
#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/startup/CommandLine.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/DiskPageWidget.h"
#include "platform/MessageBoxService.h"
#include "platform/ModalLoops.h"
#include "platform/NativePath.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/recording/playback/PlaybackTestSupport.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"
#include "tests/support/StandinLinks.h"
#include "ui/FileChooser.h"

namespace qv {
namespace {

using D = proppagePlayback;

// A chooser that runs a nested event loop while it is open, as the toolkit's dialogs do, and
// joins the exit rule as they do; the process receives SIGTERM while the loop runs. When the
// loop returns it answers a path, whatever ended it.
class SignalledChooser final : public ui::FileChooser {
public:
    std::optional<std::string> pick(QWidget*, const ui::FileRequest& request) override {
        requests.push_back(request);
        QEventLoop loop;
        platform::ModalLoops::Scope open(
            [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
        // Without the rule nothing ends the loop: it returns once the exit has run inside it,
        // or at a deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if ((program && program->exited()) || std::chrono::steady_clock::now() > deadline) loop.quit();
        });
        watch.start(5);
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        loop.exec();
        endedByTheExit = open.ended();
        exitedInside = program && program->exited();
        return answer;
    }

    Program* program = nullptr;
    std::string answer;
    std::vector<ui::FileRequest> requests;
    bool endedByTheExit = false;
    bool exitedInside = false;
};

class DiskPageProgramTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        std::filesystem::create_directories(tmp.path() / "rec");
    }
    static bool waitProcessing(const std::function<bool()>& cond, int64_t timeoutMs = 20'000) {
        return InFolderTest::waitProcessing(cond, timeoutMs);
    }
    // The program's Disk page, made the tab the operator sees.
    static DiskPageWidget* showDiskPage(Program& program) {
        DisplayWindow* window = program.displays()->window();
        auto* disk = dynamic_cast<DiskPageWidget*>(window->core().controlBar().page(ControlPageId::Playback));
        if (disk) window->controlSheet()->setCurrentWidget(disk);
        return disk;
    }
    static std::string text(DiskPageWidget& disk, int id) { return disk.page().find(id)->text; }
    // The type's last-used settings: the links at the stand-in, recording into "rec" from start-up.
    void writeRecordingSettings(int type, const std::string& lastUsed, const standin::SonarStandin& sonar) {
        tmp.write("systemType.ncf", std::to_string(type));
        tmp.write(lastUsed, links(sonar) + "[Storage]\nRecordDir=" + (tmp.path() / "rec").string() + "\nRecordAtStart=1\n");
    }
    // The own-format files the recorder wrote.
    std::vector<std::filesystem::path> recorded() const { return test::okdFilesIn(tmp.path() / "rec"); }
    std::string links(const standin::SonarStandin& sonar) const {
        return test::sonarLinkSections(sonar) + test::topsidePortsAnyFree();
    }
};

TEST_F(DiskPageProgramTest, RecordedFromStartUpStoppedAndPlayedBackThroughThePage) {
    standin::SonarStandin sonar;
    ASSERT_TRUE(sonar.start());
    writeRecordingSettings(27, "QuorvaneLastTesmir.Okg", sonar);
    ui::ScriptedFileChooser files;
    Program program(ProgramOptions{.fileChooser = &files});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DiskPageWidget* disk = showDiskPage(program);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(program.diskPage().page(), &disk->page());

    // The stand-in's pings are recorded from start-up, and the page shows it.
    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    int64_t now = 0;
    ASSERT_TRUE(waitProcessing([&] {
        pinger.step(now += 100);
        return disk->page().recordState() == D::RecordRecording && text(*disk, D::RecorderText).ends_with("MB Written") &&
               program.waterfallLines() >= 100;
    })) << disk->page().recordState() << " '" << text(*disk, D::RecorderText) << "'";
    // The file set's name is shown as a path of this machine.
    EXPECT_FALSE(text(*disk, D::RecordFileText).empty());
    EXPECT_EQ(text(*disk, D::RecordFileText).find('\\'), std::string::npos) << text(*disk, D::RecordFileText);
    EXPECT_FALSE(disk->control(D::Record)->isEnabled());
    EXPECT_TRUE(disk->control(D::StopRecord)->isEnabled());

    // Stop: the recorder closes the file, and the page offers Record again.
    qobject_cast<QAbstractButton*>(disk->control(D::StopRecord))->click();
    ASSERT_TRUE(waitProcessing([&] {
        return program.storage().getStorageStatus().recordState == StorageStatus::kRecordStopped &&
               disk->control(D::Record)->isEnabled();
    }));
    const std::vector<std::filesystem::path> files_ = recorded();
    ASSERT_EQ(files_.size(), 1u);
    const test::Walk walk = test::walkOkdFile(files_[0].string());
    EXPECT_TRUE(walk.whole);
    EXPECT_GT(test::recordsOfType(walk, SonarDataMessage), 0);

    // The sonar stops transmitting (a transmitting sonar blocks playback); the file chosen
    // through the page plays to its end.
    for (int slot = 0; slot < 4; ++slot) {
        program.sonar()->changeSlot(slot, [&](SubsystemConfig& c) {
            c.SonarOn = 0;
        });
    }
    ASSERT_TRUE(waitProcessing([&] { return disk->control(D::PlaybackBrowse)->isEnabled(); }));
    files.answerFiles({files_[0].string()});
    qobject_cast<QAbstractButton*>(disk->control(D::PlaybackBrowse))->click();
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(program.storage().getStorageControl().playbackFile, files_[0].filename().string());
    ASSERT_TRUE(waitProcessing([&] { return text(*disk, D::StatusText) == "End of File"; }, 60'000))
        << "'" << text(*disk, D::StatusText) << "'";
    EXPECT_EQ(program.storage().getStorageControl().playbackCommand, PlaybackStop);
    EXPECT_EQ(disk->page().playbackState(), D::PlaybackStopped);

    program.exit(startup::ExitKind::DontSaveSettings);
}

// With no window made (no page shown, none hidden), a playback that ends and one that fails
// are stopped by the player: the command in force says stop, no playback is counted, and the
// state tells how it ended.
TEST_F(DiskPageProgramTest, WithNoPageAPlaybackIsStoppedAtItsEndAndAfterItsError) {
    const std::string folder = tmp.path().string();
    test::Bytes pings;
    for (int i = 0; i < 5; ++i) test::append(pings, test::pingBytes(SubsystemSideScan0, 0, i + 1));
    test::writeFile(folder + "/pings.okd", pings);
    Program program(ProgramOptions{.startupFile = test::writeProgramFiles(folder, 27, "[Message]\nEnableNetworkIO=0\n")});
    program.setShutdownWait([](int64_t) {});
    test::startWithoutWindows(program, 27, folder);
    ASSERT_EQ(program.displays(), nullptr);
    struct Row {
        const char* file;
        int32_t state;
    };
    for (const Row& r : {Row{"pings.okd", StorageStatus::kPlaybackEnded}, Row{"missing.okd", StorageStatus::kPlaybackError},
                         Row{"pings.okd", StorageStatus::kPlaybackEnded}}) {
        SCOPED_TRACE(r.file);
        const uint64_t opens = program.storage().getStorageStatus().playbackOpens;
        program.storage().modifyControl([&](StorageControl& c) {
            c.playbackDir = folder;
            c.playbackFile = r.file;
            c.playList[0] = r.file;
            c.playListMode = 0;
            c.playListCount = 1;
            c.playbackSpeed = 100000;
            c.playbackCommand = PlaybackPlay;
        });
        ASSERT_TRUE(waitProcessing([&] {
            const StorageStatus status = program.storage().getStorageStatus();
            return status.playbackOpens > opens && status.playbackState == r.state;
        }, 30'000)) << program.storage().getStorageStatus().playbackState;
        EXPECT_EQ(program.storage().getStorageControl().playbackCommand, PlaybackStop);
        EXPECT_FALSE(program.storage().isPlayback());
    }
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The operator clicks the page's Stop while recording on the four-frequency type: the Stop
// button greys out under the focus, and the focus stays on the page, never moving on to a value
// box (the Low range box, its value selected) where the next digits and Enter would change it.
TEST_F(DiskPageProgramTest, StopLeavesTheKeyboardFocusOnThePage) {
    standin::SonarStandinOptions options;
    options.model.sonarType = 42;  // as system type 75 takes it
    options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    writeRecordingSettings(75, "QuorvaneLastGantor.Okg", sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DiskPageWidget* disk = showDiskPage(program);
    ASSERT_NE(disk, nullptr);
    QWidget* window = disk->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    int64_t now = 0;
    ASSERT_TRUE(waitProcessing([&] {
        pinger.step(now += 100);
        return disk->page().recordState() == D::RecordRecording && disk->control(D::StopRecord)->isEnabled();
    }));

    QWidget* stop = disk->control(D::StopRecord);
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(waitProcessing([&] {
        return program.storage().getStorageStatus().recordState == StorageStatus::kRecordStopped &&
               !stop->isEnabled() && disk->control(D::Record)->isEnabled();
    }));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused == disk || disk->isAncestorOf(focused))
        << "focus on " << focused->metaObject()->className() << " '" << focused->objectName().toStdString() << "'";
    EXPECT_EQ(qobject_cast<QLineEdit*>(focused), nullptr);
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The demo's type 75 recording with XTF output, its very high frequency silent: the page and
// the closing report name the files records went into, never the very high frequency's file
// (opened, never written, deleted at the close), and the page shows the name whole where it
// has room. A line recorded again under the name of one moved off the disk, with XTF off,
// names none of the earlier line's files.
TEST_F(DiskPageProgramTest, ThePageAndTheReportNameTheFilesWrittenWhole) {
    standin::SonarStandinOptions options;
    options.model.sonarType = 42;  // as system type 75 takes it
    options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    // A folder name long enough that a name cut at a fixed length would be cut.
    const std::filesystem::path rec = tmp.path() / "survey-2026-harbour-approaches" / "line-records";
    std::filesystem::create_directories(rec);
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg", links(sonar) + "[Storage]\nRecordDir=" + rec.string() +
                                            "\nRecordAtStart=1\nXTFActive=1\nXTFSizeChange=0\n");
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DiskPageWidget* disk = showDiskPage(program);
    ASSERT_NE(disk, nullptr);
    auto* shown = qobject_cast<QLabel*>(disk->control(D::RecordFileText));
    ASSERT_NE(shown, nullptr);

    // Low frequency and sub-bottom ping; high and very high stay silent.
    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    pinger.setPinging(SubsystemSubBottom, true, 100);
    int64_t now = 0;
    auto ping = [&](int64_t lines) {
        const int64_t until = program.waterfallLines() + lines;
        return waitProcessing([&] {
            pinger.step(now += 100);
            return program.waterfallLines() >= until;
        });
    };
    ASSERT_TRUE(waitProcessing([&] {
        pinger.step(now += 100);
        return disk->page().recordState() == D::RecordRecording &&
               text(*disk, D::RecordFileText).find(" + .xtf + L.xtf") != std::string::npos;
    })) << "'" << text(*disk, D::RecordFileText) << "'";
    ASSERT_TRUE(ping(20));
    const std::string base = platform::toNativePath(program.storage().getStorageStatus().recordBaseName);
    ASSERT_FALSE(base.empty());
    disk->refresh();
    EXPECT_EQ(text(*disk, D::RecordFileText), base + ".okd + .xtf + L.xtf") << "only the files written";
    ASSERT_TRUE(waitProcessing([&] { return shown->text().toStdString() == text(*disk, D::RecordFileText); }))
        << "shown whole: '" << shown->text().toStdString() << "' is " << shown->width() << " px wide";
    qobject_cast<QAbstractButton*>(disk->control(D::StopRecord))->click();
    ASSERT_TRUE(waitProcessing([&] { return program.storage().getStorageStatus().recordState == StorageStatus::kRecordStopped; }));
    EXPECT_FALSE(std::filesystem::exists(base + "V.xtf"));
    EXPECT_EQ(platform::toNativePath(program.lastRecordFiles()), base + ".okd + .xtf + L.xtf");

    // Line "Line" recorded, then moved off the disk; recorded again under its name, XTF off.
    // (On this model the XTF switch is that of the sub-bottom's file and the side-scan ones alike.)
    const std::string line = (rec / "Line").string();
    auto recordLine = [&](bool xtf) {
        program.storage().modifyControl([&](StorageControl& c) {
            c.setXtfActiveForSystemType(xtf, SystemType{75});
            c.recordFileName = "Line";
            c.setRecordCommand(true, false, 0);
        });
        return waitProcessing([&] {
            pinger.step(now += 100);
            return program.storage().getStorageStatus().recordState == StorageStatus::kRecording &&
                   text(*disk, D::RecordFileText) == line + ".okd" + (xtf ? " + .xtf + L.xtf" : "");
        }) && ping(20);
    };
    auto stopLine = [&] {
        program.storage().modifyControl([](StorageControl& c) { c.setRecordCommand(false, false, 0); });
        return waitProcessing([&] { return program.storage().getStorageStatus().recordState == StorageStatus::kRecordStopped; });
    };
    ASSERT_TRUE(recordLine(true)) << text(*disk, D::RecordFileText);
    ASSERT_TRUE(stopLine());
    const std::filesystem::path offloaded = tmp.path() / "offloaded";
    std::filesystem::create_directories(offloaded);
    std::vector<std::string> moved;
    for (const auto& entry : std::filesystem::directory_iterator(rec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("Line")) moved.push_back(name);
    }
    for (const std::string& name : moved) std::filesystem::rename(rec / name, offloaded / name);
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (std::vector<std::string>{"Line.okd", "Line.xtf", "LineL.xtf"})) << "the files the page named";
    EXPECT_EQ(platform::toNativePath(program.lastRecordFiles()), line + ".okd + .xtf + L.xtf");
    ASSERT_TRUE(recordLine(false)) << text(*disk, D::RecordFileText);
    disk->refresh();
    EXPECT_EQ(text(*disk, D::RecordFileText), line + ".okd") << "the XTF file was the earlier line's";
    ASSERT_TRUE(stopLine());
    EXPECT_EQ(platform::toNativePath(program.lastRecordFiles()), line + ".okd");
    program.exit(startup::ExitKind::DontSaveSettings);
}

TEST_F(DiskPageProgramTest, AFileNamedOnTheCommandLinePlaysThroughThePageToItsEnd) {
    // A recording of the stand-in's pings, made by a first run.
    std::filesystem::path file;
    {
        standin::SonarStandin sonar;
        ASSERT_TRUE(sonar.start());
        writeRecordingSettings(27, "QuorvaneLastTesmir.Okg", sonar);
        Program first;
        first.setShutdownWait([](int64_t) {});
        ASSERT_EQ(first.start({}).result, startup::StartupResult::Run);
        const standin::SeafloorScene seafloor(standin::SceneSettings{});
        standin::ScenePinger pinger(seafloor,
                                    [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
        pinger.setPinging(SubsystemSideScan0, true, 100);
        int64_t now = 0;
        ASSERT_TRUE(waitProcessing([&] {
            pinger.step(now += 100);
            return first.waterfallLines() >= 100;
        }));
        first.exit(startup::ExitKind::DontSaveSettings);
        ASSERT_EQ(recorded().size(), 1u);
        file = recorded()[0];
    }

    // The second run, without a sonar, plays it from its command line.
    tmp.write("QuorvaneLastTesmir.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    Program second;
    second.setShutdownWait([](int64_t) {});
    ASSERT_EQ(second.start(startup::parseCommandLine({file.string()})).result, startup::StartupResult::Run);
    DiskPageWidget* disk = showDiskPage(second);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(second.storage().getStorageControl().playbackFile, file.filename().string());
    EXPECT_EQ(second.storage().getStorageControl().playbackDir, file.parent_path().string());
    ASSERT_TRUE(waitProcessing([&] { return text(*disk, D::StatusText) == "End of File"; }, 60'000))
        << "'" << text(*disk, D::StatusText) << "'";
    EXPECT_EQ(text(*disk, D::PlaybackFile), file.filename().string());
    second.exit(startup::ExitKind::DontSaveSettings);
}

// The playback-only model plays a file of the stand-in's seafloor named on its command line:
// every ping of it is drawn on the waterfalls as a live one would be, one line a side, and the
// closing report after the exit counts the lines the operator had on screen.
TEST_F(DiskPageProgramTest, EveryPingOfAFileOnTheCommandLineIsShownOnTheWaterfalls) {
    constexpr int kPings = 20;
    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    test::Bytes line;
    for (uint32_t ping = 0; ping < kPings; ++ping) {
        for (uint8_t side = 0; side < 2; ++side) {
            const SonarMessagePtr m = seafloor.sideScanPing(ping, SubsystemSideScan0, side);
            const auto wire = m->wireBytes();
            line.insert(line.end(), wire.begin(), wire.end());
        }
    }
    test::writeFile((tmp.path() / "rec" / "line1.okd").string(), line);
    tmp.write("systemType.ncf", "0");
    tmp.write("QuorvaneLastUsed.Okg", test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start(startup::parseCommandLine({(tmp.path() / "rec" / "line1.okd").string()})).result,
              startup::StartupResult::Run);
    DiskPageWidget* disk = showDiskPage(program);
    ASSERT_NE(disk, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return text(*disk, D::StatusText) == "End of File"; }, 60'000))
        << "'" << text(*disk, D::StatusText) << "'";
    // The file is read to its end before its last pings are drawn: the display follows at its
    // next ticks.
    ASSERT_TRUE(waitProcessing([&] { return program.waterfallLines() >= 2 * kPings; }, 30'000))
        << program.waterfallLines() << " lines";
    EXPECT_EQ(program.pingCounter().playedPings(), static_cast<uint64_t>(kPings));
    EXPECT_EQ(program.pingCounter().pings(), 0u) << "nothing came from a sonar";
    program.exit(startup::ExitKind::DontSaveSettings);
    EXPECT_EQ(program.waterfallLines(), 2 * kPings) << "one line a side for each ping, none twice";
    const std::vector<std::string> report = closingReport(program.pingCounter(), program.recordedPings(),
                                                          program.waterfallLineCounts(), program.recordingAtExit(), "");
    ASSERT_FALSE(report.empty());
    EXPECT_NE(report[0].find("20 pings played back in 40 messages, 40 waterfall lines shown"), std::string::npos)
        << report[0];
}

// A file at the root named on the command line is looked for at the root, never in the
// playback folder in force, though a file of that name waits there.
TEST_F(DiskPageProgramTest, AFileAtTheRootNamedOnTheCommandLineIsNeverPlayedFromTheStoredFolder) {
    const std::string name = "qv-root-playback-" + std::to_string(::getpid()) + ".okd";
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::path("/") / name));
    test::Bytes pings;
    for (int i = 0; i < 20; ++i) test::append(pings, test::pingBytes(SubsystemSideScan0, static_cast<uint8_t>(i % 2), i + 1));
    test::writeFile((tmp.path() / "rec" / name).string(), pings);
    tmp.write("systemType.ncf", "27");
    tmp.write("QuorvaneLastTesmir.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree() +
                                            "[Storage]\nPlaybackDir=" + (tmp.path() / "rec").string() + "\n");
    ui::ScriptedFileChooser files;  // the missing file's chooser is cancelled
    Program program(ProgramOptions{.fileChooser = &files});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start(startup::parseCommandLine({"/" + name})).result, startup::StartupResult::Run);
    ASSERT_NE(showDiskPage(program), nullptr);
    EXPECT_EQ(program.storage().getStorageControl().playbackDir, "/");
    EXPECT_EQ(program.storage().getStorageControl().playbackFile, name);
    ASSERT_TRUE(waitProcessing([&] {
        const StorageStatus s = program.storage().getStorageStatus();
        return s.playbackState == StorageStatus::kPlaybackError || s.playbackState == StorageStatus::kPlaybackEnded ||
               s.playbackBytesRead > 0;
    }));
    const StorageStatus s = program.storage().getStorageStatus();
    EXPECT_EQ(s.playbackState, StorageStatus::kPlaybackError) << s.playbackFileName;
    EXPECT_EQ(s.playbackBytesRead, 0) << s.playbackFileName;
    program.exit(startup::ExitKind::DontSaveSettings);
}

// A SIGTERM from a script or a service manager while a chooser of the page is open: the exit
// ends the chooser as cancelled and runs once the page's handler has returned, so the page
// goes on as after a Cancel, takes nothing, and is taken down by the exit afterwards.
TEST_F(DiskPageProgramTest, AnExitWhileTheFileErrorChooserIsOpenEndsItFirstAndThePageTakesNoFile) {
    tmp.write("systemType.ncf", "27");
    tmp.write("QuorvaneLastTesmir.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    tmp.write("rec/other.okd", "");
    SignalledChooser files;
    files.answer = (tmp.path() / "rec" / "other.okd").string();
    Program program(ProgramOptions{.fileChooser = &files});
    files.program = &program;
    program.setShutdownWait([](int64_t) {});
    // The player reports the missing file before any byte: the refresh of the page the operator
    // sees opens the chooser.
    const std::string missing = (tmp.path() / "rec" / "missing.okd").string();
    ASSERT_EQ(program.start(startup::parseCommandLine({missing})).result, startup::StartupResult::Run);
    ASSERT_NE(showDiskPage(program), nullptr);
    ASSERT_TRUE(waitProcessing([&] { return program.exited(); }, 30'000));
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.endedByTheExit);
    EXPECT_FALSE(files.exitedInside) << "the exit ran inside the chooser's loop";
    const StorageControl c = program.storage().getStorageControl();
    EXPECT_EQ(c.playbackFile, "missing.okd");
    EXPECT_EQ(c.playbackCommand, PlaybackStop);
    for (const platform::MessageBoxRecord& box : platform::MessageBoxService::instance().records())
        EXPECT_FALSE(box.fatal) << box.caption << ": " << box.text;
}

TEST_F(DiskPageProgramTest, AnExitWhileTheRecordFolderChooserIsOpenEndsItFirstAndThePageTakesNoFolder) {
    tmp.write("systemType.ncf", "27");
    tmp.write("QuorvaneLastTesmir.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree() +
                                            "[Storage]\nRecordDir=" + (tmp.path() / "rec").string() + "\n");
    SignalledChooser files;
    files.answer = tmp.path().string();
    Program program(ProgramOptions{.fileChooser = &files});
    files.program = &program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DiskPageWidget* disk = showDiskPage(program);
    ASSERT_NE(disk, nullptr);
    ASSERT_TRUE(disk->control(D::RecordBrowse)->isEnabled());

    qobject_cast<QAbstractButton*>(disk->control(D::RecordBrowse))->click();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.endedByTheExit);
    EXPECT_FALSE(program.exited()) << "the exit waits for the click's handler to return";
    EXPECT_EQ(program.storage().getStorageControl().recordDir, (tmp.path() / "rec").string());
    ASSERT_TRUE(waitProcessing([&] { return program.exited(); }));
    for (const platform::MessageBoxRecord& box : platform::MessageBoxService::instance().records())
        EXPECT_FALSE(box.fatal) << box.caption << ": " << box.text;
}

}  // namespace
}  // namespace qv

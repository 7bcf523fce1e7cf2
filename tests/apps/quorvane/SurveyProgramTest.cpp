// The survey/team edition (system type 62) started in-process on the offscreen platform over a
// data root in a temporary folder: the last survey is continued, its folder becomes the record
// folder and the base of the settings files, its ranges the side-scan ranges, its palette the
// waterfalls' palette and its name what the coverage mapper and Glimmark are told; the exit
// saves the store.
// Without an active survey the program ends with -102.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/settings/IniStore.h"
#include "core/sonarif/SonarIF.h"
#include "survey/SurveyTeamStore.h"
#include "display/document/CSubBottomData.h"
#include "display/window/DisplayWindowAssembly.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "standins/coverage/CoverageStandin.h"
#include "tests/apps/quorvane/HarbourSurvey.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr const char* kFolder = "C:\\Users\\Public\\Desktop\\My Sonar Data\\Harbour";

class SurveyProgramTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        tmp.write("systemType.ncf", "62");
        platform::MessageBoxService::instance().clearRecords();
        // The program's own settings go into the survey's settings file: no sonar here, the
        // coverage mapper on a port of this test and Glimmark on any free one.
        coveragePort = test::freeLoopbackPort();
        root = test::makeHarbourSurvey(tmp, coveragePort);
    }
    void TearDown() override {
        platform::setDriveRoot("");
        InFolderTest::TearDown();
    }
    std::string read(const std::string& relative) const { return test::TempDir::read((root / relative).string()); }

    std::filesystem::path root;
    uint16_t coveragePort = 0;
};

TEST_F(SurveyProgramTest, TheLastSurveyRunsTheProgram) {
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    EXPECT_TRUE(platform::MessageBoxService::instance().records().empty());
    EXPECT_NE(program.mainFrame()->title().find("  Crew   -   Harbour "), std::string::npos)
        << program.mainFrame()->title();
    EXPECT_EQ(program.app().lastUsedFile(), std::string(kFolder) + "\\QuorvaneLastNerrin.Okg");

    // Recording and playback in the survey's folder.
    const StorageControl control = program.storage().getStorageControl();
    EXPECT_EQ(control.recordDir, kFolder);
    EXPECT_EQ(control.playbackDir, kFolder);
    // The survey's ranges in feet as the side-scan ranges in metres.
    EXPECT_FLOAT_EQ(program.sonar()->getSubsystemConfig(1).PingRate, 60.96f);
    EXPECT_FLOAT_EQ(program.sonar()->getSubsystemConfig(2).PingRate, 30.48f);
    // The waterfalls' palette from the survey's folder, and its units on the document.
    ASSERT_NE(program.displays(), nullptr);
    const CSubBottomData* document = program.displays()->document();
    EXPECT_EQ(document->sideScanPalette(0), std::string(kFolder) + "\\amber.okl");
    EXPECT_EQ(document->state().channels[0].units, 2) << "feet";

    // One status bar: line A goes there, and pane 5 judges the speed (none valid yet).
    CMainFrame& frame = *program.mainFrame();
    ASSERT_EQ(frame.statusBar2(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return frame.statusBar()->paneText(0).startsWith(" SSL: 0  SSH: 0  ") && frame.statusBar()->paneText(5) == "Speed: None";
    })) << frame.statusBar()->paneText(0).toStdString() << " | " << frame.statusBar()->paneText(5).toStdString();

    // The coverage mapper and Glimmark are told the survey's folder and file first.
    const auto greeting = [](standin::CoverageStandinOptions peer) {
        peer.holdPresence = false;
        standin::CoverageStandin companion(peer);
        EXPECT_TRUE(companion.start());
        EXPECT_TRUE(test::waitUntil([&] {
            QApplication::processEvents();
            return companion.receivedCount() > 0;
        }));
        const std::vector<standin::PeerMessage> received = companion.received();
        companion.stop();
        return received.empty() ? standin::PeerMessage{} : received.front();
    };
    ASSERT_TRUE(test::waitUntil([&] { return program.glimmarkLink().listeningPort() != 0; }));
    const standin::PeerMessage greetings[] = {
        greeting({.port = coveragePort}),
        // Glimmark writes its own header version and no session in its keep-alives.
        greeting({.port = program.glimmarkLink().listeningPort(), .headerVersion = 14, .keepAliveSession = SessionNone}),
    };
    for (const standin::PeerMessage& m : greetings) {
        EXPECT_EQ(m.header.type, SurveyFolderMessage);
        ASSERT_EQ(m.body.size(), 512u);
        EXPECT_STREQ(reinterpret_cast<const char*>(m.body.data()), kFolder);
        EXPECT_STREQ(reinterpret_cast<const char*>(m.body.data() + 256), "Harbour.survey");
    }

    // The exit saves the store last: the survey's time of use, the last survey and team.
    program.exit(startup::ExitKind::DontSaveSettings);
    const std::optional<std::string> dateTime =
        settings::IniStore::global().read((root / "Harbour" / "Harbour.survey").string(), "Survey", "DateTime");
    ASSERT_TRUE(dateTime);
    EXPECT_GT(std::stol(*dateTime), 1000) << "the time of this run";
    EXPECT_EQ(read("survey.ini"), "[Survey]\nName=Harbour\n\n[Team]\nName=Crew\n");
    EXPECT_FALSE(program.surveys().getActiveSurvey());
}

TEST_F(SurveyProgramTest, WithoutAnActiveSurveyTheProgramEndsWithMinus102) {
    const std::string ini = "[Survey]\nName=Sunk\n[Team]\nName=Crew\n";  // a survey that is gone
    std::ofstream(root / "survey.ini") << ini;
    Program program;
    const startup::StartupOutcome outcome = program.start({});
    EXPECT_EQ(outcome.result, startup::StartupResult::Exit);
    EXPECT_EQ(outcome.exitCode, -102);
    const auto boxes = platform::MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Survey Error");
    EXPECT_EQ(boxes[0].text, "No Current Survey");
    EXPECT_EQ(boxes[0].exitCode, -102);
    EXPECT_EQ(program.displays(), nullptr);
    EXPECT_EQ(read("survey.ini"), ini);
}

}  // namespace
}  // namespace qv

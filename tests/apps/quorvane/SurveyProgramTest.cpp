// The survey/team edition (system type 62) started in-process on the offscreen platform over a
// data root in a temporary folder, its start-up dialogs answered by a scripted runner: the last
// survey is continued, its folder becomes the record folder and the base of the settings
// files, its ranges the side-scan ranges, its palette the waterfalls' palette and its name what
// the coverage mapper and Glimmark are told; the exit saves the store.
// On an empty data root the new-team dialog comes first; a team and a survey made there run
// the program. Ending the dialogs ends the program with 0.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/settings/IniStore.h"
#include "core/sonarif/SonarIF.h"
#include "survey/SurveyTeamStore.h"
#include "survey/dialogs/NerrinNewSurvey.h"
#include "survey/dialogs/NerrinTeamForm.h"
#include "display/document/CSubBottomData.h"
#include "display/window/DisplayWindowAssembly.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "standins/coverage/CoverageStandin.h"
#include "tests/apps/quorvane/HarbourSurvey.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/FreePort.h"
#include "tests/support/MainFrameProbe.h"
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
    ui::ScriptedModalRunner dialogs;
    test::continueLastSurvey(dialogs);
    Program program({.modalRunner = &dialogs});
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
    ASSERT_EQ(MainFrameProbe::statusBar2(frame), nullptr);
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

TEST_F(SurveyProgramTest, WithoutTheLastSurveyTheStartDialogCannotContinueIt) {
    const std::string ini = "[Survey]\nName=Sunk\n[Team]\nName=Crew\n";  // a survey that is gone
    std::ofstream(root / "survey.ini") << ini;
    // "Continue Last Survey" is disabled: pressing it does nothing, and the operator leaves.
    ui::ScriptedModalRunner dialogs;
    dialogs.answer([](QDialog& dialog) {
        auto* last = dialog.findChild<QAbstractButton*>(QString::number(NerrinStartDialog::kContinueLast));
        EXPECT_FALSE(last->isEnabled());
        last->click();
        EXPECT_FALSE(dialog.isHidden());
        return test::click(NerrinDialog::kCancel)(dialog);
    });
    Program program({.modalRunner = &dialogs});
    const startup::StartupOutcome outcome = program.start({});
    EXPECT_EQ(outcome.result, startup::StartupResult::Exit);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(platform::MessageBoxService::instance().records().empty());
    EXPECT_EQ(program.displays(), nullptr);
    EXPECT_EQ(read("survey.ini"), "[Survey]\nName=\n[Team]\nName=Crew\n");
}

// The survey's copy of its palette made a FIFO: the waterfalls would wait in open() for a
// writer, before the event loop. The program names it, runs with the base palette and leaves it.
TEST_F(SurveyProgramTest, APaletteCopyThatIsAFifoIsNamedAndTheProgramRuns) {
    const std::filesystem::path palette = root / "Harbour" / "amber.okl";
    std::filesystem::remove(palette);
    ASSERT_EQ(::mkfifo(palette.c_str(), 0644), 0);
    ui::ScriptedModalRunner dialogs;
    test::continueLastSurvey(dialogs);
    Program program({.modalRunner = &dialogs});
    program.setShutdownWait([](int64_t) {});
    ::testing::internal::CaptureStderr();
    const startup::StartupResult result = program.start({}).result;
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(result, startup::StartupResult::Run);
    ASSERT_NE(program.displays(), nullptr);
    EXPECT_EQ(program.displays()->document()->sideScanPalette(0), std::string(kFolder) + "\\amber.okl");
    EXPECT_NE(err.find(palette.string() + " is a FIFO"), std::string::npos) << err;
    program.exit(startup::ExitKind::DontSaveSettings);
    struct stat st {};
    EXPECT_TRUE(::lstat(palette.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST_F(SurveyProgramTest, EscapeThreeDialogsDeepEndsTheProgramWithZero) {
    ui::ScriptedModalRunner dialogs;
    dialogs.answer(test::click(NerrinStartDialog::kStartNew));
    dialogs.answer(test::click(NerrinNewSurvey::kChangeTeam));
    dialogs.answer([](QDialog& dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    });
    Program program({.modalRunner = &dialogs});
    const startup::StartupOutcome outcome = program.start({});
    EXPECT_EQ(outcome.result, startup::StartupResult::Exit);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(dialogs.titles().size(), 3u);
    EXPECT_EQ(read("survey.ini"), "[Survey]\nName=\n\n[Team]\nName=Crew\n");
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<QDialog*>(w) && w->isVisible());
    EXPECT_EQ(program.displays(), nullptr);
}

// An empty data root, as a first start finds it.
class SurveyFirstStartTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        tmp.write("systemType.ncf", "62");
        platform::MessageBoxService::instance().clearRecords();
        platform::setDriveRoot(tmp.file("drives"));
        root = tmp.path() / "drives" / "C" / "Users" / "Public" / "Desktop" / "My Sonar Data";
        std::filesystem::create_directories(root);
    }
    void TearDown() override {
        platform::setDriveRoot("");
        InFolderTest::TearDown();
    }

    // Creates the survey "Harbour" in the new-survey dialog and gives its new settings file
    // this test's own ports: no sonar, free ports.
    int createHarbour(QDialog& dialog) const {
        const int result = test::typeAndClick({{NerrinNewSurvey::kName, "Harbour"}}, NerrinNewSurvey::kCreate)(dialog);
        std::ofstream(root / "Harbour" / "QuorvaneLastNerrin.Okg", std::ios::app)
            << "[Message]\nEnableNetworkIO=0\n" << test::topsidePortsAnyFree();
        return result;
    }

    std::filesystem::path root;
};

TEST_F(SurveyFirstStartTest, BackInTheNewTeamDialogEndsTheProgramWithZero) {
    ui::ScriptedModalRunner dialogs;
    dialogs.answer(test::click(NerrinDialog::kBack));
    Program program({.modalRunner = &dialogs});
    const startup::StartupOutcome outcome = program.start({});
    EXPECT_EQ(outcome.result, startup::StartupResult::Exit);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(dialogs.titles(), std::vector<std::string>{"Quorvane Nerrin - Create a New Team"});
    EXPECT_EQ(test::TempDir::read((root / "survey.ini").string()), "[Survey]\nName=\n\n[Team]\nName=\n");
    EXPECT_EQ(program.displays(), nullptr);
    EXPECT_TRUE(platform::MessageBoxService::instance().records().empty());
}

// A team name of 50 four-byte characters (200 bytes) is cut before the 32nd, whole, and the
// dialog shows the cut name and says so before the team is made under it.
TEST_F(SurveyFirstStartTest, ALongTeamNameIsCutAtACharacterAndShownBeforeItIsMade) {
    std::string typed;
    for (int i = 0; i < 50; ++i) typed += "\xF0\x9F\x90\x9F";
    const std::string kept = typed.substr(0, 31 * 4);
    ui::ScriptedModalRunner dialogs;
    std::string status, shown;
    dialogs.answer([&](QDialog& dialog) {
        test::typeAndClick({{NerrinTeamForm::kNameEdit, typed}}, NerrinTeamForm::kCreate)(dialog);
        if (auto* label = dialog.findChild<QLabel*>(QString::number(NerrinDialog::kStatus)))
            status = label->text().toStdString();
        if (auto* edit = dialog.findChild<QLineEdit*>(QString::number(NerrinTeamForm::kNameEdit)))
            shown = edit->text().toStdString();
        return test::click(NerrinTeamForm::kCreate)(dialog);
    });
    dialogs.answer(test::click(NerrinStartDialog::kStartNew));
    dialogs.answer([&](QDialog& dialog) { return createHarbour(dialog); });
    Program program({.modalRunner = &dialogs});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    EXPECT_EQ(status, "Team Name Cut To 127 Bytes");
    EXPECT_EQ(shown, kept);
    const std::string title = program.mainFrame()->title();
    EXPECT_NE(title.find("  " + kept + "   -   Harbour "), std::string::npos) << title;
    EXPECT_NE(test::TempDir::read((root / "Teams" / (kept + ".team")).string()).find("\nName=" + kept + "\n"),
              std::string::npos);
    program.exit(startup::ExitKind::DontSaveSettings);
}

// Names that cannot be one folder entry, typed in the new-team and new-survey dialogs of the
// running program: Create says why in the dialog and makes nothing, and a good name then runs
// the program.
TEST_F(SurveyFirstStartTest, CreateSaysWhyANameThatIsNoFolderEntryIsRefused) {
    struct Row {
        std::string typed;
        std::string team;
        std::string survey;
    };
    const Row rows[] = {
        {"..", "Team Name Begins With A Dot", "Survey Name Begins With A Dot"},
        {"..\\..\\evil", "Team Name Holds A Backslash", "Survey Name Holds A Backslash"},
        {"..\\x", "Team Name Holds A Backslash", "Survey Name Holds A Backslash"},
        {" lead", "Team Name Begins With A Blank", "Survey Name Begins With A Blank"},
    };
    std::vector<std::string> teamSaid, surveySaid;
    const auto tryEach = [&](QDialog& dialog, int edit, int create, std::vector<std::string>& said) {
        for (const Row& row : rows) {
            test::typeAndClick({{edit, row.typed}}, create)(dialog);
            auto* label = dialog.findChild<QLabel*>(QString::number(NerrinDialog::kStatus));
            said.push_back(label ? label->text().toStdString() : std::string("(no status)"));
        }
    };
    ui::ScriptedModalRunner dialogs;
    dialogs.answer([&](QDialog& dialog) {
        tryEach(dialog, NerrinTeamForm::kNameEdit, NerrinTeamForm::kCreate, teamSaid);
        return test::typeAndClick({{NerrinTeamForm::kNameEdit, "Crew"}}, NerrinTeamForm::kCreate)(dialog);
    });
    dialogs.answer(test::click(NerrinStartDialog::kStartNew));
    dialogs.answer([&](QDialog& dialog) {
        tryEach(dialog, NerrinNewSurvey::kName, NerrinNewSurvey::kCreate, surveySaid);
        return createHarbour(dialog);
    });
    Program program({.modalRunner = &dialogs});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    std::vector<std::string> teamWant, surveyWant;
    for (const Row& row : rows) {
        teamWant.push_back(row.team);
        surveyWant.push_back(row.survey);
    }
    EXPECT_EQ(teamSaid, teamWant);
    EXPECT_EQ(surveySaid, surveyWant);
    // Nothing was made for a refused name, in the data root or beside it.
    EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "evil"));
    EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "x"));
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(root / "Teams")) made.push_back(entry.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{"Crew.team"});
    const std::optional<SurveyRecord> survey = program.surveys().getActiveSurvey();
    ASSERT_TRUE(survey);
    EXPECT_EQ(survey->name, "Harbour");
    program.exit(startup::ExitKind::DontSaveSettings);
}

TEST_F(SurveyFirstStartTest, ATeamAndASurveyMadeInTheDialogsRunTheProgram) {
    ui::ScriptedModalRunner dialogs;
    dialogs.answer(test::typeAndClick({{NerrinTeamForm::kNameEdit, "Crew"}}, NerrinTeamForm::kCreate));
    dialogs.answer(test::click(NerrinStartDialog::kStartNew));
    const std::filesystem::path folder = root / "Harbour";
    dialogs.answer([&](QDialog& dialog) { return createHarbour(dialog); });
    Program program({.modalRunner = &dialogs});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    EXPECT_TRUE(platform::MessageBoxService::instance().records().empty());
    EXPECT_EQ(dialogs.titles(), (std::vector<std::string>{"Quorvane Nerrin - Create a New Team", "Quorvane Nerrin",
                                                          "Quorvane Nerrin - Start a New Survey"}));
    const std::string title = program.mainFrame()->title();
    ASSERT_GE(title.size(), std::string("  Crew   -   Harbour ").size());
    EXPECT_EQ(title.substr(title.size() - std::string("  Crew   -   Harbour ").size()), "  Crew   -   Harbour ") << title;
    EXPECT_EQ(program.app().lastUsedFile(), std::string(kFolder) + "\\QuorvaneLastNerrin.Okg");
    EXPECT_TRUE(std::filesystem::exists(folder / "QuorvaneLastNerrin.Okg"));
    EXPECT_EQ(program.storage().getStorageControl().recordDir, kFolder);
    // The new team's feet and miles per hour, "Car Search" by default: 100 and 200 feet.
    const std::optional<SurveyRecord> survey = program.surveys().getActiveSurvey();
    ASSERT_TRUE(survey);
    EXPECT_EQ(survey->surveyType, 3);
    EXPECT_FLOAT_EQ(survey->highFrequencyRange, 100.0f);
    EXPECT_FLOAT_EQ(survey->lowFrequencyRange, 200.0f);
    EXPECT_EQ(survey->paletteFile, "gray_nl2.okl");
    program.exit(startup::ExitKind::DontSaveSettings);
    EXPECT_EQ(test::TempDir::read((root / "survey.ini").string()), "[Survey]\nName=Harbour\n\n[Team]\nName=Crew\n");
}

}  // namespace
}  // namespace qv

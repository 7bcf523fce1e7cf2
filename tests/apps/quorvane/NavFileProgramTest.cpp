// The whole program with its windows (offscreen) against the sonar stand-in pinging its
// sub-bottom subsystem: the operator checks "Record Nav File" on the control bar's Nav File
// page, and the navigation file holds one line per half second of the stand-in's pings; the
// page names the file as a path of this machine and asks for a folder none was chosen for
// without calling it an error.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "apps/quorvane/Program.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "display/window/DisplayWindowCore.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/PropPageNavFileControl.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "ui/FileChooser.h"

namespace qv {
namespace {

constexpr int kType = 5;

// The ping number of every line of a navigation file.
std::vector<int> pingsOf(const std::filesystem::path& file) {
    std::vector<int> pings;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i <= 10 && fields >> field; ++i)
            if (i == 10) pings.push_back(std::stoi(field));
    }
    return pings;
}

class NavFileProgram : public ::testing::Test {
protected:
    NavFileProgram() { std::filesystem::create_directories(navFolder); }
    static standin::SonarStandinOptions sonarOptions() {
        standin::SonarStandinOptions options;
        options.model.sonarType = 5;
        options.model.subsystems = {{0, true}};
        options.scene.subBottomSamples = 256;
        // The sub-bottom slot may transmit only with its configured pulse in the sonar's list.
        options.model.pulses = {{"Chirp 2-8 kHz", 0, 50, 100, 0.010f, 7, "Chirp 2-8 kHz, 10 ms"}};
        return options;
    }
    // Starts the program against the stand-in with these "NavFile" settings lines, choosing
    // files with chooser; the real Nav File page, made the tab the operator sees.
    ControlBarPageWidget* start(const std::string& navFileSettings, ui::FileChooser* chooser = nullptr) {
        EXPECT_TRUE(sonar.start());
        const std::string startupFile = test::writeProgramFiles(
            folder, kType,
            test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) +
                "[SBSonar0]\nPulse=Chirp 2-8 kHz\n[NavFile]\n" + navFileSettings);
        program = std::make_unique<Program>(ProgramOptions{.startupFile = startupFile, .fileChooser = chooser});
        program->setShutdownWait([](int64_t) {});
        EXPECT_EQ(program->start({}).result, startup::StartupResult::Run);
        if (!program->displays()) return nullptr;
        DisplayWindow* window = program->displays()->window();
        auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::NavFile));
        if (page) window->controlSheet()->setCurrentWidget(page);
        return page;
    }
    static QCheckBox* recordCheck(ControlBarPageWidget& page) {
        return qobject_cast<QCheckBox*>(page.control(PropPageNavFileControl::RecordNavFile));
    }
    static std::string statusText(ControlBarPageWidget& page) {
        return qobject_cast<QLabel*>(page.control(PropPageNavFileControl::Status))->text().toStdString();
    }
    ~NavFileProgram() override {
        if (program && !program->exited()) program->exit(startup::ExitKind::DontSaveSettings);
    }

    test::TempDir tmp;
    const std::string folder = tmp.path().string();
    const std::string navFolder = folder + "/nav";
    standin::SonarStandin sonar{sonarOptions()};
    std::unique_ptr<Program> program;
};

TEST_F(NavFileProgram, RecordNavFileWritesALinePerHalfSecondOfPings) {
    ControlBarPageWidget* page = start("FileName=survey\nFileDirecotry=" + navFolder + "\n");
    ASSERT_NE(page, nullptr) << "the real Nav File page";
    EXPECT_TRUE(program->navFileRecorder().running()) << "started with the last start-up steps";
    ASSERT_NE(dynamic_cast<PropPageNavFileControl*>(&page->page()), nullptr);
    QCheckBox* check = recordCheck(*page);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    ASSERT_TRUE(check->isChecked());

    // Transmit may be switched on once the sonar's pulse list holds the configured pulse, as
    // "Turn Transmit On" is: switched on before, the sub-bottom page would switch it off again.
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return program->displays()->window()->core().isTransmitCommandEnabled();
    }));
    program->sonar()->changeSlot(0, [&](SubsystemConfig& slot0) {
        slot0.SonarOn = 1;
    });

    const std::filesystem::path file = std::filesystem::path(navFolder) / "survey.SB.nav";
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return pingsOf(file).size() >= 4;
    }, 60'000));
    EXPECT_EQ(program->navFileRecorder().getStatus(0), NavFileRecorder::kOk);
    EXPECT_EQ(program->navFileRecorder().getFileName(0), navFolder + "\\survey.SB.nav");
    // The page shows the file as a path of this machine (at its next refresh).
    EXPECT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return statusText(*page) == navFolder + "/survey.SB.nav\n";
    })) << statusText(*page);
    // The stand-in stamps each ping with the time it was due, one ping interval apart (from the
    // rate or range the program set): a line is the first ping at least half a second after
    // the previous line's.
    const int64_t interval = sonar.model().intervalMs(0);
    ASSERT_GT(interval, 0);
    const int every = static_cast<int>((500 + interval - 1) / interval);
    const std::vector<int> pings = pingsOf(file);
    for (size_t i = 1; i < pings.size(); ++i) EXPECT_EQ(pings[i] - pings[i - 1], every) << i << " at " << interval << " ms";

    program->exit(startup::ExitKind::DontSaveSettings);
    EXPECT_FALSE(program->navFileRecorder().running());
}

// No folder chosen yet: ticking "Record Nav File" opens the folder chooser with no error on the
// page; the folder chosen there takes the file, which the page names with this machine's
// separator throughout.
TEST_F(NavFileProgram, TickingWithoutAFolderAsksForOneAndShowsTheFileAsAPathOfThisMachine) {
    ui::ScriptedFileChooser chooser;
    chooser.answer(navFolder);
    ControlBarPageWidget* page = start("", &chooser);
    ASSERT_NE(page, nullptr);
    std::string whileAsked;
    chooser.whileOpen([&](const ui::FileRequest&) { whileAsked = statusText(*page); });
    QCheckBox* check = recordCheck(*page);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    ASSERT_EQ(chooser.requests().size(), 1u);
    EXPECT_EQ(whileAsked.find("Error"), std::string::npos) << whileAsked;
    ASSERT_TRUE(check->isChecked());
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return statusText(*page).ends_with(".SB.nav\n");
    })) << statusText(*page);
    const std::string shown = statusText(*page);
    EXPECT_EQ(shown.rfind(navFolder + "/", 0), 0u) << shown;
    EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
}

}  // namespace
}  // namespace qv

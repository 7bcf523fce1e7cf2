// What a new operator meets first in the running program (system type 75, links off): where the
// keyboard starts, and where the folder and file choosers of the control bar open before any
// folder was chosen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <filesystem>
#include <thread>

#include "apps/quorvane/Program.h"
#include "common/settings/IniStore.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/DiskPageWidget.h"
#include "pages/PropPageNavFileControl.h"
#include "platform/NativePath.h"
#include "ui/FileChooser.h"
#include "tests/apps/quorvane/GantorInFolderTest.h"
#include "tests/support/TopsidePorts.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

class FirstStepsProgramTest : public test::GantorInFolderTest {
protected:
    // Whether a chooser's first folder is the record folder.
    bool opensAtRecordFolder(const std::string& initialFolder) const {
        std::error_code error;
        return std::filesystem::equivalent(initialFolder, tmp.path() / "rec", error);
    }
    // The Nav File page of the running program and its "Record Nav File" switch, which opens
    // the folder chooser while no folder was chosen.
    struct NavFileSwitch {
        ControlBarPageWidget* page = nullptr;
        QCheckBox* record = nullptr;
    };
    static NavFileSwitch navFileSwitch(Program& program) {
        ControlBar& bar = program.displays()->window()->core().controlBar();
        NavFileSwitch s;
        s.page = dynamic_cast<ControlBarPageWidget*>(bar.page(ControlPageId::NavFile));
        if (s.page) s.record = qobject_cast<QCheckBox*>(s.page->control(PropPageNavFileControl::RecordNavFile));
        return s;
    }
};

// The keyboard starts on the display area: a key typed first changes no range (the toolbar's
// first box took the focus with its value selected, so the first digit replaced the range).
TEST_F(FirstStepsProgramTest, TheKeyboardStartsWhereAKeyChangesNothing) {
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(qobject_cast<ui::ValueBox*>(focus), nullptr) << focus->objectName().toStdString();
    EXPECT_EQ(focus->objectName().toStdString(), "displayArea");
    program.exit(startup::ExitKind::DontSaveSettings);
}

// Ticking "Record Nav File" with no folder chosen yet opens the folder chooser, with no error
// for a choice not yet made, at the record folder in force (not at the root of the file system); the
// playback chooser of the Disk page opens there too before any file was played.
TEST_F(FirstStepsProgramTest, ChoosersOpenAtTheRecordFolderBeforeAnyFolderWasChosen) {
    ui::ScriptedFileChooser files;
    Program program(ProgramOptions{.fileChooser = &files});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    ControlBar& bar = program.displays()->window()->core().controlBar();

    const NavFileSwitch nav = navFileSwitch(program);
    ControlBarPageWidget* navFile = nav.page;
    QCheckBox* record = nav.record;
    ASSERT_NE(record, nullptr);
    std::string statusWhileOpen;
    files.whileOpen([&](const ui::FileRequest&) {
        statusWhileOpen = navFile->page().find(PropPageNavFileControl::Status)->text;
    });
    record->click();  // cancelled: no answer
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_TRUE(opensAtRecordFolder(files.requests()[0].initialFolder)) << files.requests()[0].initialFolder;
    EXPECT_EQ(statusWhileOpen.find("Error"), std::string::npos) << statusWhileOpen;
    EXPECT_FALSE(record->isChecked()) << "a cancelled chooser leaves the switch off";
    files.whileOpen({});

    auto* disk = dynamic_cast<DiskPageWidget*>(bar.page(ControlPageId::Playback));
    ASSERT_NE(disk, nullptr);
    qobject_cast<QAbstractButton*>(disk->control(proppagePlayback::PlaybackBrowse))->click();
    ASSERT_EQ(files.requests().size(), 2u);
    EXPECT_TRUE(opensAtRecordFolder(files.requests()[1].initialFolder)) << files.requests()[1].initialFolder;
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The operator's click that opens a chooser holds no settings pass while the chooser is open: a
// setting another thread writes meanwhile is in the settings file on disk at once, not kept in
// memory until the operator answers (a crash meanwhile would lose it).
TEST_F(FirstStepsProgramTest, ASettingWrittenWhileAChooserIsOpenIsOnDiskAtOnce) {
    ui::ScriptedFileChooser files;
    Program program(ProgramOptions{.fileChooser = &files});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    QCheckBox* record = navFileSwitch(program).record;
    ASSERT_NE(record, nullptr);

    const std::string settingsFile = tmp.file("QuorvaneLastGantor.Okg");
    std::string onDiskWhileOpen;
    files.whileOpen([&](const ui::FileRequest&) {
        std::thread writer([&] { EXPECT_TRUE(settings::IniStore::global().write(settingsFile, "Writer", "Key", "1")); });
        writer.join();
        onDiskWhileOpen = test::TempDir::read(settingsFile);
    });
    record->click();  // cancelled: no answer
    ASSERT_EQ(files.requests().size(), 1u) << "the chooser opened";
    EXPECT_NE(onDiskWhileOpen.find("[Writer]\nKey=1\n"), std::string::npos) << onDiskWhileOpen;
    files.whileOpen({});
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv

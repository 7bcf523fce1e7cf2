// The main frame's window and dialog commands in the running program, for every system type
// the program admits: every menu item and toolbar button has a handler, and each window
// command the type's menus carry opens the window class of its row for the type, showing its
// lists and title whole once refreshed, and closes it on a second press.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "core/app/SystemTypeTable.h"
#include "core/sonarif/SonarAccess.h"
#include "core/sonarif/SonarIF.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "mainframe/LeastChildWindow.h"
#include "mainframe/WindowCommandTable.h"
#include "platform/NativePath.h"
#include "tests/apps/quorvane/AdmittedTypes.h"
#include "tests/apps/quorvane/HarbourSurvey.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/FreePort.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/WholeTexts.h"

namespace qv {
namespace {

class WindowCommandsProgramTest : public test::InFolderTest {
protected:
    void TearDown() override {
        platform::setDriveRoot("");
        InFolderTest::TearDown();
    }

    // The files of a start on the type, links off.
    void writeFiles(int type) {
        tmp.write("systemType.ncf", std::to_string(type));
        tmp.write(std::string(systemTypeRow(SystemType{type}).lastUsedName).substr(1),
                  "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    }

    // What the type's menus and toolbars carry, checked on the running program.
    static void checkCommands(Program& program) {
        // The type it runs as (an admitted type may run as another).
        const SystemType type = program.app().systemType.load();
        CMainFrame& frame = *program.mainFrame();
        const std::vector<int> ids = frame.commands().idsWithActions();
        for (int id : ids) EXPECT_TRUE(frame.commands().hasHandler(id)) << "type " << type << " command " << id;

        const WindowChoice choice{.systemType = type,
                                  .expandedSerialOptions = program.general().ExpandedSerialOptions.load() == 1};
        for (const WindowCommand& c : windowCommands()) {
            if (!std::binary_search(ids.begin(), ids.end(), c.id)) continue;
            SCOPED_TRACE("type " + std::to_string(systemTypeNumber(type)) + " command " + std::to_string(c.id));
            switch (c.rule) {
                case WindowCommandRule::Toggle:
                case WindowCommandRule::Readout:
                case WindowCommandRule::PulseCalibration: {
                    const std::optional<ChildRow> row = c.row(choice);
                    // A model the command has no window for (no "&Display" dialog on some
                    // types) shows the item greyed.
                    EXPECT_EQ(frame.commands().isEnabled(c.id), row.has_value());
                    if (!row) break;
                    ASSERT_TRUE(frame.triggerCommand(c.id));
                    ui::ChildWindow* window = frame.children().window(*row);
                    ASSERT_NE(window, nullptr);
                    EXPECT_EQ(window->objectName().toStdString(), childRowSpec(*row).className);
                    EXPECT_EQ(dynamic_cast<const LeastChildWindow*>(window), nullptr)
                        << childRowSpec(*row).className << " is still the least window (its class has not been plugged in)";
                    // Most lists are filled by the first refresh, after the window was shown.
                    window->refresh();
                    test::expectWholeTexts(*window, std::string(childRowSpec(*row).className));
                    ASSERT_TRUE(frame.triggerCommand(c.id));
                    EXPECT_FALSE(frame.children().isOpen(*row));
                    break;
                }
                case WindowCommandRule::ImageCapture:
                    ASSERT_TRUE(frame.triggerCommand(c.id));
                    ASSERT_TRUE(frame.children().isOpen(ChildRow::ConfigImageCapture, c.argument));
                    frame.children().window(ChildRow::ConfigImageCapture, c.argument)->refresh();
                    test::expectWholeTexts(*frame.children().window(ChildRow::ConfigImageCapture, c.argument),
                                           "image capture " + std::string(c.name));
                    ASSERT_TRUE(frame.triggerCommand(c.id));
                    EXPECT_FALSE(frame.children().isOpen(ChildRow::ConfigImageCapture, c.argument));
                    break;
                case WindowCommandRule::Plugged: {
                    // The diagnostic window: shown, hidden, shown again, never destroyed.
                    const ChildRow row = program.general().HalvernPort.load() != 0 ? ChildRow::DiagnosticInfoHalvern
                                                                                     : ChildRow::DiagnosticInfoSonar;
                    ASSERT_TRUE(frame.triggerCommand(c.id));
                    ASSERT_TRUE(frame.children().isOpen(row));
                    EXPECT_TRUE(frame.children().window(row)->isVisible());
                    ASSERT_TRUE(frame.triggerCommand(c.id));
                    ASSERT_TRUE(frame.children().isOpen(row));
                    EXPECT_FALSE(frame.children().window(row)->isVisible());
                    break;
                }
                default:
                    // Play and fast forward are greyed while a slot transmits (a type may start
                    // with its sonar on); every other command is enabled.
                    if (c.id == cmd::kPlayback || c.id == cmd::kFastForward)
                        EXPECT_EQ(frame.commands().isEnabled(c.id), !anySlotTransmits(*program.sonar()));
                    else
                        EXPECT_TRUE(frame.commands().isEnabled(c.id));
                    break;
            }
        }
    }
};

// One admitted type per test: the types are shared out over several tests of this program (its
// own sharding), each short enough for a busy machine.
class EveryAdmittedType : public WindowCommandsProgramTest, public testing::WithParamInterface<int> {};

TEST_P(EveryAdmittedType, CommandsOpenTheirWindows) {
    const int type = GetParam();
    writeFiles(type);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run) << "type " << type;
    checkCommands(program);
    program.exit(startup::ExitKind::DontSaveSettings);
}

INSTANTIATE_TEST_SUITE_P(AdmittedTypes, EveryAdmittedType, testing::ValuesIn(test::admittedTypes()),
                         [](const testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });

// The survey edition runs with a survey; its start dialog is a modal window of the same forms.
TEST_F(WindowCommandsProgramTest, TheSurveyEditionsCommandsOpenTheirWindows) {
    tmp.write("systemType.ncf", "62");
    test::makeHarbourSurvey(tmp, test::freeLoopbackPort());
    ui::ScriptedModalRunner dialogs;
    int startDialogs = 0;
    dialogs.answer([&startDialogs, continueLast = test::click(NerrinStartDialog::kContinueLast)](QDialog& dialog) {
        ++startDialogs;
        test::expectWholeTexts(dialog, dialog.objectName().toStdString());
        return continueLast(dialog);
    });
    Program program({.modalRunner = &dialogs});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    EXPECT_EQ(startDialogs, 1);
    checkCommands(program);
    program.exit(startup::ExitKind::DontSaveSettings);
}

// "ExpandedSerialOptions" 1 gives the expanded serial dialog on the multi-pulse model too.
TEST_F(WindowCommandsProgramTest, ExpandedSerialOptionsOpensTheExpandedDialog) {
    tmp.write("systemType.ncf", "1");
    tmp.write(std::string(systemTypeRow(SystemType{1}).lastUsedName).substr(1),
              "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    program.general().ExpandedSerialOptions = 1;
    ASSERT_TRUE(program.mainFrame()->triggerCommand(cmd::kSerialPorts));
    EXPECT_TRUE(program.mainFrame()->children().isOpen(ChildRow::ConfigSerialC));
    EXPECT_FALSE(program.mainFrame()->children().isOpen(ChildRow::ConfigSerial));
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv

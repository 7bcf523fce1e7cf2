// The sound speed typed in Configure Displays, in the whole program against the sonar
// stand-in (system type 75): where the pings carry no sound speed of their own the typed one
// sticks (the dialog opened again shows it, the status line's "SV" too); where the sonar's
// pings carry their own, that one is in use, and the dialog says so beside the box.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "apps/quorvane/Program.h"
#include "core/settings/GeneralSettings.h"
#include "dialogs/display/DisplayDialogTable.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/StandinLinks.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

class SoundSpeedProgramTest : public test::InFolderTest {};

// The status lines' "SV" item as shown, or empty.
std::string shownSv(CMainFrame& frame) {
    for (CColorStatusBar* bar : {frame.statusBar(), MainFrameProbe::statusBar2(frame)}) {
        if (!bar) continue;
        for (int i = 0; i < bar->paneCount(); ++i) {
            const std::string text = bar->paneText(i).toStdString();
            for (auto at = text.find("SV:"); at != std::string::npos; at = text.find("SV:", at + 1)) {
                if (at == 0 || text[at - 1] == ' ') return text.substr(at, 9);  // not "SSV:"
            }
        }
    }
    return {};
}

TEST_F(SoundSpeedProgramTest, TheTypedSoundSpeedSticksUnlessThePingsCarryTheSonarsOwn) {
    struct Case {
        bool sonarCarries;
        const char* shownAfterReopen;
        const char* sv;
        const char* note;
    };
    const Case cases[] = {
        {false, "1490", "SV:  1490", ""},
        {true, "1500", "SV:  1500", "In use: the sonar's own, carried by its pings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sonarCarries);
        standin::SonarStandinOptions options;
        options.model.sonarType = 42;
        options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
        options.scene.soundSpeedInHeader = c.sonarCarries;
        options.scene.sideScanSamples = 256;
        // Pings whatever the program commands: the display is what this test looks at.
        options.ownPings = {{20, 50}};
        options.keepOwnPings = true;
        standin::SonarStandin sonar(options);
        ASSERT_TRUE(sonar.start());
        tmp.write("systemType.ncf", "75");
        tmp.write("QuorvaneLastGantor.Okg",
                  test::sonarLinkSections(sonar) + "[Message]\nEnableTimeSync=0\n" + test::topsidePortsAnyFree());
        Program program;
        program.setShutdownWait([](int64_t) {});
        ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
        CMainFrame& frame = *program.mainFrame();
        ASSERT_TRUE(waitProcessing([&] { return program.waterfallLines() > 4; }, 20'000));

        // Typed and entered, then Done.
        ASSERT_TRUE(frame.triggerCommand(cmd::kDisplayConfiguration));
        auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(ChildRow::ConfigDisplayGantor));
        ASSERT_NE(dialog, nullptr);
        auto* box = qobject_cast<ui::ValueBox*>(dialog->control(displayctl::kSoundSpeedBox));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "1490");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(program.general().WaterSoundSpeed.load(), 1490.0f);
        qobject_cast<QPushButton*>(dialog->control(1))->click();
        ASSERT_TRUE(waitProcessing([&] { return !frame.children().isOpen(ChildRow::ConfigDisplayGantor); }));

        // More pings are shown; the dialog opened again shows the sound speed in force.
        const int64_t shown = program.waterfallLines();
        ASSERT_TRUE(waitProcessing([&] { return program.waterfallLines() > shown + 4; }, 20'000));
        ASSERT_TRUE(waitProcessing([&] { return shownSv(frame) == c.sv; })) << "'" << shownSv(frame) << "'";
        ASSERT_TRUE(frame.triggerCommand(cmd::kDisplayConfiguration));
        dialog = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(ChildRow::ConfigDisplayGantor));
        ASSERT_NE(dialog, nullptr);
        dialog->refresh();
        box = qobject_cast<ui::ValueBox*>(dialog->control(displayctl::kSoundSpeedBox));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().trimmed().toStdString(), c.shownAfterReopen);
        auto* note = qobject_cast<QLabel*>(dialog->control(displayctl::kSoundSpeedSource));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text().toStdString(), c.note);
        EXPECT_EQ(program.general().WaterSoundSpeed.load(), 1490.0f) << "the typed value is kept for pings without one";
        program.exit(startup::ExitKind::DontSaveSettings);
    }
}

}  // namespace
}  // namespace qv

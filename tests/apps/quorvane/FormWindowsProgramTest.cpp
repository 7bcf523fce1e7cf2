// The windows built on the form framework, opened through the real main frame of a running
// program: each display configuration dialog row and each bathymetry display row of the
// frame's child-window table (plugged by their folders' install functions), the Nav File page
// of the control bar, and the exit closing every installed window.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <vector>

#include "apps/quorvane/Program.h"
#include "bathymetry/ui/BathyDisplayBase.h"
#include "dialogs/display/ConfigDisplay.h"
#include "display/window/ControlBar.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/PropPageNavFileControl.h"
#include "tests/apps/quorvane/MainFrameFixture.h"
#include "tests/support/TempDir.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {
namespace {

class FormWindowsProgramTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        // A sub-bottom type: its own display dialog is configDisplaySB, its control bar has the
        // Nav File page.
        tmp.write("systemType.ncf", "5");
        wiring = std::make_unique<Program>();
        wiring->setShutdownWait([](int64_t) {});
        ASSERT_EQ(wiring->start({}).result, startup::StartupResult::Run);
        frame = wiring->mainFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        wiring.reset();
        MainFrameTest::TearDown();
    }

    std::unique_ptr<Program> wiring;
    CMainFrame* frame = nullptr;
};

TEST_F(FormWindowsProgramTest, EveryDisplayDialogOpensAsAFormOnTheDisplaysDocument) {
    ChildWindows& children = frame->children();
    for (const DisplayDialogSpec& spec : displayDialogSpecs()) {
        const ChildRow row = displayDialogRow(spec.kind);
        ASSERT_TRUE(children.toggle(row)) << spec.className;
        auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(children.window(row));
        ASSERT_NE(dialog, nullptr) << spec.className;
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->objectName().toStdString(), spec.className);
        EXPECT_EQ(dialog->windowTitle(), "Configure Displays");
        EXPECT_EQ(qobject_cast<QPushButton*>(dialog->control(1))->text(), spec.okButton ? "OK" : "Done");
        auto& model = dynamic_cast<ConfigDisplay&>(dialog->model());
        EXPECT_EQ(model.document(), wiring->displays()->document()) << spec.className;
        for (const ui::ToolTipText& tip : displayDialogToolTips(spec)) {
            ASSERT_NE(dialog->control(tip.id), nullptr) << spec.className << " id " << tip.id;
            EXPECT_EQ(dialog->control(tip.id)->toolTip().toStdString(), tip.text) << spec.className;
        }
        // The first refresh fills the subsample lists.
        dialog->refresh();
        dialog->adjustSize();
        EXPECT_TRUE(dialog->grab().save(
            QString::fromStdString((test::testOutputDir() / (std::string(spec.className) + ".png")).string())));
        for (const DisplayGroupSpec& g : spec.groups) {
            if (g.subsample) {
                EXPECT_EQ(qobject_cast<QComboBox*>(dialog->control(g.subsample))->count(), 4);
            }
        }
        EXPECT_FALSE(children.toggle(row)) << "the second toggle closes it";
        EXPECT_FALSE(children.isOpen(row));
    }
    // "&Display" opens the type's own.
    ASSERT_TRUE(frame->triggerCommand(cmd::kDisplayConfiguration));
    EXPECT_TRUE(children.isOpen(ChildRow::ConfigDisplaySB));
}

TEST_F(FormWindowsProgramTest, EveryBathymetryDisplayRowHasItsDisplay) {
    ChildWindows& children = frame->children();
    for (ChildRow row : {ChildRow::BathyInterferometryDisplay, ChildRow::BathyBinningDisplay, ChildRow::SeafloorDisplay,
                         ChildRow::BathyUncertaintyDisplay}) {
        ASSERT_TRUE(children.toggle(row));
        EXPECT_NE(dynamic_cast<BathyDisplayBase*>(children.window(row)), nullptr)
            << childRowSpec(row).className;
        children.toggle(row);
        EXPECT_FALSE(children.isOpen(row));
    }
}

TEST_F(FormWindowsProgramTest, TheNavFilePageIsAFormInTheControlBar) {
    auto* page = dynamic_cast<ControlBarPageWidget*>(
        wiring->displays()->window()->core().controlBar().page(ControlPageId::NavFile));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(dynamic_cast<PropPageNavFileControl*>(&page->page()), nullptr);
    EXPECT_EQ(page->control(PropPageNavFileControl::RecordNavFile)->toolTip(), "Record Nav File when checked");
    EXPECT_EQ(page->control(PropPageNavFileControl::ChooseFolder)->toolTip(), "Select Folder dialog for nav files");
    EXPECT_NE(qobject_cast<QLabel*>(page->control(PropPageNavFileControl::Status)), nullptr);
}

// The exit closes the installed windows with the displays window, before the document they
// write goes.
TEST_F(FormWindowsProgramTest, TheExitClosesEveryInstalledWindow) {
    ChildWindows& children = frame->children();
    ASSERT_TRUE(frame->triggerCommand(cmd::kDisplayConfiguration));
    ASSERT_TRUE(children.toggle(ChildRow::SeafloorDisplay));
    // Whether the displays window (and its document) still existed when each window went.
    std::vector<bool> documentAtClose;
    for (ChildRow row : {ChildRow::ConfigDisplaySB, ChildRow::SeafloorDisplay}) {
        ASSERT_NE(children.window(row), nullptr);
        QObject::connect(children.window(row), &QObject::destroyed,
                         [&] { documentAtClose.push_back(wiring->displays() != nullptr); });
    }
    wiring->exit(startup::ExitKind::DontSaveSettings);
    EXPECT_EQ(documentAtClose, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace qv

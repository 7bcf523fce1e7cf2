// The bathymetry configuration dialogs in the running program with its windows, on a
// bathymetric type against the sonar stand-in: a saved layout reopens the basic dialog, what is
// typed there reaches the binning settings and goes out once on the command bus, and the
// "&Bathymetry" menu's commands open, replace and close the three dialogs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <atomic>

#include "bathymetry/ui/BathymetricProcessingConfigurationDialog.h"
#include "core/bus/BusObservation.h"
#include "core/settings/BathyBinningSettings.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

namespace c = bathyctl;

class BinningMessages final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (m && m->header.type == BathyBinningSettingsMessage) ++count;
    }
    std::atomic<int> count{0};
};

bool settle(const std::function<bool()>& done) {
    return test::waitUntil([&] {
        QApplication::processEvents();
        return done();
    });
}

TEST(BathyDialogsProgram, ASavedLayoutReopensTheBasicDialogAndTheMenuOpensAndReplacesTheDialogs) {
    test::BathyProgramRig rig("localProcessor=0\n", nullptr, test::BathyProgramRig::standinOptions(),
                              test::BathyProgramRig::kSystemType, "[BathyParametersPosition]\nvisible=1\n");
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    ChildWindows& windows = frame->children();
    auto dialogOf = [&](ChildRow row) { return dynamic_cast<ui::ModelessConfigDialog*>(windows.window(row)); };

    ui::ModelessConfigDialog* basic = dialogOf(ChildRow::BathyBasicConfiguration);
    ASSERT_NE(basic, nullptr) << "the saved layout reopened the basic dialog";
    EXPECT_EQ(basic->windowTitle(), "Basic Bathymetric Controls");
    EXPECT_TRUE(basic->isVisible());
    EXPECT_FALSE(windows.isOpen(ChildRow::BathyAdvancedConfiguration));

    // Distance binning, then a bin size typed into its box: one binning message for the size.
    BinningMessages sent;
    BusObservation onCommands(program.network().commandBus(), sent);
    auto* distance = qobject_cast<QAbstractButton*>(basic->control(c::kDistanceBinning));
    ASSERT_NE(distance, nullptr);
    ASSERT_TRUE(settle([&] { return distance->isEnabled(); }));
    distance->click();
    ASSERT_TRUE(settle([&] { return sent.count.load() >= 1; }));
    ASSERT_EQ(program.binning().binningMethod.load(), 1);
    ASSERT_TRUE(settle([&] { return basic->control(c::kDistanceBin)->isVisible(); })) << "the pass laid it out";
    sent.count = 0;
    auto* box = qobject_cast<ui::ValueBox*>(basic->control(c::kDistanceBin));
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, "0.5");
    box->commit();
    EXPECT_FLOAT_EQ(program.binning().distanceBinSize.load(), 0.5f);
    EXPECT_FLOAT_EQ(program.binning().swathWidth.load(), 400.0f);
    EXPECT_EQ(box->text(), " 0.50");
    ASSERT_TRUE(settle([&] { return sent.count.load() >= 1; }));
    EXPECT_EQ(sent.count.load(), 1);

    // The advanced dialog replaces the basic one; the basic one leaves the advanced one open.
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathyAdvancedControls));
    EXPECT_FALSE(windows.isOpen(ChildRow::BathyBasicConfiguration));
    ui::ModelessConfigDialog* advanced = dialogOf(ChildRow::BathyAdvancedConfiguration);
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(advanced->windowTitle(), "Advanced Bathymetric Controls");
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathyBasicControls));
    EXPECT_TRUE(windows.isOpen(ChildRow::BathyBasicConfiguration));
    EXPECT_TRUE(windows.isOpen(ChildRow::BathyAdvancedConfiguration));
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathyBasicControls));
    EXPECT_FALSE(windows.isOpen(ChildRow::BathyBasicConfiguration)) << "a second press closes it";

    // The engineering dialog opens and closes.
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathyEngineeringControls));
    ASSERT_NE(dialogOf(ChildRow::BathyEngineeringConfiguration), nullptr);
    EXPECT_EQ(dialogOf(ChildRow::BathyEngineeringConfiguration)->windowTitle(),
              "Bathymetric Processing Engineering Parameters");

    // Load Configuration's pass reloads the open dialogs' controls.
    BathyParameters p = program.bathymetry().getParameters();
    p.MaxSwath = 321;
    program.bathymetry().setParameters(p);
    windows.runPass(loadConfigurationChildPass());
    auto& model = dynamic_cast<BathymetricProcessingConfigurationDialog&>(advanced->model());
    EXPECT_EQ(model.maxSwathText, "321.0");
    ASSERT_TRUE(settle([&] {
        return qobject_cast<ui::ValueBox*>(advanced->control(c::kMaxSwath))->text() == "321.0";
    }));

    ASSERT_TRUE(frame->triggerCommand(cmd::kBathyEngineeringControls));
    EXPECT_FALSE(windows.isOpen(ChildRow::BathyEngineeringConfiguration));
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathyAdvancedControls));
    EXPECT_FALSE(windows.isOpen(ChildRow::BathyAdvancedConfiguration));
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv

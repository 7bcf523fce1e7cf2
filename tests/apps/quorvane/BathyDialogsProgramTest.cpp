// The bathymetry configuration dialogs in the running program with its windows, on a
// bathymetric type against the sonar stand-in: a saved layout reopens the basic dialog, what is
// typed there reaches the binning settings and goes out once on the command bus, and the
// "&Bathymetry" menu's commands open, replace and close the three dialogs; the engineering
// dialog's Browse goes through the program's folder chooser and its Manual Override makes the
// engine get the processing block and both calibrations again.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <atomic>

#include "bathymetry/state/BathyProcessingState.h"
#include "bathymetry/ui/BathymetricProcessingConfigurationDialog.h"
#include "bathymetry/ui/BathymetricProcessingEngineeringConfigurationDialog.h"
#include "core/bus/BusObservation.h"
#include "core/settings/BathyBinningSettings.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/bathymetry/state/ArrayFiles.h"
#include "tests/support/NoteBeside.h"
#include "ui/FileChooser.h"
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

// The port limit's range is the dialog's own rule, whatever the window: up to the whole swath
// in the advanced dialog and half of it in the basic one. A number beyond is set to the end of
// that range, and the word beside the box says so.
TEST(BathyDialogsProgram, ThePortLimitTakesWhatTheDialogsRuleAllows) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    struct Case {
        int command;
        ChildRow row;
        float maxSwath;
        const char* typed;
        float stored;
        const char* shown;
        const char* word;  // null: none
    };
    const Case cases[] = {
        {cmd::kBathyAdvancedControls, ChildRow::BathyAdvancedConfiguration, 800, "600", 600,
         "600.00", nullptr},
        {cmd::kBathyAdvancedControls, ChildRow::BathyAdvancedConfiguration, 800, "4.5e2", 450,
         "450.00", nullptr},
        {cmd::kBathyAdvancedControls, ChildRow::BathyAdvancedConfiguration, 800, "900", 800,
         "800.00", "Outside 2.5 to 800: set to 800"},
        {cmd::kBathyAdvancedControls, ChildRow::BathyAdvancedConfiguration, 800, "1e30", 800,
         "800.00", "Outside 2.5 to 800: set to 800"},
        {cmd::kBathyAdvancedControls, ChildRow::BathyAdvancedConfiguration, 300, "350", 300,
         "300.00", "Outside 2.5 to 300: set to 300"},
        {cmd::kBathyBasicControls, ChildRow::BathyBasicConfiguration, 800, "600", 400, "400.00",
         "Outside 2.5 to 400: set to 400"},
        {cmd::kBathyBasicControls, ChildRow::BathyBasicConfiguration, 800, "399", 399, "399.00",
         nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.typed) + " with MaxSwath " + std::to_string(k.maxSwath));
        BathyParameters p = program.bathymetry().getParameters();
        p.MaxSwath = k.maxSwath;
        program.bathymetry().setParameters(p);
        program.binning().swathLimitPort.store(10.0f);
        if (!frame->children().isOpen(k.row)) {
            ASSERT_TRUE(frame->triggerCommand(k.command));
        }
        auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(k.row));
        ASSERT_NE(dialog, nullptr);
        dialog->refresh();
        auto* box = qobject_cast<ui::ValueBox*>(dialog->control(c::kPortLimit));
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClicks(box, k.typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FLOAT_EQ(program.binning().swathLimitPort.load(), k.stored);
        EXPECT_EQ(box->text().toStdString(), k.shown);
        const std::optional<QString> note = test::noteBeside(*box);
        if (k.word) {
            ASSERT_TRUE(note);
            EXPECT_EQ(note->toStdString(), k.word);
        } else {
            EXPECT_FALSE(note) << note->toStdString();
        }
    }
    program.exit(startup::ExitKind::DontSaveSettings);
}

TEST(BathyDialogsProgram, EngineeringBrowseAndManualOverrideReachTheEngine) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ui::ScriptedFileChooser chooser;
    program.setFileChooser(&chooser);
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    std::optional<test::EngineStandinPorts> ports;
    ASSERT_TRUE(test::waitUntil([&] { return (ports = rig.enginePorts()).has_value(); }));
    test::EngineStandin engine(*ports);
    engine.start();
    using test::EngineSide;
    ASSERT_TRUE(settle([&] { return engine.receivedCount(EngineSide::Control, BathyOptionsMessage) > 0; }));

    CMainFrame* frame = program.mainFrame();
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathyEngineeringControls));
    auto* window =
        dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(ChildRow::BathyEngineeringConfiguration));
    ASSERT_NE(window, nullptr);
    auto& model = dynamic_cast<BathymetricProcessingEngineeringConfigurationDialog&>(window->model());
    // The hidden controls: shown by a left double-click, enabled by a right one.
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseDClick(window, Qt::RightButton, {}, QPoint(2, 2));
    ASSERT_TRUE(model.level1() && model.level2());
    auto* browse = qobject_cast<QAbstractButton*>(window->control(bathyeng::kBrowse));
    auto* override = qobject_cast<QAbstractButton*>(window->control(bathyeng::kManualOverride));
    ASSERT_TRUE(browse && override);
    ASSERT_TRUE(settle([&] { return browse->isVisible() && browse->isEnabled() && override->isEnabled(); }));

    // A cancelled choice changes nothing; a confirmed one sets the folder and loads nothing.
    const std::string folder = program.bathymetry().getArrayInfoFolder();
    const std::string arrays = rig.tmp.path().string() + "/arrays";
    std::filesystem::create_directories(arrays);
    rig.tmp.write("arrays/SonarArrayInfo.ini", test::arrayInfoText(20, {}, {}));
    rig.tmp.write("arrays/ArrayCalibration_PN77_SN123_455.cal",
                  test::calibrationText("PN77", "SN123", 1, {{3, {{-60, -0.5}, {0, 0.1}, {60, 0.25}}}}));
    chooser.answer(std::nullopt);
    chooser.answer(arrays);
    // Nothing is loaded until the override: the files stay out of use. (No change count is a
    // witness: the pings' TVG and the swath move the parameters', and a start's late steps send
    // the calibration records again, meanwhile on a slow machine.)
    ASSERT_EQ(program.bathymetry().getParameters().arrayInfoFromFiles, 0);
    browse->click();
    EXPECT_EQ(program.bathymetry().getArrayInfoFolder(), folder);
    browse->click();
    EXPECT_EQ(program.bathymetry().getArrayInfoFolder(), arrays);
    EXPECT_EQ(program.bathymetry().getParameters().arrayInfoFromFiles, 0) << "nothing loaded yet";
    ASSERT_EQ(chooser.requests().size(), 2u);
    EXPECT_EQ(chooser.requests()[0].kind, ui::FileRequest::Kind::Folder);

    // Manual Override: the folder's files are in use, and the engine gets them.
    const size_t blocks = engine.receivedCount(EngineSide::Control, BathyParametersMessage);
    const size_t calibrations = engine.receivedCount(EngineSide::Control, ArrayCalibrationMessage);
    override->click();
    EXPECT_EQ(program.bathymetry().getParameters().arrayInfoFromFiles, 1) << program.bathymetry().lastArrayError();
    EXPECT_TRUE(override->isChecked());
    ASSERT_TRUE(settle([&] {
        return engine.receivedCount(EngineSide::Control, BathyParametersMessage) > blocks &&
               engine.receivedCount(EngineSide::Control, ArrayCalibrationMessage) >= calibrations + 2;
    }));

    program.exit(startup::ExitKind::DontSaveSettings);
    engine.stop();
}

}  // namespace
}  // namespace qv

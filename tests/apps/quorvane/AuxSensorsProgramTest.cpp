// The Auxiliary Sensors dialog in the running program on a bathymetric type with the engine
// stand-in connected: "Auxiliary &Sensors" opens it, the engine's sensor statistics show after
// the frame's next pass, a source chosen in a combo goes to the engine, and the close box ends
// the window at the next pass so later statistics are no longer kept; a dialog opened again
// starts from no statistics, and a sensor selection loaded from a settings file reaches the
// engine.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include "bathymetry/state/BathyProcessingState.h"
#include "common/engineresults/BathySensorMessages.h"
#include "common/engineresults/EngineStatusBodies.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "core/app/SystemTypeTable.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "ui/FileChooser.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {
namespace {

using test::EngineSide;

bool settle(const std::function<bool()>& done) {
    return test::waitUntil([&] {
        QApplication::processEvents();
        return done();
    });
}

// The GGA entry (8) of the last sensor selection the engine received; none before the first.
std::optional<uint32_t> lastGgaSource(const test::EngineStandin& engine) {
    const auto received = engine.received(EngineSide::Control);
    const auto last = std::find_if(received.rbegin(), received.rend(),
                                   [](const test::EngineReceived& m) { return m.type() == BathyOptionsMessage; });
    if (last == received.rend()) return std::nullopt;
    return last->word(8 * 4);
}

SonarMessagePtr sensorStatistics(uint32_t received) {
    EngineSensorStatistics statistics;
    statistics.sources[5] = {received, 3, 4.5f};  // GGA
    statistics.sources[4] = {9, 1, 2.0f};         // NMEA
    return makeEngineResult(EngineSensorStatusMessage, statistics, 0);
}

// A bathymetric program with the engine stand-in connected to its engine links.
class AuxSensorsProgram : public ::testing::Test {
protected:
    void startWithEngine() {
        ASSERT_EQ(rig.program().start({}).result, startup::StartupResult::Run);
        std::optional<test::EngineStandinPorts> ports;
        ASSERT_TRUE(test::waitUntil([&] { return (ports = rig.enginePorts()).has_value(); }));
        engineStandin.emplace(*ports);
        engineStandin->start();
        ASSERT_TRUE(settle([&] { return engineStandin->receivedCount(EngineSide::Control, BathyOptionsMessage) > 0; }));
    }

    test::BathyProgramRig rig;
    std::optional<test::EngineStandin> engineStandin;
};

TEST_F(AuxSensorsProgram, TheCommandOpensTheDialogWhichShowsStatisticsAndSendsTheChosenSource) {
    Program& program = rig.program();
    ASSERT_NO_FATAL_FAILURE(startWithEngine());
    test::EngineStandin& engine = *engineStandin;

    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    const std::vector<QAction*> items = frame->commands().actions(cmd::kAuxiliarySensors);
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items.front()->isEnabled());
    ChildWindows& windows = frame->children();

    ASSERT_TRUE(frame->triggerCommand(cmd::kAuxiliarySensors));
    auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(windows.window(ChildRow::SituationDisplaysAndOptions));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Auxiliary Sensors");
    EXPECT_TRUE(dialog->isVisible());

    // The engine's statistics on the results link show after the next pass.
    engine.send(EngineSide::Results, *sensorStatistics(12));
    auto text = [&](int id) {
        auto* label = qobject_cast<QLabel*>(dialog->control(id));
        return label ? label->text().toStdString() : std::string("<none>");
    };
    ASSERT_TRUE(settle([&] { return text(1527) == "12"; }));
    EXPECT_EQ(text(1528), "3");
    EXPECT_EQ(text(1529), " 4.50");
    EXPECT_EQ(text(1524), "9");
    EXPECT_EQ(text(1526), "");
    EXPECT_EQ(text(1517), "---");

    // "COM3" in the GGA row: entry 8 = 3 reaches the engine.
    auto* gga = qobject_cast<QComboBox*>(dialog->control(1501));
    ASSERT_NE(gga, nullptr);
    ASSERT_TRUE(settle([&] { return gga->count() == 257; }));
    const size_t options = engine.receivedCount(EngineSide::Control, BathyOptionsMessage);
    gga->setCurrentIndex(4);
    ASSERT_EQ(gga->currentText(), "COM3");
    emit gga->activated(4);
    EXPECT_EQ(program.bathymetry().getAuxSelection()[AuxGGA], 3);
    ASSERT_TRUE(settle([&] { return engine.receivedCount(EngineSide::Control, BathyOptionsMessage) > options; }));
    EXPECT_EQ(lastGgaSource(engine), 3u);

    // The popup closing without a choice, after the operator moved the selection, writes the
    // item shown ("ANY"), counting a change; closing it again with the item in force writes
    // nothing.
    const int32_t changes = program.bathymetry().getAuxChangeCount();
    gga->setCurrentIndex(1);
    gga->hidePopup();
    EXPECT_EQ(program.bathymetry().getAuxSelection()[AuxGGA], 256);
    EXPECT_EQ(program.bathymetry().getAuxChangeCount(), changes + 1);
    gga->hidePopup();
    EXPECT_EQ(program.bathymetry().getAuxChangeCount(), changes + 1);

    // The command again destroys the dialog and clears the open flag.
    ASSERT_TRUE(frame->triggerCommand(cmd::kAuxiliarySensors));
    EXPECT_FALSE(windows.isOpen(ChildRow::SituationDisplaysAndOptions));

    // Closed with its close box, it ends at the next pass; statistics then are not kept.
    ASSERT_TRUE(frame->triggerCommand(cmd::kAuxiliarySensors));
    dialog = dynamic_cast<ui::ModelessConfigDialog*>(windows.window(ChildRow::SituationDisplaysAndOptions));
    ASSERT_NE(dialog, nullptr);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(settle([&] { return !windows.isOpen(ChildRow::SituationDisplaysAndOptions); }));
    // The results display keeps the engine status: sent after the statistics on the same link,
    // its arrival tells that the statistics were handled.
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathymetryDisplay));
    const uint32_t updates = program.engineStatus().sensorStatus().updates;
    const uint32_t statuses = program.engineStatus().engineStatus().updates;
    engine.send(EngineSide::Results, *sensorStatistics(40));
    engine.send(EngineSide::Results, *makeEngineResult(EngineStatusMessage, EngineStatus{}, 0));
    ASSERT_TRUE(settle([&] { return program.engineStatus().engineStatus().updates > statuses; }));
    EXPECT_EQ(program.engineStatus().sensorStatus().updates, updates);
    ASSERT_TRUE(frame->triggerCommand(cmd::kBathymetryDisplay));

    // The next command opens a new dialog.
    ASSERT_TRUE(frame->triggerCommand(cmd::kAuxiliarySensors));
    EXPECT_TRUE(windows.isOpen(ChildRow::SituationDisplaysAndOptions));
    ASSERT_TRUE(frame->triggerCommand(cmd::kAuxiliarySensors));
    program.exit(startup::ExitKind::DontSaveSettings);
}

// Statistics shown while the dialog was open are not shown again as current once it is closed
// and opened anew with nothing received meanwhile: the new dialog starts from zero.
TEST_F(AuxSensorsProgram, AReopenedDialogShowsNoStatisticsFromBeforeItWasClosed) {
    Program& program = rig.program();
    ASSERT_NO_FATAL_FAILURE(startWithEngine());
    test::EngineStandin& engine = *engineStandin;
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    ChildWindows& windows = frame->children();
    auto text = [&](int id) {
        auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(windows.window(ChildRow::SituationDisplaysAndOptions));
        auto* label = dialog ? qobject_cast<QLabel*>(dialog->control(id)) : nullptr;
        return label ? label->text().toStdString() : std::string("<none>");
    };

    ASSERT_TRUE(frame->triggerCommand(cmd::kAuxiliarySensors));
    engine.send(EngineSide::Results, *sensorStatistics(12));
    ASSERT_TRUE(settle([&] { return text(1527) == "12"; }));
    ASSERT_TRUE(frame->triggerCommand(cmd::kAuxiliarySensors));
    ASSERT_FALSE(windows.isOpen(ChildRow::SituationDisplaysAndOptions));

    // Nothing sent while it was closed.
    ASSERT_TRUE(frame->triggerCommand(cmd::kAuxiliarySensors));
    ASSERT_TRUE(settle([&] { return !text(1527).empty() && text(1527) != "<none>"; }));
    EXPECT_EQ(text(1527), "0");
    EXPECT_EQ(text(1528), "0");
    EXPECT_EQ(text(1529), "---");
    EXPECT_EQ(text(1524), "0");
    ASSERT_TRUE(frame->triggerCommand(cmd::kAuxiliarySensors));
    program.exit(startup::ExitKind::DontSaveSettings);
}

// A configuration loaded from a file whose sensor selection differs sends the engine the new
// selection, as the dialog and the state record show it.
TEST_F(AuxSensorsProgram, ALoadedSensorSelectionReachesTheEngine) {
    Program& program = rig.program();
    ui::ScriptedFileChooser chooser;
    program.setFileChooser(&chooser);
    ASSERT_NO_FATAL_FAILURE(startWithEngine());
    test::EngineStandin& engine = *engineStandin;
    ASSERT_NE(program.bathymetry().getAuxSelection()[AuxGGA], 3);
    const size_t options = engine.receivedCount(EngineSide::Control, BathyOptionsMessage);

    // The start-up settings with the GGA source set to COM3.
    const std::string settingsFile =
        rig.folder() + "/" + std::string(systemTypeRow(SystemType{rig.systemType_}).lastUsedName.substr(1));
    std::string text = test::TempDir::read(settingsFile);
    const size_t at = text.find("[Bathymetric]\n");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + std::string("[Bathymetric]\n").size(), "AuxGGA=3\n");
    rig.tmp.write("Loaded.Okg", text);
    chooser.answer(rig.tmp.file("Loaded.Okg"));
    ASSERT_TRUE(program.mainFrame()->triggerCommand(cmd::kLoadConfiguration));
    EXPECT_EQ(program.bathymetry().getAuxSelection()[AuxGGA], 3);

    ASSERT_TRUE(settle([&] {
        return engine.receivedCount(EngineSide::Control, BathyOptionsMessage) > options && lastGgaSource(engine) == 3u;
    })) << "the engine's GGA source: " << lastGgaSource(engine).value_or(0);
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv

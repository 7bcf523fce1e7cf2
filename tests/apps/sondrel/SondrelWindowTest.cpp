// The running engine with its main window offscreen, against the stand-in for Quorvane's side:
// each menu command opens its dialog with live values after a tick, the connection dialog
// counts the three links at the stand-in's ports, an open dialog reopens at its place at the
// next start, and the Processing dialog's override reaches the pings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "engine/window/EngineMainWindow.h"
#include "engine/window/MonitorDialogs.h"
#include "standins/sonar/elements/ElementPingGenerator.h"
#include "tests/apps/sondrel/EngineInProcess.h"
#include "tests/support/NoteBeside.h"
#include "tests/support/Wait.h"
#include "ui/FormModel.h"
#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv::engine {
namespace {

using Monitor = EngineMainWindow::Monitor;
using standin::EnginePort;

// Runs the engine and its peer in one process. The member order matters: options() is called while
// program is being built and its recorders refer to seen and mutex, so both are declared before
// program and outlive it.
class SondrelWindowTest : public ::testing::Test {
protected:
    SondrelWindowTest() : program(options()) {
        // The peer starts first, because the links are then pointed at it and the program starts
        // last. A constructor cannot use the ASSERT macros, hence EXPECT.
        EXPECT_TRUE(peer.start());
        test::pointLinksAt(program, peer, folder);
        program.start();
    }
    ~SondrelWindowTest() override {
        // The window was built on the program's links, records, situation and profile, so it goes
        // before the program shuts down.
        window.reset();
        program.shutdown();
    }
    SondrelProgram::Options options() {
        SondrelProgram::Options o;
        // The channel is ignored: the recorders of all channels append to the one vector, under
        // the one mutex.
        o.angleFinders = [this](ChannelState&) { return std::make_unique<test::HeaderRecorder>(seen, mutex); };
        return o;
    }
    // Can be called again after window.reset(): the program keeps running and the new window gets
    // the same profile, which is how a next start is played here.
    void openWindow() {
        window = std::make_unique<EngineMainWindow>(
            program.statusTick(), EngineView{program.links().states(), program.records(), program.situation()},
            program.profile());
        window->timer().stop();  // ticked by hand
        window->show();
        QApplication::processEvents();
    }
    // Null both when the monitor is closed and when it is of another type, so one ASSERT_NE checks
    // both.
    template <class Dialog>
    Dialog* dialog(Monitor m) {
        return dynamic_cast<Dialog*>(window->monitor(m));
    }
    // Ticks until the dialog's control shows the text.
    bool shows(TextMonitorDialog* d, int control, const QString& text) {
        // The tick belongs inside the polled condition: with the window's timer stopped, nothing
        // else would bring new values into the dialog while waiting.
        return qv::test::waitUntil([&] {
            window->tick();
            return d->valueText(control) == text;
        });
    }

    qv::test::TempDir folder;
    standin::EnginePeerStandin peer;
    std::vector<SonarDataHeader> seen;
    std::mutex mutex;
    SondrelProgram program;
    std::unique_ptr<EngineMainWindow> window;
};

TEST_F(SondrelWindowTest, EachMenuCommandOpensItsDialogWithLiveValues) {
    openWindow();
    ASSERT_TRUE(qv::test::waitUntil([&] { return program.records().assembler(0).parametersReceived.load(); }));

    window->trigger(EngineMainWindow::kConnectionStatus);
    auto* connection = dialog<ConnectionDisplayDialog>(Monitor::Connection);
    ASSERT_NE(connection, nullptr);
    // Each link has a block of eight control ids: its count at the base and its port six further
    // on, so 1008 goes with 1014.
    for (int control : {1000, 1008, 1016}) EXPECT_TRUE(shows(connection, control, "1")) << control;
    EXPECT_EQ(connection->valueText(1006), QString::number(peer.port(EnginePort::Control)));
    EXPECT_EQ(connection->valueText(1014), QString::number(peer.port(EnginePort::Ping)));
    EXPECT_EQ(connection->valueText(1022), QString::number(peer.port(EnginePort::Results)));
    // Closed and opened again: the counts are rebuilt from the links at once.
    window->trigger(EngineMainWindow::kConnectionStatus);
    // The command is a toggle: the second trigger closes the dialog and monitor() gives null. The
    // old pointer is not used again; the third trigger is followed by a new lookup.
    EXPECT_EQ(window->monitor(Monitor::Connection), nullptr);
    window->trigger(EngineMainWindow::kConnectionStatus);
    connection = dialog<ConnectionDisplayDialog>(Monitor::Connection);
    ASSERT_NE(connection, nullptr);
    // Read without a tick, unlike shows(), so the count must already be there when the dialog
    // opens.
    EXPECT_EQ(connection->valueText(1008), "1");

    window->trigger(EngineMainWindow::kProcessingParameters);
    auto* parameters = dialog<ProcessingParametersDisplay>(Monitor::ProcessingParameters);
    ASSERT_NE(parameters, nullptr);
    EXPECT_TRUE(shows(parameters, 1037, "Original")) << "the stand-in's block";

    window->trigger(EngineMainWindow::kProcessingDetails);
    auto* details = dialog<ProcessingStatisticsDisplay>(Monitor::ProcessingDetails);
    window->trigger(EngineMainWindow::kAuxiliarySensors);
    auto* sensors = dialog<SituationDisplaysAndOptions>(Monitor::AuxiliarySensors);
    ASSERT_TRUE(details && sensors);
    standin::ElementSceneSettings scene;
    scene.samples = 1000;
    // One ping is made of several messages. All of them go out on the ping port, yet the details
    // dialog must count 1.
    for (const auto& m : standin::ElementPingGenerator(scene).ping(0)) peer.send(EnginePort::Ping, m->wireBytes());
    EXPECT_TRUE(shows(details, 1024, "1")) << "the processed ping";
    EXPECT_EQ(sensors->valueText(1060), "ANY") << "the engine's GGA source";
}

TEST_F(SondrelWindowTest, AnOpenDialogReopensAtItsPlaceAtTheNextStart) {
    openWindow();
    window->trigger(EngineMainWindow::kProcessingParameters);
    QDialog* parameters = window->monitor(Monitor::ProcessingParameters);
    ASSERT_NE(parameters, nullptr);
    // Larger than the dialog's present size by 20 and 10, so a dialog that merely opens at its
    // usual size cannot pass.
    const QRect place(120, 80, parameters->width() + 20, parameters->height() + 10);
    parameters->setGeometry(place);
    // Exit is given while the dialog is still open, as only an open dialog is expected back. After
    // the reset the old pointer is not used.
    window->trigger(EngineMainWindow::kExit);
    window.reset();

    openWindow();
    // No command is triggered on the new window: it has to open the dialog by itself from what the
    // first one left.
    auto* again = dialog<ProcessingParametersDisplay>(Monitor::ProcessingParameters);
    ASSERT_NE(again, nullptr) << "the real dialog, reopened";
    EXPECT_EQ(again->geometry(), place);
    EXPECT_TRUE(shows(again, 1037, "Original"));
}

TEST_F(SondrelWindowTest, WithTheOverrideThePingsCarryTheManualSoundSpeed) {
    openWindow();
    ASSERT_TRUE(qv::test::waitUntil([&] { return program.records().assembler(0).parametersReceived.load(); }));
    window->trigger(EngineMainWindow::kProcessingControl);
    auto* processing = dynamic_cast<BathymetricProcessingControls*>(window->processingDialog());
    ASSERT_NE(processing, nullptr);
    ui::ValueBox* box = processing->soundSpeedBox();
    // Selecting first makes the typed digits replace the old speed instead of joining it.
    box->selectAll();
    QTest::keyClicks(box, "1600");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "1600.0");
    // The override is switched on only after Return has taken the speed, and the tick by hand then
    // brings it to the counter, which shows two decimals where the box shows one.
    processing->overrideBox()->setChecked(true);
    window->tick();
    EXPECT_EQ(window->counterText(EngineMainWindow::kSoundVelocity), "1600.00");

    standin::ElementSceneSettings scene;
    scene.samples = 1000;
    for (const auto& m : standin::ElementPingGenerator(scene).ping(0)) peer.send(EnginePort::Ping, m->wireBytes());
    ASSERT_TRUE(qv::test::waitUntil([&] {
        // The lock is held for one look at a time, so the recorder can append between polls.
        std::lock_guard lock(mutex);
        return !seen.empty();
    }));
    std::lock_guard lock(mutex);
    // The override was in force before the ping was sent, so even the first header recorded must
    // carry 1600.
    EXPECT_FLOAT_EQ(seen.front().soundSpeed, 1600.0f);
}

// Letters in the manual sound speed box change nothing, and the window says so beside the box
// without a hover; a speed taken, or a step of the arrows, takes the word back.
TEST_F(SondrelWindowTest, LettersInTheSoundSpeedBoxAreRefusedWithAWordBesideIt) {
    openWindow();
    window->trigger(EngineMainWindow::kProcessingControl);
    auto* processing = dynamic_cast<BathymetricProcessingControls*>(window->processingDialog());
    ASSERT_NE(processing, nullptr);
    ASSERT_TRUE(qv::test::waitUntil([&] { return processing->isVisible(); }));
    ui::ValueBox* box = processing->soundSpeedBox();
    // The speed the box opened with, whatever it is; the refused entries before the first accepted
    // one must leave it standing.
    const QString inForce = box->text();
    struct Step {
        const char* typed;  // null: the up arrow
        const char* shown;  // null: the speed in force before
        bool refused;
    };
    // The steps build on each other and must stay in this order: 1600 is taken, x1 is refused and
    // leaves 1600.0, and the arrow adds one to reach 1601.0 and clears the word left by x1.
    const Step steps[] = {{"abc", nullptr, true},
                          {"", nullptr, true},
                          {"1600", "1600.0", false},
                          {"x1", "1600.0", true},
                          {nullptr, "1601.0", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed ? step.typed : "up arrow");
        if (step.typed) {
            box->selectAll();
            QTest::keyClicks(box, step.typed);
            // Typing an empty string sends no keys, so the selected text is deleted by hand to get
            // an empty box.
            if (!*step.typed) box->del();
            box->setModified(true);
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            processing->findChild<ui::StepArrows*>()->upArrow()->click();
        }
        EXPECT_EQ(box->text(), step.shown ? QString::fromLatin1(step.shown) : inForce);
        // A missing note becomes an empty string, so an accepted step passes only if no word is
        // left beside the box.
        EXPECT_EQ(qv::test::noteBeside(*box).value_or(QString()),
                  step.refused ? QString::fromUtf8(ui::FormModel::kNotANumber) : QString());
    }
}

}  // namespace
}  // namespace qv::engine

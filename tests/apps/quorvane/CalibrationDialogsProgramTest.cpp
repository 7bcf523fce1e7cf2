// The sub-bottom dialogs and the pulse calibration window through the real main frame of a
// running program, against the sonar stand-in: "Reflection &Coefficient" on the sub-bottom
// profiler applies the calibration value to the pulse in use and shows what the sonar reports
// back; "&Multipulse" opens the multi-ping dialog; "&MultiPulse Calibration" on the
// two-frequency sonar stops playback before it switches a frequency on, selects the
// frequency, sends the calibration record with the offset as a two-way time and offers only
// the multi-pulse entries; what the sonar receives of a two-frequency calibration comes in the
// order the calibration gives it, whichever way the window ends; the towfish page says when
// the calibration left another mode than the one before it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "common/settings/ScreenArrangement.h"
#include "common/messages/MessageTypes.h"
#include "core/app/SystemTypeTable.h"
#include "core/settings/GeneralSettings.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonarif/SonarIF.h"
#include "dialogs/calibration/PulseCalibration.h"
#include "dialogs/calibration/SB_MP_Config.h"
#include "dialogs/calibration/SB_RC_Config.h"
#include "display/document/CSubBottomData.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/DiskTransport.h"
#include "pages/transmitDashelMPPropPage.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/NetworkManagerProbe.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/StandinLinks.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

// The Disk page's transport as the program reaches it, noting what the sonar record held when
// playback was stopped.
class StopWitness final : public DiskTransport {
public:
    StopWitness(DiskTransport& page, std::function<void()> atStop) : page_(page), atStop_(std::move(atStop)) {}
    void OnPlay() override { page_.OnPlay(); }
    void OnPause() override { page_.OnPause(); }
    void OnStopPlayback() override {
        atStop_();
        page_.OnStopPlayback();
    }
    void OnFastForward() override { page_.OnFastForward(); }
    void OnRecord() override { page_.OnRecord(); }
    void OnStopRecord() override { page_.OnStopRecord(); }
    void OnNewFile() override { page_.OnNewFile(); }

private:
    DiskTransport& page_;
    std::function<void()> atStop_;
};

// The ways a window ends besides its "Done" button.
struct WindowEnding {
    const char* name;
    void (*end)(ui::ModelessConfigDialog&);
};
const WindowEnding kEndingsBesidesDone[] = {
    {"Escape", [](ui::ModelessConfigDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    {"close box", [](ui::ModelessConfigDialog& d) { d.close(); }},
};

class CalibrationDialogsProgramTest : public test::InFolderTest {
protected:
    // The type's last-used settings with both links at the stand-in.
    void writeSettings(int type, const standin::SonarStandin& sonar) {
        tmp.write("systemType.ncf", std::to_string(type));
        tmp.write(std::string(systemTypeRow(SystemType{type}).lastUsedName).substr(1),
                  test::sonarLinkSections(sonar) + "[Message]\nEnableTimeSync=0\n" + test::topsidePortsAnyFree());
    }
    // The program of the type started against the stand-in, its command link up.
    void start(Program& program, int type, standin::SonarStandin& sonar) {
        ASSERT_TRUE(sonar.start());
        writeSettings(type, sonar);
        program.setShutdownWait([](int64_t) {});
        ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
        ASSERT_TRUE(waitProcessing([&] { return sonar.connected(standin::SonarPort::Command); }));
    }
    // The two-frequency sonar (slots 1 and 2 at subsystems 20 and 21) and its program, the
    // water sound speed 1500 m/s.
    static standin::SonarStandinOptions twoFrequencySonar() {
        return {.model = {.sonarType = 1, .subsystems = {{0, true}, {20, true}, {21, true}}}};
    }
    void startTwoFrequency(Program& program, standin::SonarStandin& sonar) {
        ASSERT_NO_FATAL_FAILURE(start(program, 22, sonar));
        program.general().setWaterSoundSpeed(1500);
        program.general().markChanged();
    }
    static std::vector<standin::ReceivedMessage> received(const standin::SonarStandin& sonar, uint16_t type) {
        std::vector<standin::ReceivedMessage> out;
        for (const standin::ReceivedMessage& m : sonar.received(standin::SonarPort::Command))
            if (m.type() == type) out.push_back(m);
        return out;
    }
    static int32_t word(std::span<const uint8_t> body, size_t at) {
        int32_t v = 0;
        std::memcpy(&v, body.data() + at, sizeof v);
        return v;
    }
    static ui::ModelessConfigDialog* dialogOf(CMainFrame& frame, ChildRow row) {
        return dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(row));
    }
    static void type(QWidget* control, const char* text) {
        auto* box = qobject_cast<ui::ValueBox*>(control);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(CalibrationDialogsProgramTest, ReflectionCoefficientAppliesTheCalibrationAndShowsTheSonarsValue) {
    standin::SonarStandin sonar({.model = {.sonarType = 5, .subsystems = {{0, true}}}});
    Program program;
    ASSERT_NO_FATAL_FAILURE(start(program, 5, sonar));
    CMainFrame& frame = *program.mainFrame();
    SonarIF& facade = *program.sonar();

    // "&Multipulse" opens and closes the multi-ping dialog.
    ASSERT_TRUE(frame.triggerCommand(cmd::kMultipulse));
    ASSERT_NE(dialogOf(frame, ChildRow::SBMPConfig), nullptr);
    ASSERT_TRUE(frame.triggerCommand(cmd::kMultipulse));
    EXPECT_FALSE(frame.children().isOpen(ChildRow::SBMPConfig));

    ASSERT_TRUE(frame.triggerCommand(cmd::kReflectionCoefficient));
    ui::ModelessConfigDialog* dialog = dialogOf(frame, ChildRow::SBRCConfig);
    ASSERT_NE(dialog, nullptr);
    dialog->refresh();
    auto* advanced = qobject_cast<QAbstractButton*>(dialog->control(sbrcctl::kAdvanced));
    ASSERT_NE(advanced, nullptr);
    advanced->click();
    ASSERT_TRUE(dialog->control(sbrcctl::kCalibrationBox)->isEnabled());
    type(dialog->control(sbrcctl::kCalibrationBox), "15");
    EXPECT_EQ(facade.getSubsystemConfig(0).CalibrationValue[0], 150);

    // The record forgets the value (as an older report of the sonar would leave it): only
    // the sonar's answer to the apply brings it back.
    facade.changeSlot(0, [&](SubsystemConfig& stale) {
        stale.CalibrationValue[0] = 0;
    });
    sonar.clearReceived();
    qobject_cast<QAbstractButton*>(dialog->control(sbrcctl::kApply))->click();
    // The value goes to the pulse channel, then the sonar is asked what it now uses (the
    // sonar's other queries may come around them).
    std::vector<standin::ReceivedMessage> sent;
    auto setAt = [&] {
        return std::ranges::find_if(sent, [](const standin::ReceivedMessage& m) { return m.commandType() == CommandSet; });
    };
    ASSERT_TRUE(waitProcessing([&] {
        sent = received(sonar, PulseCalibrationMessage);
        auto set = setAt();
        return set != sent.end() && std::any_of(set + 1, sent.end(), [](const standin::ReceivedMessage& m) {
                   return m.commandType() == CommandGet && m.channel() == 0;
               });
    }));
    auto set = setAt();
    EXPECT_EQ(set->channel(), 0);
    ASSERT_GE(set->body().size(), 4u);
    EXPECT_EQ(word(set->body(), 0), 150);
    EXPECT_EQ(std::ranges::count_if(sent, [](const standin::ReceivedMessage& m) { return m.commandType() == CommandSet; }),
              1)
        << "one pulse channel on this sonar";
    ASSERT_TRUE(waitProcessing([&] {
        return facade.getSubsystemConfig(0).CalibrationValue[0] == 150 &&
               qobject_cast<ui::ValueBox*>(dialog->control(sbrcctl::kCalibrationBox))->text().trimmed() == "15";
    }));
    program.exit(startup::ExitKind::DontSaveSettings);
}

// A settings file that names no alternate pulse leaves the sub-bottom profiler with none:
// "&Multipulse" offers multiple pings beside the single ping.
TEST_F(CalibrationDialogsProgramTest, MultipulseOffersMultiplePingsWhenTheFileNamesNoAlternatePulse) {
    standin::SonarStandin sonar({.model = {.sonarType = 5, .subsystems = {{0, true}}}});
    Program program;
    ASSERT_NO_FATAL_FAILURE(start(program, 5, sonar));
    CMainFrame& frame = *program.mainFrame();
    EXPECT_STREQ(program.sonar()->getSubsystemConfig(0).AlternatePulse, "");

    ASSERT_TRUE(frame.triggerCommand(cmd::kMultipulse));
    ui::ModelessConfigDialog* dialog = dialogOf(frame, ChildRow::SBMPConfig);
    ASSERT_NE(dialog, nullptr);
    dialog->refresh();
    auto* modes = qobject_cast<QComboBox*>(dialog->control(sbmpctl::kModeList));
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->count(), 2);
    EXPECT_EQ(modes->itemText(0).toStdString(), " Disabled              - Normal Single Ping Operation");
    EXPECT_EQ(modes->itemText(1).toStdString(), " Active                  - Multiple Pings, Based on Altitude");
    program.exit(startup::ExitKind::DontSaveSettings);
}

TEST_F(CalibrationDialogsProgramTest, MardisCalibrationSelectsTheFrequencyAndSendsTheRecord) {
    standin::SonarStandin sonar(twoFrequencySonar());
    Program program;
    ASSERT_NO_FATAL_FAILURE(startTwoFrequency(program, sonar));
    CMainFrame& frame = *program.mainFrame();
    SonarIF& facade = *program.sonar();
    // Both frequencies under the program's control: their pulse lists come.
    for (int slot : {1, 2}) {
        facade.changeSlot(slot, [&](SubsystemConfig& c) {
            c.EnableControl = 1;
        });
    }
    facade.heartbeat();
    ASSERT_TRUE(waitProcessing([&] { return facade.getPulseList(1) && facade.getPulseList(2); }));

    // Playback stops before the low frequency is switched on.
    DiskTransport* page = program.diskPage().page();
    ASSERT_NE(page, nullptr);
    std::vector<int32_t> sonarOnAtStop;
    StopWitness witness(*page, [&] { sonarOnAtStop.push_back(facade.getSubsystemConfig(1).SonarOn); });
    program.diskPage().attach(&witness);
    sonar.clearReceived();
    ASSERT_TRUE(frame.triggerCommand(cmd::kMultiPulseCalibration));
    program.diskPage().attach(page);
    EXPECT_EQ(sonarOnAtStop, std::vector<int32_t>{0});
    EXPECT_EQ(program.storage().getStorageControl().playbackCommand, PlaybackStop);
    ui::ModelessConfigDialog* dialog = dialogOf(frame, ChildRow::PulseCalibrationMardis);
    ASSERT_NE(dialog, nullptr);
    // The calibrated displays show slant range with two lines per ping. Read before any event
    // runs: at their next tick the views refit to the slant display or to the first pings'
    // range, and a refit sets one row per line again.
    CSubBottomData* document = program.displays()->document();
    ASSERT_NE(document, nullptr);
    for (size_t display : {0u, 1u}) {
        EXPECT_EQ(document->state().channels[display].slantRange, 0);
        EXPECT_EQ(document->state().channels[display].rowsPerLine, (std::array<int32_t, 2>{2, 2}));
    }
    EXPECT_FALSE(frame.children().isOpen(ChildRow::MultiPulseCalibration));
    // Neither frequency ran multiple pulses: the low one is calibrated and pings.
    EXPECT_EQ(facade.getSubsystemConfig(1).SonarOn, 1);
    EXPECT_EQ(facade.getSubsystemConfig(2).SonarOn, 0);
    EXPECT_EQ(program.app().activeFrequency.load(), COkarn2App::kLowFrequency);
    ASSERT_TRUE(waitProcessing([&] { return sonar.model().pingOn(20) && !sonar.model().pingOn(21); }));
    // The selection requeried the record and set the calibration mode.
    ASSERT_TRUE(waitProcessing([&] { return !received(sonar, MultiPulseCalibrationFirstCommand).empty(); }));
    ASSERT_TRUE(waitProcessing([&] { return sonar.model().calibration().done == 0; }))
        << "an unfinished calibration ends on opening";

    // 15 m at 1500 m/s goes out as 20 ms: 200 tenths at byte 420 of the record.
    sonar.clearReceived();
    type(dialog->control(pulsecalctl::kOffsetBox), "15");
    ASSERT_TRUE(waitProcessing([&] {
        for (const standin::ReceivedMessage& m : received(sonar, MultiPulseCalibrationMessage)) {
            if (m.commandType() == CommandSet && m.body().size() == kMultiPulseCalibrationBodySize) return true;
        }
        return false;
    }));
    const std::vector<standin::ReceivedMessage> records = received(sonar, MultiPulseCalibrationMessage);
    const std::span<const uint8_t> record = records.back().body();
    int16_t offset = 0;
    std::memcpy(&offset, record.data() + 420, sizeof offset);
    EXPECT_EQ(offset, 200);

    // Only the entries of two or more pulses per ping are offered.
    auto* low = qobject_cast<QComboBox*>(dialog->control(pulsecalctl::kLowPulseList));
    ASSERT_NE(low, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return low->count() == 1; }));
    EXPECT_EQ(low->itemText(0).toStdString(), "FM 400 kHz, 2 pulses");

    // Done: both frequencies stop and keep the offset; the calibration ends.
    qobject_cast<QAbstractButton*>(dialog->control(1))->click();
    ASSERT_TRUE(waitProcessing([&] { return !frame.children().isOpen(ChildRow::PulseCalibrationMardis); }));
    for (int slot : {1, 2}) {
        EXPECT_EQ(facade.getSubsystemConfig(slot).SonarOn, 0) << slot;
        EXPECT_EQ(facade.getSubsystemConfig(slot).CalibrationOffset, 15.0f) << slot;
    }
    ASSERT_TRUE(waitProcessing([&] { return sonar.model().calibration().done == 1; }));
    program.exit(startup::ExitKind::DontSaveSettings);
}

// Escape and the close box end the two-frequency calibration as its "Done" does: the offset
// still being typed is taken, both frequencies stop and keep it, and the sonar is told the
// calibration is done.
TEST_F(CalibrationDialogsProgramTest, MardisCalibrationEndedByEscapeOrItsCloseBoxEndsAsDone) {
    for (const WindowEnding& ending : kEndingsBesidesDone) {
        SCOPED_TRACE(ending.name);
        standin::SonarStandin sonar(twoFrequencySonar());
        Program program;
        ASSERT_NO_FATAL_FAILURE(startTwoFrequency(program, sonar));
        CMainFrame& frame = *program.mainFrame();
        SonarIF& facade = *program.sonar();
        ASSERT_TRUE(frame.triggerCommand(cmd::kMultiPulseCalibration));
        ui::ModelessConfigDialog* dialog = dialogOf(frame, ChildRow::PulseCalibrationMardis);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitProcessing([&] { return sonar.model().calibration().done == 0; }));
        ASSERT_EQ(facade.getSubsystemConfig(1).SonarOn, 1);
        // Typed, not yet committed.
        auto* offset = qobject_cast<ui::ValueBox*>(dialog->control(pulsecalctl::kOffsetBox));
        ASSERT_NE(offset, nullptr);
        offset->setFocus();
        offset->selectAll();
        QTest::keyClicks(offset, "15");
        ending.end(*dialog);
        ASSERT_TRUE(waitProcessing([&] { return !frame.children().isOpen(ChildRow::PulseCalibrationMardis); }));
        for (int slot : {1, 2}) {
            EXPECT_EQ(facade.getSubsystemConfig(slot).SonarOn, 0) << slot;
            EXPECT_EQ(facade.getSubsystemConfig(slot).CalibrationOffset, 15.0f) << slot;
        }
        EXPECT_TRUE(waitProcessing([&] { return sonar.model().calibration().done == 1; }))
            << "the sonar was never told the calibration is done";
        program.exit(startup::ExitKind::DontSaveSettings);
    }
}

// What a two-frequency sonar receives of a pulse calibration, in the order it receives it:
// the frequencies switched on and off ("ping 20=1"), the pulses chosen ("pulse 20 <name>") and
// the calibration's commands: the record asked for ("query 20"), the calibration mode
// ("mode 20=1") and "calibration done" ("done 20=1"). The calibration record the window sends
// at its refreshes is left out: its moment follows the refresh, not the operator.
class MardisCalibrationOrderTest : public CalibrationDialogsProgramTest, public ::testing::WithParamInterface<int> {
protected:
    using Sequence = std::vector<std::string>;

    Sequence receivedSince(size_t from) const {
        Sequence out;
        const std::vector<standin::ReceivedMessage> all = sonar->received(standin::SonarPort::Command);
        for (size_t i = from; i < all.size(); ++i) {
            const standin::ReceivedMessage& m = all[i];
            const std::string subsystem = std::to_string(m.bytes[7]);
            const auto value = [&] { return std::to_string(m.body().size() >= 4 ? word(m.body(), 0) : -1); };
            if (m.type() == PingEnableMessage && m.commandType() == CommandSet) {
                out.push_back("ping " + subsystem + "=" + value());
            } else if (m.type() == PulseSelectMessage && m.commandType() == CommandSet) {
                const auto body = m.body();
                const auto end = std::find(body.begin(), body.end(), uint8_t{0});
                out.push_back("pulse " + subsystem + " " + std::string(body.begin(), end));
            } else if (m.type() == MultiPulseCalibrationMessage && m.commandType() == CommandGet) {
                out.push_back("query " + subsystem);
            } else if (m.type() == MultiPulseCalibrationFirstCommand) {
                out.push_back("mode " + subsystem + "=" + value());
            } else if (m.type() == MultiPulseCalibrationFirstCommand + 5) {
                out.push_back("done " + subsystem + "=" + value());
            }
        }
        return out;
    }
    // Runs one step of the operator's and returns what the sonar received of it, once the
    // facade sent everything the step asked and a marker posted behind it arrived.
    Sequence step(const std::function<void()>& operatorStep) {
        const size_t from = sonar->received(standin::SonarPort::Command).size();
        operatorStep();
        EXPECT_TRUE(waitProcessing([&] { return !program->sonar()->sendPending(); }));
        const size_t markers = test::markersReceived(*sonar);
        NetworkManagerProbe::postSonarCommand(program->network(), {}, ExtendedStatusMessage, 0, CommandGet, test::kMarkerSubsystem);
        EXPECT_TRUE(waitProcessing([&] { return test::markersReceived(*sonar) > markers; }));
        return receivedSince(from);
    }
    ui::ModelessConfigDialog* open() {
        EXPECT_TRUE(program->mainFrame()->triggerCommand(cmd::kMultiPulseCalibration));
        return dialogOf(*program->mainFrame(), ChildRow::PulseCalibrationMardis);
    }
    bool closed() {
        return waitProcessing([&] { return !program->mainFrame()->children().isOpen(ChildRow::PulseCalibrationMardis); });
    }

    std::unique_ptr<standin::SonarStandin> sonar;
    std::unique_ptr<Program> program;
};

// Opening, the frequency choice and every ending of the two-frequency calibration, on one
// program per model. Opening switches the frequency to calibrate on (its pulse chosen anew for
// the multiple pulses) before the calibration is selected and any unfinished one ends; the
// frequency choice switches before it selects; each ending switches both frequencies off
// before it tells the sonar the calibration is done on each.
TEST_P(MardisCalibrationOrderTest, TheSonarReceivesTheCalibrationInItsOrder) {
    const int type = GetParam();
    const uint32_t sonarType = type == 13 ? 11 : type == 22 ? 21 : 50;  // one the model accepts
    sonar = std::make_unique<standin::SonarStandin>(standin::SonarStandinOptions{
        .model = {.sonarType = sonarType, .subsystems = {{0, true}, {20, true}, {21, true}}}});
    program = std::make_unique<Program>();
    ASSERT_NO_FATAL_FAILURE(start(*program, type, *sonar));
    SonarIF& facade = *program->sonar();
    // Both frequencies under the program's control, silent, in single-pulse mode on the
    // one-pulse entry, up to three pulses allowed: their pulse lists come.
    for (int slot : {1, 2}) {
        facade.changeSlot(slot, [](SubsystemConfig& c) {
            c.EnableControl = 1;
            c.SonarOn = 0;
            c.PulseMode = 0;
            c.PulseReselect = 0;
            c.manualPulseOverride = 0;
            c.MultiPulseLimit = c.AutoPulseLimit = 3;
            setFixedText(c.Pulse, "CW 100 kHz");
        });
    }
    ASSERT_TRUE(waitProcessing([&] {
        return facade.connection() == SonarConnection::Configured && facade.getPulseList(1) && facade.getPulseList(2);
    }));
    step([] {});  // what the connection sent is through

    // The calibration of a frequency: the record asked for and the mode set.
    const Sequence low = {"query 20", "mode 20=1"}, high = {"query 21", "mode 21=1"};
    auto join = [](std::initializer_list<Sequence> parts) {
        Sequence out;
        for (const Sequence& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Opening ends an unfinished calibration on both frequencies, then selects the one
    // calibrated again.
    auto opening = [&](const Sequence& switched, const Sequence& calibrated) {
        return join({switched, calibrated, low, {"done 20=0"}, high, {"done 21=0"}, calibrated});
    };
    auto ending = [&](const char* off) { return join({{off}, low, {"done 20=1"}, high, {"done 21=1"}}); };

    // Neither frequency ran multiple pulses: the low one is calibrated, its pulse chosen anew.
    ui::ModelessConfigDialog* dialog = nullptr;
    EXPECT_EQ(step([&] { dialog = open(); }), opening({"pulse 20 FM 400 kHz", "ping 20=1"}, low));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(step([&] { qobject_cast<QAbstractButton*>(dialog->control(pulsecalctl::kHighRadio))->click(); }),
              join({{"ping 20=0", "ping 21=1"}, high}));
    EXPECT_EQ(step([&] { qobject_cast<QAbstractButton*>(dialog->control(1))->click(); }), ending("ping 21=0"));
    ASSERT_TRUE(closed());

    // The high frequency now runs multiple pulses: it is calibrated (its pulse stays).
    for (const WindowEnding& e : kEndingsBesidesDone) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(step([&] { dialog = open(); }), opening({"ping 21=1"}, high));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(step([&] { e.end(*dialog); }), ending("ping 21=0"));
        ASSERT_TRUE(closed());
    }
    program->exit(startup::ExitKind::DontSaveSettings);
}

// Type 22 with both frequencies transmitting in high definition. The calibration's "High" puts
// the high frequency in high speed with one pulse ("Under 3") and its Done leaves the mode so:
// the towfish page then says beside the Mode that the calibration set it, whether its tab was
// shown or another one meanwhile, until the operator chooses a mode. A calibration of the low
// frequency alone ends with the mode in force before it, and the page says nothing.
TEST_F(CalibrationDialogsProgramTest, TheTowfishPageSaysWhenThePulseCalibrationSetTheMode) {
    using D = transmitDashelMPPropPage;
    for (bool tabHidden : {false, true}) {
        SCOPED_TRACE(tabHidden ? "another tab shown during the calibration" : "the towfish page shown");
        standin::SonarStandin sonar({.model = {.sonarType = 21, .subsystems = {{0, true}, {20, true}, {21, true}}}});
        Program program;
        ASSERT_NO_FATAL_FAILURE(start(program, 22, sonar));
        CMainFrame& frame = *program.mainFrame();
        DisplayWindow* window = program.displays()->window();
        QTabWidget* sheet = window->controlSheet();
        auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::TransmitDashelMP));
        ASSERT_NE(page, nullptr);
        sheet->setCurrentWidget(page);
        auto* note = qobject_cast<QLabel*>(page->control(D::ModeNote));
        ASSERT_NE(note, nullptr) << "the page has no word beside its Mode";
        auto radio = [&](int id) { return qobject_cast<QAbstractButton*>(page->control(id)); };
        auto speed = [&] { return qobject_cast<QComboBox*>(page->control(D::SurveySpeed))->currentText().trimmed(); };
        auto saysSetByCalibration = [&] { return !note->isHidden() && note->text() == D::kSetByCalibration; };
        // Two page refreshes (every second display tick; the tick count wraps) after now.
        auto pageRefreshed = [&] {
            int last = window->core().tickCount(), seen = 0;
            return waitProcessing([&] {
                if (window->core().tickCount() != last) {
                    last = window->core().tickCount();
                    ++seen;
                }
                return seen >= 4;
            });
        };
        for (int slot : {1, 2}) {
            program.sonar()->changeSlot(slot, [](SubsystemConfig& c) {
                c.EnableControl = 1;
                c.SonarOn = 1;
            });
        }
        ASSERT_TRUE(waitProcessing([&] { return radio(D::HighDefinition)->isChecked() && speed() == "Not Used"; }));
        ASSERT_TRUE(pageRefreshed());
        EXPECT_TRUE(note->isHidden());

        auto calibrate = [&](bool chooseHigh) {
            if (tabHidden) sheet->setCurrentIndex(sheet->indexOf(page) == 0 ? 1 : 0);
            ASSERT_TRUE(frame.triggerCommand(cmd::kMultiPulseCalibration));
            ui::ModelessConfigDialog* dialog = dialogOf(frame, ChildRow::PulseCalibrationMardis);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(pageRefreshed());
            if (chooseHigh) qobject_cast<QAbstractButton*>(dialog->control(pulsecalctl::kHighRadio))->click();
            qobject_cast<QAbstractButton*>(dialog->control(1))->click();
            ASSERT_TRUE(waitProcessing([&] { return !frame.children().isOpen(ChildRow::PulseCalibrationMardis); }));
            ASSERT_TRUE(pageRefreshed());
            sheet->setCurrentWidget(page);
        };

        ASSERT_NO_FATAL_FAILURE(calibrate(true));
        EXPECT_TRUE(waitProcessing([&] { return radio(D::HighSpeed)->isChecked() && saysSetByCalibration(); }))
            << "High Speed " << radio(D::HighSpeed)->isChecked() << ", word \"" << note->text().toStdString() << "\"";
        EXPECT_EQ(speed(), "Under 3");
        EXPECT_TRUE(note->isVisible());
        // The word leaves the page as narrow as the default main window needs it.
        const int room = settings::kMainFrameWidth - (frame.frameGeometry().width() - frame.geometry().width()) -
                         window->controlSheetHolder()->verticalScrollBar()->sizeHint().width();
        EXPECT_LE(page->minimumSizeHint().width(), room);

        // The operator's choice of a mode: the word goes.
        radio(D::HighDefinition)->click();
        EXPECT_TRUE(waitProcessing([&] { return radio(D::HighDefinition)->isChecked() && note->isHidden(); }));

        ASSERT_NO_FATAL_FAILURE(calibrate(false));
        ASSERT_TRUE(pageRefreshed());
        EXPECT_TRUE(radio(D::HighDefinition)->isChecked());
        EXPECT_TRUE(note->isHidden()) << note->text().toStdString();
        program.exit(startup::ExitKind::DontSaveSettings);
    }
}

INSTANTIATE_TEST_SUITE_P(TwoFrequencyModels, MardisCalibrationOrderTest, ::testing::Values(13, 22, 67),
                         [](const ::testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

}  // namespace
}  // namespace qv

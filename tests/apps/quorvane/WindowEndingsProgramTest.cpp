// A window ends the same way whichever way it is closed, in the running program of every
// admitted type against the sonar stand-in: each window command opens its window, a value is
// changed, and the window is ended by its "Done" (or by its own Cancel where it has one), by
// Escape and by its close box, in three runs of the program. The sonar commands each window's
// turn sent, the settings stored after it and what became of the window are the same in the
// three runs. Only the windows that are ended by their close box have one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "core/app/SystemTypeTable.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonarif/SonarIF.h"
#include "display/sysinfo/SystemTypeCheck.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/WindowCommandTable.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/AdmittedTypes.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/FreePort.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/NetworkManagerProbe.h"
#include "tests/support/TopsidePorts.h"
#include "ui/FileChooser.h"
#include "ui/ModalRunner.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

enum class Ending { DoneOrCancel, Escape, CloseBox };
constexpr Ending kEndings[] = {Ending::DoneOrCancel, Ending::Escape, Ending::CloseBox};

const char* nameOf(Ending ending) {
    switch (ending) {
        case Ending::DoneOrCancel: return "Done or Cancel";
        case Ending::Escape: return "Escape";
        case Ending::CloseBox: return "close box";
    }
    return "";
}

// The windows whose own Cancel (not "Done") is what Escape and their close box do: they are
// put aside, hidden and still open, until their command closes them.
constexpr ChildRow kCancelRows[] = {ChildRow::NavigationSourceConfiguration};
// The windows whose title bar has a close box: those without "Done" and those whose close
// handler ends them; every other window is ended by its "Done".
constexpr ChildRow kCloseBoxRows[] = {
    ChildRow::ConfigMotionTolerance,      ChildRow::CableCounter,
    ChildRow::NavigationSourceConfiguration, ChildRow::FloatingAltitude,
    ChildRow::FloatingDepth,              ChildRow::FloatingIce,
    ChildRow::FloatingWaterDepth,         ChildRow::FloatingPitchRoll,
    ChildRow::BathyInterferometryDisplay, ChildRow::BathyBinningDisplay,
    ChildRow::SeafloorDisplay,            ChildRow::BathyUncertaintyDisplay,
    ChildRow::SituationDisplaysAndOptions};

bool listed(std::span<const ChildRow> rows, ChildRow row) {
    return std::ranges::find(rows, row) != rows.end();
}

// A command of no meaning to the sonar, sent after a window's turn: what the stand-in received
// before it is the turn's.
constexpr uint16_t kMarkerType = 0x7E5A;

// One window's turn in one run.
struct Turn {
    std::string window;
    bool visibleAfterEnd = false;
    bool keptOpenAfterEnd = false;
    bool openAfterPass = false;
    std::vector<std::string> sent;  // the sonar commands, as text
    std::string stored;             // the configuration file saved after the turn
};

std::string describe(const standin::ReceivedMessage& m) {
    std::string text = "type " + std::to_string(m.type()) + " command " + std::to_string(m.commandType()) +
                       " subsystem " + std::to_string(m.bytes.size() > 7 ? m.bytes[7] : 0) + " channel " +
                       std::to_string(m.channel()) + " body";
    char hex[4];
    for (uint8_t b : m.body()) {
        std::snprintf(hex, sizeof hex, " %02x", b);
        text += hex;
    }
    return text;
}

// The settings file as the runs can compare it: the sonar links' ports are each run's own
// stand-in's.
std::string comparable(const std::string& text) {
    std::istringstream in(text);
    std::string out, line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') section = line;
        if (section.starts_with("[MessageSonar") && line.starts_with("Port=")) line = "Port=(the stand-in's)";
        out += line + "\n";
    }
    return out;
}

// Where two settings files differ: the first few lines that differ, with their sections
// (empty: the same).
std::string differences(const std::string& want, const std::string& got) {
    std::istringstream a(comparable(want)), b(comparable(got));
    std::string section, x, y, text;
    int shown = 0;
    for (int line = 1; shown < 5; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, x));
        const bool moreB = static_cast<bool>(std::getline(b, y));
        if (!moreA && !moreB) break;
        if (!moreA || !moreB || x != y) {
            text += "line " + std::to_string(line) + " in " + section + ": \"" + (moreA ? x : "(end)") +
                    "\" against \"" + (moreB ? y : "(end)") + "\"\n";
            ++shown;
        }
        if (moreA && !x.empty() && x.front() == '[') section = x;
    }
    return text;
}

// A sonar type the program takes for the system type without a word; for a type that takes
// none, one it does not know (a notice, and the program goes on).
std::optional<uint32_t> sonarTypeFor(int systemType) {
    for (const SystemTypeVerdict::Action wanted : {SystemTypeVerdict::Accept, SystemTypeVerdict::Unknown}) {
        for (uint32_t sonarType = 0; sonarType < 256; ++sonarType)
            if (judgeSystemType(sonarType, SystemType{systemType}).action == wanted) return sonarType;
    }
    return std::nullopt;
}

// Changes one value in a form window the way an operator would: a value box gets another
// number (committed with Enter), else a check box is clicked, else a radio button not chosen,
// else a list gets another item.
void changeAValue(ui::ChildWindow& window) {
    auto* form = dynamic_cast<ui::ModelessConfigDialog*>(&window);
    if (!form) return;
    auto usable = [&](int id) {
        QWidget* w = form->control(id);
        return w && w->isEnabled() && w->isVisibleTo(form);
    };
    const auto& controls = form->model().controls();
    for (const auto& [id, control] : controls) {
        auto* box = qobject_cast<ui::ValueBox*>(form->control(id));
        if (control.kind != ui::ControlKind::Box || !box || !usable(id) || box->isReadOnly()) continue;
        const double low = std::max(control.min, -1000.0);
        const double high = std::min(control.max, 1000.0);
        const QString text = QString::number(box->text().trimmed() == QString::number(low) ? high : low);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        return;
    }
    for (ui::ControlKind kind : {ui::ControlKind::Check, ui::ControlKind::Radio}) {
        for (const auto& [id, control] : controls) {
            auto* button = qobject_cast<QAbstractButton*>(form->control(id));
            if (control.kind != kind || !button || !usable(id) || (kind == ui::ControlKind::Radio && button->isChecked()))
                continue;
            button->click();
            return;
        }
    }
    for (const auto& [id, control] : controls) {
        auto* list = qobject_cast<QComboBox*>(form->control(id));
        if (control.kind != ui::ControlKind::List || !list || !usable(id) || list->count() < 2) continue;
        const int other = list->currentIndex() == 0 ? 1 : 0;
        list->setCurrentIndex(other);
        emit list->activated(other);
        return;
    }
}

// The window's "Done": its button where it has one, else its OK (Enter).
void pressDone(ui::ChildWindow& window) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->property("controlId").toInt() == ui::ChildWindow::kDoneControlId && button->isVisible()) {
            button->click();
            return;
        }
    }
    window.accept();
}

class WindowEndingsProgramTest : public test::InFolderTest, public testing::WithParamInterface<int> {
protected:
    // One run of the program of the type against the stand-in, every window ended one way.
    std::vector<Turn> walk(int type, Ending ending) {
        std::vector<Turn> turns;
        const std::optional<uint32_t> sonarType = sonarTypeFor(type);
        EXPECT_TRUE(sonarType.has_value()) << "no sonar type fits system type " << type;
        if (!sonarType) return turns;
        const SonarTraits& traits = systemTypeTraits(SystemType{type});
        test::TempDir folder;
        std::filesystem::current_path(folder.path());
        standin::SonarStandin sonar({.model = {.sonarType = *sonarType}});
        EXPECT_TRUE(sonar.start());
        // The data link's port is held for the walk: a port only free at the moment it was
        // picked can become a parallel test's stand-in port, whose connection ours would
        // replace (and another test's link can land on ours the same way).
        const test::RefusingLoopbackPort noData;
        folder.write("systemType.ncf", std::to_string(type));
        const std::string lastUsed = std::string(systemTypeRow(SystemType{type}).lastUsedName).substr(1);
        // Commands only: no pings reach the program, whose displays would otherwise take the
        // seafloor from them at the moments they arrive, which differ from run to run.
        folder.write(lastUsed, "[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" + std::to_string(sonar.commandPort()) +
                                   "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" +
                                   std::to_string(noData.port()) + "\n[Message]\nEnableTimeSync=0\n" +
                                   test::topsidePortsAnyFree());
        ui::ScriptedModalRunner dialogs;
        ui::ScriptedFileChooser files;
        {
            Program program({.fileChooser = &files, .modalRunner = &dialogs});
            program.setShutdownWait([](int64_t) {});
            EXPECT_EQ(program.start({}).result, startup::StartupResult::Run) << "type " << type;
            // What each kind of command (type, command, subsystem, channel) last told the sonar:
            // a turn is charged only with what changes that. The program repeats some commands
            // unchanged at moments of its own (a summary of every slot after any change of
            // configuration, an answer arriving), which fall into whichever turn is running.
            std::map<std::string, std::string> told;
            auto tell = [&](const standin::ReceivedMessage& m) {
                const std::string text = describe(m);
                const size_t body = text.find(" body");
                std::string& last = told[text.substr(0, body)];
                if (last == text) return false;
                last = text;
                return true;
            };
            // A playback type has no sonar to command.
            const bool linked = !traits.playbackOnly;
            size_t seen = 0;
            if (linked) {
                EXPECT_TRUE(waitProcessing([&] { return sonar.connected(standin::SonarPort::Command); }));
                // The connect sequence (queries, one tick, the whole configuration) is over.
                if (!traits.remoteTopside) {
                    EXPECT_TRUE(waitProcessing([&] { return program.sonar()->connection() == SonarConnection::Configured; }))
                        << "connections the stand-in took: " << sonar.connectionsAccepted(standin::SonarPort::Command);
                    // The sonar's array choices are in and the frame's update has put "Hydrophone
                    // &Selection" on the menu where the type has it: every run walks the same
                    // windows, however late the choices arrived.
                    const int choices = static_cast<int>(sonar.model().options().arrayChoices.size());
                    EXPECT_TRUE(waitProcessing([&] { return program.sonar()->getArrayChoiceCount() == choices; }));
                    MainFrameProbe::updateOnTick(*program.mainFrame());
                }
                seen = settle(program, sonar);
                const std::vector<standin::ReceivedMessage> received = sonar.received(standin::SonarPort::Command);
                for (size_t i = 0; i < seen; ++i)
                    if (received[i].commandType() != CommandGet && received[i].type() != kMarkerType) tell(received[i]);
            }
            walkCommands(program, ending, [&](Turn turn) {
                if (linked) {
                    // Where no engine runs here the bathymetry parameters go out from a poller
                    // of their own, at its own pace: the turn waits until they are out.
                    if (traits.remoteTopside) {
                        EXPECT_TRUE(waitProcessing([&] { return bathymetrySent(program, sonar); }));
                    }
                    const size_t upTo = settle(program, sonar);
                    const std::vector<standin::ReceivedMessage> received = sonar.received(standin::SonarPort::Command);
                    for (size_t i = seen; i < upTo; ++i) {
                        if (received[i].commandType() != CommandGet && received[i].type() != kMarkerType &&
                            tell(received[i]))
                            turn.sent.push_back(describe(received[i]));
                    }
                    seen = upTo;
                }
                program.saveConfiguration();
                turn.stored = test::TempDir::read(folder.file(lastUsed));
                turns.push_back(std::move(turn));
            });
            program.exit(startup::ExitKind::DontSaveSettings);
        }
        std::filesystem::current_path(tmp.path());
        return turns;
    }

    // Whether the last bathymetry parameters the stand-in received are those in force.
    static bool bathymetrySent(Program& program, const standin::SonarStandin& sonar) {
        const BathyParameters::Bytes now = program.bathymetry().getParameters().bytes();
        const std::vector<standin::ReceivedMessage> received = sonar.received(standin::SonarPort::Command);
        for (auto m = received.rbegin(); m != received.rend(); ++m) {
            if (m->type() != BathyProcessingStateMessage) continue;
            return std::ranges::equal(m->body(), now);
        }
        return false;
    }

    // Sends the marker and waits until the stand-in has it; returns the number of commands
    // the stand-in had received before it.
    static size_t flush(Program& program, standin::SonarStandin& sonar) {
        const size_t markers = sonar.receivedCount(standin::SonarPort::Command, kMarkerType);
        const uint8_t body[4] = {};
        NetworkManagerProbe::postSonarCommand(program.network(), body, kMarkerType, 0, CommandSet, 0);
        EXPECT_TRUE(waitProcessing(
            [&] { return sonar.receivedCount(standin::SonarPort::Command, kMarkerType) > markers; }));
        const std::vector<standin::ReceivedMessage> received = sonar.received(standin::SonarPort::Command);
        size_t at = received.size();
        while (at > 0 && received[at - 1].type() != kMarkerType) --at;
        return at > 0 ? at - 1 : 0;
    }

    // Lets the displays window refresh its shown control page once more: a page takes the
    // records in force at its refresh (every other display tick) and may write a slot itself
    // (the Dashel-MP transmit page brings the other frequency back to the mode it shows when it
    // notices a change), at a moment of the display tick's, not the turn's. The ticks are run
    // here through the function the window's timer calls, rather than waited for: what the
    // walk checks does not depend on when they come.
    static void refreshPage(Program& program) {
        DisplayWindowAssembly* displays = program.displays();
        if (!displays || !displays->window()) return;
        DisplayWindowCore& core = displays->window()->core();
        // Of two ticks in a row, one is even and refreshes the page.
        for (int tick = 0; tick < 2; ++tick) core.tick();
    }

    // Lets what the last steps set going come to rest: the program's pending changes go out,
    // the sonar answers what it was asked, the program takes the answers (and sends what they
    // lead to), the shown control page takes the records, until a round brings the stand-in no
    // new command and changes no sonar record. Returns the number of commands the stand-in had
    // then.
    static size_t settle(Program& program, standin::SonarStandin& sonar) {
        size_t upTo = 0;
        for (int round = 0; round < 20; ++round) {
            const int32_t changes = program.sonar()->controller().configChangeCount();
            QApplication::processEvents();
            program.sonar()->heartbeat();
            const size_t before = sonar.received(standin::SonarPort::Command).size();
            // The sonar answers in order: once the program holds the answer to this query, it
            // has taken every answer before it.
            const int32_t version = program.sonar()->getArrayChoicesVersion();
            NetworkManagerProbe::postSonarCommand(program.network(), {}, ArrayChoicesMessage, 0, CommandGet, 0);
            EXPECT_TRUE(waitProcessing([&] { return program.sonar()->getArrayChoicesVersion() > version; }));
            upTo = flush(program, sonar);
            const std::vector<standin::ReceivedMessage> received = sonar.received(standin::SonarPort::Command);
            const bool quiet = std::none_of(received.begin() + static_cast<std::ptrdiff_t>(std::min(before, upTo)),
                                            received.begin() + static_cast<std::ptrdiff_t>(upTo),
                                            [](const standin::ReceivedMessage& m) {
                                                return m.commandType() != CommandGet && m.type() != kMarkerType;
                                            });
            if (round == 0 || !quiet) continue;
            // The sonar is quiet: once the shown page has taken the records and changed none
            // (nor has anything else), nothing is left to lead anywhere.
            refreshPage(program);
            if (program.sonar()->controller().configChangeCount() == changes) break;
        }
        return upTo;
    }

    // Every window command of the running type: open, change a value, end, the frame's pass.
    static void walkCommands(Program& program, Ending ending, const std::function<void(Turn)>& done) {
        CMainFrame& frame = *program.mainFrame();
        const SystemType type = program.app().systemType.load();
        const std::vector<int> ids = frame.commands().idsWithActions();
        const WindowChoice choice{.systemType = type,
                                  .expandedSerialOptions = program.general().ExpandedSerialOptions.load() == 1};
        for (const WindowCommand& c : windowCommands()) {
            if (!std::binary_search(ids.begin(), ids.end(), c.id)) continue;
            std::optional<ChildRow> row;
            int channel = 0;
            switch (c.rule) {
                case WindowCommandRule::Toggle:
                case WindowCommandRule::Readout:
                case WindowCommandRule::PulseCalibration: row = c.row(choice); break;
                case WindowCommandRule::ImageCapture:
                    row = ChildRow::ConfigImageCapture;
                    channel = c.argument;
                    break;
                case WindowCommandRule::Plugged:
                    row = program.general().HalvernPort.load() != 0 ? ChildRow::DiagnosticInfoHalvern
                                                                     : ChildRow::DiagnosticInfoSonar;
                    break;
                default: break;
            }
            if (!row) continue;
            Turn turn;
            turn.window = "command " + std::to_string(c.id) + ": " + std::string(childRowSpec(*row).className);
            SCOPED_TRACE("type " + std::to_string(systemTypeNumber(type)) + " " + turn.window + ", " + nameOf(ending));
            ChildWindows& children = frame.children();
            auto shown = [&] {
                const ui::ChildWindow* w = children.window(*row, channel);
                return w && w->isVisible();
            };
            // A window opened before its turn (by the layout, by the program) is taken as it is;
            // one put aside is closed by its command first.
            if (!shown()) {
                EXPECT_TRUE(frame.triggerCommand(c.id));
            }
            if (!shown() && childRowSpec(*row).hasKeepOpenFlag) {
                EXPECT_TRUE(frame.triggerCommand(c.id));
            }
            ui::ChildWindow* window = children.window(*row, channel);
            EXPECT_NE(window, nullptr);
            if (!window) continue;
            EXPECT_EQ(window->hasCloseBox(), listed(kCloseBoxRows, *row));
            window->refresh();
            changeAValue(*window);
            window->refresh();
            switch (ending) {
                case Ending::DoneOrCancel:
                    // The Cancel of a window put aside hides it and leaves it open.
                    if (listed(kCancelRows, *row)) window->hide();
                    else pressDone(*window);
                    break;
                case Ending::Escape: QTest::keyClick(window, Qt::Key_Escape); break;
                case Ending::CloseBox: window->close(); break;
            }
            turn.visibleAfterEnd = window->isVisible();
            turn.keptOpenAfterEnd = childRowSpec(*row).hasKeepOpenFlag && children.keepOpen(*row, channel);
            MainFrameProbe::updateOnTick(frame);
            turn.openAfterPass = children.isOpen(*row, channel);
            // A window still open is closed by its command (a diagnostic window stays, hidden).
            if (turn.openAfterPass && childRowSpec(*row).hasKeepOpenFlag) frame.triggerCommand(c.id);
            done(std::move(turn));
        }
    }
};

TEST_P(WindowEndingsProgramTest, EscapeAndTheCloseBoxEndEveryWindowAsItsDoneOrCancel) {
    const int type = GetParam();
    std::vector<Turn> runs[std::size(kEndings)];
    for (size_t e = 0; e < std::size(kEndings); ++e) runs[e] = walk(type, kEndings[e]);
    const std::vector<Turn>& reference = runs[0];
    ASSERT_FALSE(reference.empty());
    for (size_t e = 1; e < std::size(kEndings); ++e) {
        SCOPED_TRACE(nameOf(kEndings[e]));
        // The windows walked, by name: a window missing from one run is named.
        auto windows = [](const std::vector<Turn>& run) {
            std::vector<std::string> names;
            for (const Turn& t : run) names.push_back(t.window);
            return names;
        };
        ASSERT_EQ(windows(runs[e]), windows(reference));
        for (size_t t = 0; t < reference.size(); ++t) {
            const Turn& want = reference[t];
            const Turn& got = runs[e][t];
            SCOPED_TRACE(want.window);
            ASSERT_EQ(got.window, want.window);
            EXPECT_EQ(got.visibleAfterEnd, want.visibleAfterEnd);
            EXPECT_EQ(got.keptOpenAfterEnd, want.keptOpenAfterEnd);
            EXPECT_EQ(got.openAfterPass, want.openAfterPass);
            EXPECT_EQ(got.sent, want.sent) << "the sonar commands differ";
            EXPECT_EQ(differences(want.stored, got.stored), "") << "the stored settings differ";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AdmittedTypes, WindowEndingsProgramTest, testing::ValuesIn(test::admittedTypes()),
                         [](const testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });

}  // namespace
}  // namespace qv

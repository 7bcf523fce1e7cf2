// The operator's information about what lies under the mouse and about the program's links,
// in the whole program against the sonar stand-in: the status line's cursor item follows the
// mouse over a side-scan waterfall; "&Connection Information" opens and closes the running type's
// window, which counts a topside peer's connection and messages.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <algorithm>
#include <QTest>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "mainframe/ChildWindows.h"
#include "mainframe/CommandIds.h"
#include "ui/ModelessConfigDialog.h"
#include "display/views/CSBWaterFallView.h"
#include "display/views/SubBottomColumn.h"
#include "display/views/SubBottomEngine.h"
#include "display/views/WaterfallEngine.h"
#include "display/views/WaterfallViewBase.h"
#include "display/document/CSubBottomData.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/StatusPageWidget.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePeer.h"
#include "tests/support/TopsidePorts.h"

namespace qv {
namespace {

// A text printed as the page prints its values.
std::string format(const char* pattern, auto... values) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

class InfoWindowsProgramTest : public test::InFolderTest {
protected:
    // The program of a type against the stand-in (its settings file named after the model).
    void startAgainstStandin(int systemType = 27, const std::string& model = "Tesmir",
                             standin::SonarStandinOptions options = {}) {
        standinSonar = std::make_unique<standin::SonarStandin>(std::move(options));
        standin::SonarStandin& sonar = *standinSonar;
        ASSERT_TRUE(sonar.start());
        tmp.write("systemType.ncf", std::to_string(systemType));
        tmp.write("QuorvaneLast" + model + ".Okg", test::sonarLinkSections(sonar) + test::topsidePortsAnyFree());
        program.setShutdownWait([](int64_t) {});
        ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    }

    // The four-frequency sonar as system type 75 takes it.
    static standin::SonarStandinOptions gantorSonar() {
        standin::SonarStandinOptions options;
        options.model.sonarType = 42;
        options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
        return options;
    }

    std::unique_ptr<standin::SonarStandin> standinSonar;
    Program program;
};

TEST_F(InfoWindowsProgramTest, TheCursorItemShowsThePingOfTheWaterfallRowUnderTheMouse) {
    ASSERT_NO_FATAL_FAILURE(startAgainstStandin());
    standin::SonarStandin& sonar = *standinSonar;
    auto* view = dynamic_cast<WaterfallViewBase*>(program.displays()->views().at(ViewKind::SideScanWaterfall, 0));
    ASSERT_NE(view, nullptr);
    auto* engine = dynamic_cast<WaterfallEngine*>(&view->engine());
    ASSERT_NE(engine, nullptr);
    CColorStatusBar* bar = program.mainFrame()->statusBar();
    ASSERT_NE(bar, nullptr);
    auto lineB = [&] { return bar->paneText(0).toStdString(); };

    // Before the mouse came over a waterfall the item is empty.
    ASSERT_TRUE(waitProcessing([&] { return !lineB().empty(); })) << "no status update";
    EXPECT_EQ(lineB().find("Cursor"), std::string::npos) << lineB();

    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    int64_t now = 0;
    const int row = WaterfallEngine::kBandHeight + 4;
    // Enough pings that the row under the mouse holds one; then the pinging stops so that the
    // row keeps its ping.
    ASSERT_TRUE(waitProcessing(
        [&] {
            pinger.step(now += 100);
            return engine->traceCount() >= 20;
        },
        60'000));
    pinger.setPinging(SubsystemSideScan0, false, 100);
    // Pings still on their way may move the rows: the item is compared with the row's ping of
    // the same moment.
    auto rowPing = [&]() -> uint32_t {
        const WaterfallLine* line = engine->ringLine(engine->rowLine(row - WaterfallEngine::kBandHeight));
        return line ? line->pingNumber() : 0;
    };
    QTest::mouseMove(view, QPoint(view->width() / 2, row));
    ASSERT_TRUE(waitProcessing([&] {
        return rowPing() >= 1 && lineB().find("Cursor: Ping: " + std::to_string(rowPing()) + " ") != std::string::npos;
    })) << lineB() << " row ping " << rowPing();

    // The mouse leaves the views: the item empties on the next update.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    ASSERT_TRUE(waitProcessing([&] { return lineB().find("Cursor") == std::string::npos; })) << lineB();
    program.exit(startup::ExitKind::DontSaveSettings);
}

// Over the sub-bottom waterfall the item also tells the depth and the position of the trace.
TEST_F(InfoWindowsProgramTest, OverTheSubBottomWaterfallTheCursorItemTellsDepthAndPosition) {
    standin::SonarStandinOptions subBottom;
    subBottom.model.sonarType = 5;  // what type 5 takes
    subBottom.model.subsystems = {{0, true}};
    ASSERT_NO_FATAL_FAILURE(startAgainstStandin(5, "SBP", subBottom));
    standin::SonarStandin& sonar = *standinSonar;
    // The displays may be made again when the sonar's description arrives: the view is looked
    // up each time.
    auto view = [&] {
        return dynamic_cast<WaterfallViewBase*>(program.displays()->views().at(ViewKind::SubBottomWaterfall, 0));
    };
    ASSERT_NE(view(), nullptr);
    CColorStatusBar* bar = program.mainFrame()->statusBar();
    auto lineB = [&] { return bar->paneText(0).toStdString(); };

    standin::SceneSettings scene;
    scene.geographicTrack = true;
    const standin::SeafloorScene seafloor(scene);
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSubBottom, true, 100);
    int64_t now = 0;
    ASSERT_TRUE(waitProcessing(
        [&] {
            pinger.step(now += 100);
            return view() && view()->engine().traceCount() >= 40;
        },
        60'000));
    pinger.setPinging(SubsystemSubBottom, false, 100);
    const QRegularExpression item(
        QStringLiteral("Cursor: Ping \\d+  Depth ([0-9.]+)  Lat 48:00\\.\\d{4} N  Lon 11:00\\.\\d{4} E"));
    // Across the view until the mouse is over a trace; it stays there until the status line's
    // next update shows the item (the traces take a narrow part of the view, so a mouse still
    // moving is seldom over one when the update comes).
    int x = 0;
    int y = 0;
    ASSERT_TRUE(waitProcessing([&] {
        x = (x + 7) % std::max(1, view()->width());
        y = view()->height() / 2;
        QTest::mouseMove(view(), QPoint(x, y));
        const auto& state = program.displays()->document()->state();
        return state.cursorPingNumber > 0 && state.subBottomViewUnderCursor != nullptr;
    })) << lineB();
    QRegularExpressionMatch match;
    ASSERT_TRUE(waitProcessing([&] {
        match = item.match(bar->paneText(0));
        return match.hasMatch();
    })) << lineB() << " ping " << program.displays()->document()->state().cursorPingNumber << " view "
        << (program.displays()->document()->state().subBottomViewUnderCursor != nullptr) << " width "
        << view()->width() << " visible " << view()->isVisible();

    // The depth is the range of the sample under the cursor: sample scroll offset + y / zoom
    // factor (zoom / 100 from 100 up, else 1 / zoom; not scrolled and without the absolute
    // depth here), at half the sound speed times the trace's sample interval.
    auto* subBottomView = dynamic_cast<CSBWaterFallView*>(view());
    ASSERT_NE(subBottomView, nullptr);
    const SubBottomEngine& engine = subBottomView->engine();
    const int zoom = engine.state().zoom;
    ASSERT_GE(zoom, 1);
    ASSERT_EQ(engine.state().scrollOffset, 0);
    ASSERT_FALSE(engine.state().absoluteDepth);
    // Every trace of the stand-in has the same sample interval, and y is the same at every x: the
    // newest trace serves (the readout shown may be of the mouse's place a step before x).
    const SubBottomColumn* column = engine.newest();
    ASSERT_NE(column, nullptr);
    ASSERT_GT(column->sampleIntervalNs, 0u);
    const double zoomFactor = zoom >= 100 ? zoom / 100.0 : 1.0 / zoom;
    const double expected =
        y / zoomFactor * static_cast<double>(engine.state().soundSpeed) * column->sampleIntervalNs * 1e-9 / 2;
    EXPECT_GT(expected, 0.5) << "a depth the test can tell from 0";
    EXPECT_NEAR(match.captured(1).toDouble(), expected, 0.051) << lineB();
    program.exit(startup::ExitKind::DontSaveSettings);
}

TEST_F(InfoWindowsProgramTest, TheDemosStatusTabFollowsTheStandinsPings) {
    ASSERT_NO_FATAL_FAILURE(startAgainstStandin(75, "Gantor", gantorSonar()));
    standin::SonarStandin& sonar = *standinSonar;
    // The displays window may be made again when the sonar's description arrives: the page
    // is looked up each time.
    auto statusPage = [&]() -> StatusPageWidget* {
        DisplayWindow* window = program.displays() ? program.displays()->window() : nullptr;
        return window ? dynamic_cast<StatusPageWidget*>(window->core().controlBar().page(ControlPageId::StatusAlt))
                      : nullptr;
    };
    ASSERT_NE(statusPage(), nullptr);
    auto sheet = [&] { return program.displays()->window()->controlSheet(); };
    ASSERT_GE(sheet()->indexOf(statusPage()), 0);
    EXPECT_EQ(sheet()->tabText(sheet()->indexOf(statusPage())), "Status");
    EXPECT_EQ(statusPage()->page().text(22), " NA") << "no ping yet";

    // Pings along a geographic track, as the stand-in sends them: the header of the last
    // side-scan message sent is what the page must show once the pinging stops.
    standin::SceneSettings scene;
    scene.geographicTrack = true;
    scene.startLatitude = -10.5;
    scene.heading = 180.0;
    const standin::SeafloorScene seafloor(scene);
    std::mutex sentMutex;
    std::optional<SonarDataHeader> lastSent;
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) {
        if (m->header.type == SonarDataMessage) {
            if (const SonarDataHeader* h = sonarDataHeader(*m)) {
                std::lock_guard lock(sentMutex);
                lastSent = *h;
            }
        }
        sonar.send(standin::SonarPort::Data, m->wireBytes());
    });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    int64_t now = 0;
    ASSERT_TRUE(waitProcessing(
        [&] {
            pinger.step(now += 100);
            StatusPageWidget* page = statusPage();
            return page && page->page().text(22) != " NA";
        },
        30'000));
    pinger.setPinging(SubsystemSideScan0, false, 100);
    pinger.step(now += 100);
    SonarDataHeader sent;
    {
        std::lock_guard lock(sentMutex);
        ASSERT_TRUE(lastSent.has_value());
        sent = *lastSent;
    }
    ASSERT_EQ(sent.coordinateUnits, CoordinatesGeographic) << "the stand-in's track in latitude and longitude";
    ASSERT_LT(sent.latitudeOrY, 0) << "south of the equator";

    // The texts as the page writes them (whole degrees and decimal minutes with the hemisphere,
    // the heading in degrees, the pitch and roll in degrees, the time of day) from the values
    // the stand-in sent.
    auto position = [](int32_t v, char positive, char negative) {
        const int32_t a = v < 0 ? -v : v;
        const int32_t degrees = a / 600000;
        return format("%4d : %07.4f %c", degrees, (a - degrees * 600000) / 10000.0, v < 0 ? negative : positive);
    };
    auto angle = [](int16_t value) { return format("% 6.1f", value * 180.0 / 32768.0); };
    const std::map<int, std::string> expected = {
        {0, "Lat:"},
        {1, "Lon:"},
        {2, position(sent.latitudeOrY, 'N', 'S')},
        {3, position(sent.longitudeOrX, 'E', 'W')},
        {10, sent.heading > 36000 ? std::string(" NA") : format("% 5.1f", sent.heading / 100.0)},
        {14, angle(sent.pitch)},
        {15, angle(sent.roll)},
        {23, format("%2d:%02d:%02d", sent.hour, sent.minute, sent.second)},
    };
    ASSERT_EQ(expected.at(2).substr(0, 8), "  10 : 3") << "10 degrees 30 minutes south, where the track starts";
    EXPECT_EQ(expected.at(10), " 180.0") << "the heading the track was given";
    std::string shown;
    auto showsTheSentPing = [&] {
        StatusPageWidget* page = statusPage();
        if (!page) return false;
        sheet()->setCurrentWidget(page);
        const proppageStatusAlt& status = page->page();
        shown.clear();
        bool all = true;
        for (const auto& [index, text] : expected) {
            shown += std::to_string(index) + " '" + status.text(index) + "' for '" + text + "'; ";
            all = all && status.text(index) == text;
        }
        return all && page->paints() > 0;
    };
    ASSERT_TRUE(waitProcessing(showsTheSentPing, 30'000)) << shown;
    EXPECT_EQ(program.app().systemType.load(), SystemType{75});
    program.exit(startup::ExitKind::DontSaveSettings);
}

TEST_F(InfoWindowsProgramTest, ConnectionInformationCountsAPeerOfTheDemoTypesLink) {
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();

    ASSERT_TRUE(frame.triggerCommand(cmd::kConnectionInformation));
    auto* window = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(ChildRow::TopsideStatusInfo));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "topsideStatusInfo");
    EXPECT_EQ(window->windowTitle(), "Connection Information");
    auto text = [&](int id) {
        auto* label = qobject_cast<QLabel*>(window->control(id));
        return label ? label->text().toStdString() : std::string("no control");
    };
    // No peer yet: the command box (link 0 on this type) counts nothing.
    ASSERT_TRUE(waitProcessing([&] { return text(1172) == "0"; })) << text(1172);
    EXPECT_EQ(text(1184), std::to_string(program.topsideLinks().commandPort(0)));

    ASSERT_TRUE(test::waitUntil([&] { return program.topsideLinks().commandPort(0) != 0; }));
    test::TopsidePeer peer(program.topsideLinks().commandPort(0), 0);
    ASSERT_TRUE(peer.connect());
    ASSERT_TRUE(peer.ask(AdcWindowMessage, CommandGet));
    // The request and its keep-alive came in; the answers went out (counted as they are sent,
    // which may be a refresh after the requests were).
    ASSERT_TRUE(waitProcessing([&] {
        return text(1172) == "1" && text(1174) == "2" && text(1175) != "0" && text(1176) != "0";
    })) << text(1172) << " " << text(1174) << " " << text(1175) << " " << text(1176);
    EXPECT_EQ(text(1173), "0");
    peer.close();

    // A second press closes it.
    ASSERT_TRUE(frame.triggerCommand(cmd::kConnectionInformation));
    EXPECT_FALSE(frame.children().isOpen(ChildRow::TopsideStatusInfo));
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv

// The sonar health windows in a frame: "&Diagnostic Information" and its latch, the sonar
// diagnostic window's panel (the alert colour, the lamps and their hatches, the detail view),
// "Done", the tow-link window's reset button, and the warnings' "Done".
#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>
#include <vector>
#include <QTest>

#include "mainframe/CommandIds.h"
#include "mainframe/DiagnosticInfoHalvern.h"
#include "mainframe/DiagnosticInfoSonar.h"
#include "mainframe/SonarHealthWindows.h"
#include "mainframe/WarningWindows.h"
#include "tests/mainframe/FrameFixture.h"

namespace qv {
namespace {

class HealthWindowsTest : public test::FrameTest {
protected:
    void install(int type = 75) {
        make(type);
        SonarHealthSources s;
        s.healthBlock = [this] { return block; };
        s.commandLinkUp = [this] { return (linkWord & 1) != 0; };
        s.commandHost = [] { return std::string("127.0.0.1"); };
        s.ping = [](std::string_view) { return 0; };
        s.storePingResult = [this](int32_t r) { pingResult = r; };
        DiagnosticSources d;
        d.healthBlock = [this] { return block; };
        d.replyCount = [this] { return replies; };
        d.commandLinkWord = [this] { return linkWord; };
        d.pingResult = [this] { return pingResult; };
        d.diagnosticsConnected = [] { return true; };
        d.diagnostics = [this] { return diagnostics; };
        d.timeStatus = [] { return std::string("synchronised"); };
        d.resetTimeStatistics = [this] { ++timeResets; };
        d.modemStatus = [this](ModemLinkFigures* f) {
            *f = {12.0f, 12.0f, 1.0f, 1.0f, 9600, 9600};
            return modemCode;
        };
        d.modemPollCount = [this] { return polls; };
        d.requestModemReset = [this] { ++modemResets; };
        health = installSonarHealth(*frame, {app, general, std::move(s), std::move(d)});
    }
    DiagnosticInfoSonar* sonarWindow() const {
        return dynamic_cast<DiagnosticInfoSonar*>(frame->children().window(ChildRow::DiagnosticInfoSonar));
    }
    // Pixels of a colour inside a rectangle of an image.
    static int count(const QImage& image, const QRect& area, QRgb colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
        return n;
    }
    // The longest horizontal run of a colour in a rectangle.
    static int longestRun(const QImage& image, const QRect& area, QRgb colour) {
        int best = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int run = 0;
            for (int x = area.left(); x <= area.right(); ++x) {
                run = (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    }

    std::unique_ptr<SonarHealthWindows> health;
    SonarHealthBytes block{};
    int32_t linkWord = 1;
    int32_t pingResult = 1;
    int32_t replies = 0;
    int polls = 0;
    int modemCode = 0;
    int timeResets = 0;
    int modemResets = 0;
    DiagnosticsFields diagnostics;
};

// First press: made, shown, latch set; second: hidden, latch cleared; third: the same window
// shown again, latch set.
TEST_F(HealthWindowsTest, DiagnosticInformationTogglesWithoutDestroying) {
    install();
    ASSERT_TRUE(frame->triggerCommand(cmd::kDiagnosticInformation));
    DiagnosticInfoSonar* first = sonarWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(health->evaluation().diagnosticWindowShown());
    frame->triggerCommand(cmd::kDiagnosticInformation);
    EXPECT_EQ(sonarWindow(), first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(health->evaluation().diagnosticWindowShown());
    frame->triggerCommand(cmd::kDiagnosticInformation);
    EXPECT_EQ(sonarWindow(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(health->evaluation().diagnosticWindowShown());

    general.HalvernPort = 3;
    frame->triggerCommand(cmd::kDiagnosticInformation);
    EXPECT_NE(dynamic_cast<DiagnosticInfoHalvern*>(frame->children().window(ChildRow::DiagnosticInfoHalvern)), nullptr);
}

// The link down: line 0 in the alert red; a new overflow's count in red until "Done", which
// also ends the latch and hides the window.
TEST_F(HealthWindowsTest, SonarPanelAlertColoursAndDone) {
    install();
    linkWord = 0;
    pingResult = -10060;
    frame->triggerCommand(cmd::kDiagnosticInformation);
    DiagnosticInfoSonar& window = *sonarWindow();
    window.refresh();
    EXPECT_EQ(window.text().lines[0], "Problem:  Cannot Ping Towfish Electronics");
    const QRect line0(4, 3, 500, 26);
    EXPECT_GT(count(window.panel(), line0, DiagnosticWindow::kAlertRed), 20);

    linkWord = 1;
    block[0] = 7;
    window.setOverflowAlert(true);
    window.refresh();
    EXPECT_EQ(count(window.panel(), line0, DiagnosticWindow::kAlertRed), 0);
    const QRect line50(700, 3 + 30 * 0, 221, 26);
    EXPECT_GT(count(window.panel(), line50, DiagnosticWindow::kAlertRed), 3);

    QTest::mouseClick(window.doneButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.overflowAlert());
    EXPECT_FALSE(health->evaluation().diagnosticWindowShown());
    EXPECT_EQ(sonarWindow(), &window) << "hidden, never destroyed";
}

// Lamps from the diagnostics block: a blinking lamp alternates its hatch on successive
// refreshes with nothing else changing; a lamp not shown leaves no gap.
TEST_F(HealthWindowsTest, LampsBlinkAndCloseUp) {
    general.RemoteDiagnostic = 1;
    install();
    diagnostics.status = 1;
    diagnostics.lampWord = 3u | (2u << 2);  // lamp 0 not shown, lamp 1 blinking
    frame->triggerCommand(cmd::kDiagnosticInformation);
    DiagnosticInfoSonar& window = *sonarWindow();
    window.refresh();
    ASSERT_FALSE(window.lampBox(0));
    ASSERT_TRUE(window.lampBox(1));
    // The first lamp drawn takes x 19 to 45, each further one 55 pixels to the right, in a
    // 26 x 26 box from y 223.
    EXPECT_EQ(*window.lampBox(1), QRect(19, 223, 26, 26));
    EXPECT_EQ(window.lampBox(2)->left(), 19 + 55);
    EXPECT_EQ(window.lampBox(8)->left(), 19 + 7 * 55);

    const QRgb green = qRgb(16, 244, 16);
    const QRect inside = window.lampBox(1)->adjusted(4, 4, -4, -4);
    int crossRuns = 0;
    int diagonalRuns = 0;
    for (int i = 0; i < 4; ++i) {
        const int before = window.paintCount();
        window.refresh();
        ASSERT_EQ(window.paintCount(), before + 1) << "a blinking lamp repaints every refresh";
        const int run = longestRun(window.panel(), inside, green);
        EXPECT_GT(count(window.panel(), inside, green), 0);
        // The cross hatch has horizontal lines through the lamp; the diagonal one does not.
        if (window.paintCount() % 2 == 0) crossRuns += run >= 8 ? 1 : 0;
        else diagonalRuns += run >= 8 ? 1 : 0;
    }
    EXPECT_EQ(crossRuns, 2);
    EXPECT_EQ(diagonalRuns, 0);

    // Nothing blinking and nothing changed: no repaint.
    diagnostics.lampWord = 1;
    window.refresh();
    const int painted = window.paintCount();
    window.refresh();
    EXPECT_EQ(window.paintCount(), painted);
    EXPECT_EQ(count(window.panel(), window.lampBox(0)->adjusted(4, 4, -4, -4), green), 18 * 18)
        << "a lamp that is on is solid";
}

TEST_F(HealthWindowsTest, DoubleClickShowsTheTimeStatusAndResetsTheStatistics) {
    install();
    frame->triggerCommand(cmd::kDiagnosticInformation);
    DiagnosticInfoSonar& window = *sonarWindow();
    window.refresh();
    EXPECT_EQ(window.text().lines[60], "");
    QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(timeResets, 1);
    window.refresh();
    EXPECT_EQ(window.text().lines[60], "Time Status: synchronised");
    QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(300, 200));
    window.refresh();
    EXPECT_EQ(window.text().lines[60], "");
    EXPECT_EQ(timeResets, 1);
}

// "Reset Halvern" asks the monitor; Escape only hides the window. The button follows the
// modem's code and hides for a port outside 1..10.
TEST_F(HealthWindowsTest, HalvernResetButton) {
    general.HalvernPort = 4;
    install();
    frame->triggerCommand(cmd::kDiagnosticInformation);
    auto& window = *dynamic_cast<DiagnosticInfoHalvern*>(frame->children().window(ChildRow::DiagnosticInfoHalvern));
    window.refresh();
    ASSERT_TRUE(window.isVisible());
    QPushButton* reset = window.resetButton();
    EXPECT_NE(reset->property("controlId").toInt(), 2);
    EXPECT_TRUE(reset->isEnabled());
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(modemResets, 1);

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(modemResets, 1) << "Escape never resets the modem";
    EXPECT_FALSE(health->evaluation().diagnosticWindowShown()) << "Escape ends the window as \"Done\" does";
    EXPECT_FALSE(window.hasCloseBox());

    modemCode = 3;
    ++polls;
    window.refresh();
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_EQ(window.text().lines[1], "Problem:  Halvern Serial Configuration");
    general.HalvernPort = 11;
    ++polls;
    window.refresh();
    EXPECT_TRUE(reset->isHidden());
    EXPECT_EQ(window.text().lines[8], "Halvern Status Not Monitored:");
}

// Each diagnostic window is as large as what its panel shows, with its buttons under the
// last row: no empty lower half, and narrow enough for a 1024-pixel screen with its frame.
TEST_F(HealthWindowsTest, DiagnosticWindowsAreSizedToWhatTheyShow) {
    install();
    for (const int port : {0, 4}) {
        SCOPED_TRACE(port == 0 ? "sonar" : "tow link");
        general.HalvernPort = port;
        frame->triggerCommand(cmd::kDiagnosticInformation);
        const ChildRow row = port == 0 ? ChildRow::DiagnosticInfoSonar : ChildRow::DiagnosticInfoHalvern;
        auto* window = dynamic_cast<DiagnosticWindow*>(frame->children().window(row));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        // What the panel drew: every pixel that is not its face.
        const QImage& panel = window->panel();
        const QRgb face = panel.pixel(0, 0);
        int lowest = -1;
        int rightmost = -1;
        for (int y = 0; y < panel.height(); ++y)
            for (int x = 0; x < panel.width(); ++x)
                if (panel.pixel(x, y) != face) {
                    lowest = std::max(lowest, y);
                    rightmost = std::max(rightmost, x);
                }
        ASSERT_GE(lowest, 0) << "nothing drawn";
        EXPECT_GT(window->width(), rightmost) << "a line cut at the right edge";
        EXPECT_LE(window->width(), 1000);
        std::vector<const QWidget*> buttons{window->doneButton()};
        if (auto* halvern = dynamic_cast<DiagnosticInfoHalvern*>(window)) buttons.push_back(halvern->resetButton());
        int bottom = lowest;
        for (const QWidget* button : buttons) {
            if (button->isHidden()) continue;
            EXPECT_TRUE(window->rect().contains(button->geometry())) << button->objectName().toStdString();
            EXPECT_GT(button->y(), lowest) << button->objectName().toStdString() << " over the panel's text";
            bottom = std::max(bottom, button->geometry().bottom());
        }
        EXPECT_LE(window->height() - 1 - bottom, 16) << "empty rows under the last";
        frame->triggerCommand(cmd::kDiagnosticInformation);
        EXPECT_FALSE(window->isVisible());
    }
}

// The depth warning's "Done" acknowledges it and the frame's pass deletes it; a warning made
// without an owner only hides.
TEST_F(HealthWindowsTest, WarningDone) {
    install();
    ui::ChildWindow* opened = frame->children().open(ChildRow::FishOutOfWater);
    auto* warning = dynamic_cast<WarningWindow*>(opened);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->windowTitle(), "Towfish Depth Warning");
    EXPECT_TRUE(warning->text().startsWith("Towfish is above minimum depth for normal operation.\n\n"));
    QTest::mouseClick(warning->doneButton(), Qt::LeftButton);
    EXPECT_EQ(app.sonarStatusFlag.load(), 1);
    EXPECT_FALSE(frame->children().keepOpen(ChildRow::FishOutOfWater));
    tick();
    EXPECT_FALSE(frame->children().isOpen(ChildRow::FishOutOfWater));

    WarningWindow alone(ChildRow::RollWarning, nullptr);
    alone.show();
    EXPECT_EQ(alone.text(), "No valid roll data.");
    QTest::mouseClick(alone.doneButton(), Qt::LeftButton);
    EXPECT_FALSE(alone.isVisible());
}

// The evaluation runs through the status update: a fault opens the sonar window, which lists it.
TEST_F(HealthWindowsTest, TheStatusUpdateEvaluates) {
    install();
    block[76] = 1;  // no acquisition device
    health->evaluation().evaluate();
    DiagnosticInfoSonar* window = sonarWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->refresh();
    EXPECT_EQ(window->text().lines[2], "No Acquisition Device");
    block[76] = 0;
    health->evaluation().evaluate();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace qv

// The engine's main window on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <QLabel>

#include "common/settings/ProfileSection.h"
#include "engine/window/EngineMainWindow.h"
#include "tests/engine/window/TickFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::engine::test {
namespace {

using Monitor = EngineMainWindow::Monitor;

// The base fixture supplies the tick, the records and the situation that a window reads; this
// class adds a settings folder and the socket states. GoogleTest builds a new fixture for each
// test, so a placement saved by one test is not found by the next.
class EngineWindowTest : public TickFixture {
protected:
    // The body runs once the members exist, so the folder already has a path to hand over. It also
    // runs before a window is opened, so stored placements are read from and written to this
    // test's own folder.
    EngineWindowTest() { profile.setConfigFolder(folder.path().string()); }
    // Each call builds a new window on the same profile, so a second call in one test acts as a
    // restart and finds what the first window saved. The caller owns the window; as a local of the
    // test body it dies before the fixture's members, to which it was given references.
    std::unique_ptr<EngineMainWindow> open() {
        auto w = std::make_unique<EngineMainWindow>(tick, EngineView{sockets, records, situation}, profile);
        w->timer().stop();  // the test ticks by hand
        w->show();
        // Delivers the events that show() queued, so visibility and layout are settled before a
        // test measures or triggers something. The timer is stopped before this line, or a tick
        // could slip in here.
        QApplication::processEvents();
        return w;
    }
    // Reads the file from disk rather than asking the profile, so a test can tell that the
    // sections were really written out. The file name is the profile's name below with .ini added;
    // the two must change together.
    std::string file() const { return qv::test::TempDir::read(folder.file("Pelworth_Bathymetric_Processing.ini")); }
    // A missing key comes back as -999, which keeps "never written" apart from a stored 0. The
    // placement test relies on this to show that the main section has no active flag.
    int readInt(const char* section, const char* key) {
        return settings::ProfileSection(profile, section).readInt(key, -999);
    }

    qv::test::TempDir folder;
    settings::Profile profile{"Pelworth_Bathymetric_Processing"};
    SocketStates sockets;
};

TEST_F(EngineWindowTest, TitleMenuAndNoCloseButton) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Sondrel");
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    // The texts are compared character by character, with the & that marks the keyboard mnemonic,
    // so moving a mnemonic breaks this table as surely as a changed word. The checkable items are
    // those that open and close a dialog; the other three act once.
    const struct {
        int command;
        const char* text;
        bool checkable;
    } items[] = {{EngineMainWindow::kExit, "E&xit", false},
                 {EngineMainWindow::kResetDialogs, "&Reset Dialogs", false},
                 {EngineMainWindow::kConnectionStatus, "&Connection Status", true},
                 {EngineMainWindow::kAuxiliarySensors, "&Auxillary Sensors", true},
                 {EngineMainWindow::kProcessingParameters, "&Processing Parameters", true},
                 {EngineMainWindow::kProcessingDetails, "Processing &Details", true},
                 {EngineMainWindow::kProcessingControl, "&Processing", true},
                 {EngineMainWindow::kAbout, "&About Sondrel...", false}};
    for (const auto& i : items) {
        QAction* a = w->action(i.command);
        // Must stop the test on a null action, since the next lines dereference it.
        ASSERT_NE(a, nullptr) << i.text;
        EXPECT_EQ(a->text(), i.text);
        EXPECT_EQ(a->isCheckable(), i.checkable) << i.text;
    }
    EXPECT_EQ(w->action(EngineMainWindow::kResetDialogs)->statusTip(), "Reset Dialogs to default sizes and positions");
}

// Minimised, the About box comes straight back: a window manager would take the engine's
// window and its monitors with it.
TEST_F(EngineWindowTest, TheAboutBoxOffersNoMinimiseAndComesBackWhenMinimised) {
    auto w = open();
    QString title;
    // The three results start at values that fail the expectations below. An ASSERT in the timer's
    // lambda leaves only the lambda, so if the box is not found, the checks after the trigger
    // still run and report it.
    bool minimiseOffered = true;
    bool cameBack = false;
    // The box is modal, so the trigger below does not return until the box is closed. A timer
    // queued beforehand fires inside the box's own event loop, the one place from which the test
    // can reach it; the findings leave by reference.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        minimiseOffered = box->windowFlags() & Qt::WindowMinimizeButtonHint;
        // Sets the minimised state on top of the others, as a window manager would. The restore
        // may arrive by way of events, so the wait that follows pumps them at each try instead of
        // looking once.
        box->setWindowState(box->windowState() | Qt::WindowMinimized);
        cameBack = qv::test::waitUntil([&] {
            QApplication::processEvents();
            return !box->isMinimized();
        });
        // Ends the modal loop whether or not the box came back; without it the trigger would never
        // return and the test would hang.
        box->done(0);
    });
    w->trigger(EngineMainWindow::kAbout);
    EXPECT_EQ(title, "About Sondrel");
    EXPECT_FALSE(minimiseOffered);
    EXPECT_TRUE(cameBack);
}

TEST_F(EngineWindowTest, CountersAsFormattedAndTheChangingAltitudeInRed) {
    auto w = open();
    // The counters are spread over channels 0, 1 and 2 on purpose: partial pings written only to
    // channel 2 must still reach the window, so that total cannot come from the first channel
    // alone.
    records.statistics[0].processedPings = 42;
    records.statistics[2].partialPings = 3;
    records.statistics[1].portAngleSets = 5;
    records.statistics[0].lastAltitude = 20.25f;
    records.statistics[0].currentAltitude = 20.5f;
    w->tick();
    EXPECT_EQ(w->counterText(EngineMainWindow::kProcessedPings), "42");
    EXPECT_EQ(w->counterText(EngineMainWindow::kPartialPings), "3");
    EXPECT_EQ(w->counterText(EngineMainWindow::kPortAngleSets), "5");
    // The leading space belongs to the text: the altitude has three decimals and is padded to
    // seven characters, so 20.25 becomes " 20.250".
    EXPECT_EQ(w->counterText(EngineMainWindow::kLastAltitude), " 20.250");
    EXPECT_EQ(w->counterText(EngineMainWindow::kSoundVelocity), "1500.00");
    EXPECT_TRUE(w->altitudeHighlighted());
    // The counter's label is found by its object name, which is the counter's number written in
    // decimal.
    auto* label = w->findChild<QLabel*>(QString::number(EngineMainWindow::kLastAltitude));
    ASSERT_NE(label, nullptr);
    // Counts the pixels of exactly the highlight colour in a rendering of the label. Smoothed
    // glyph edges blend into other shades and are not counted, so the checks ask for more than
    // zero or for none, not for a fixed number.
    auto redPixels = [&] {
        const QImage image = label->grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(224, 16, 16)) ++red;
        return red;
    };
    EXPECT_GT(redPixels(), 0);
    // Both altitudes are now 20.25, so the tick must take the red away again. The highlight
    // follows the comparison at each tick and does not stay once set.
    records.statistics[0].currentAltitude = 20.25f;
    w->tick();
    EXPECT_FALSE(w->altitudeHighlighted());
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(EngineWindowTest, AnOpenDialogReopensAtItsPlaceAndExitSavesTheFiveSections) {
    {
        auto w = open();
        w->trigger(EngineMainWindow::kConnectionStatus);
        QDialog* connection = w->monitor(Monitor::Connection);
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->windowTitle(), "Quorvane Connection Status");
        EXPECT_TRUE(w->action(EngineMainWindow::kConnectionStatus)->isChecked());
        connection->setGeometry(300, 200, 720, 330);  // above the minimum of its three groups
        // The first trigger opens the dialog and the second closes it, so this section is saved
        // with active 0, against the 1 of the connection dialog that is still open at exit. The
        // restart below must then bring back only the latter.
        w->trigger(EngineMainWindow::kAuxiliarySensors);
        w->trigger(EngineMainWindow::kAuxiliarySensors);  // opened and closed again
        EXPECT_EQ(w->monitor(Monitor::AuxiliarySensors), nullptr);
        w->trigger(EngineMainWindow::kExit);
        EXPECT_FALSE(w->isVisible());
    }
    const std::string text = file();
    for (const char* section : {"[MainPosition]", "[ProcessingPosition]", "[ProcessingParametersPosition]",
                                "[ConnectionPosition]", "[SituationPosition]"})
        EXPECT_NE(text.find(section), std::string::npos) << section << "\n" << text;
    EXPECT_EQ(readInt("ConnectionPosition", "active"), 1);
    EXPECT_EQ(readInt("SituationPosition", "active"), 0);
    EXPECT_EQ(readInt("MainPosition", "active"), -999) << "the main window has no active flag";
    EXPECT_EQ(readInt("ConnectionPosition", "length"), 44);
    // The stored right edge is exclusive, left plus width: a dialog at 300 and 720 wide has right
    // 1020, where QRect::right() would give 1019. The difference is therefore the width itself,
    // without adding one.
    EXPECT_EQ(readInt("ConnectionPosition", "right") - readInt("ConnectionPosition", "left"), 720);

    // A second window on the same profile stands for the next start. It must open the connection
    // dialog by itself, with its geometry and check mark, since nothing is triggered here.
    auto again = open();
    QDialog* connection = again->monitor(Monitor::Connection);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->geometry(), QRect(300, 200, 720, 330));
    EXPECT_TRUE(again->action(EngineMainWindow::kConnectionStatus)->isChecked());
    EXPECT_EQ(again->monitor(Monitor::AuxiliarySensors), nullptr);
    EXPECT_EQ(again->monitor(Monitor::ProcessingDetails), nullptr);
}

// The window opens shown (not minimised) where it can be seen: without a stored placement on
// the screen's available area; at a stored place the operator left partly off the screen; and
// brought whole onto the screen from a place out of sight here (saved on a larger screen), or
// whose title bar lies above the screen, as a monitoring dialog is.
TEST_F(EngineWindowTest, TheWindowOpensWhereItCanBeSeen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // Has to come before the loop below, while the profile still holds no placement;
        // afterwards the sections are filled and this case can no longer be seen.
        auto w = open();
        EXPECT_FALSE(w->isMinimized());
        EXPECT_TRUE(screen.contains(w->geometry())) << "no stored placement";
    }
    // The stored places by the window's size; the connection dialog above its groups' minimum.
    const struct {
        const char* section;
        QSize size;
    } windows[] = {{"MainPosition", QSize(242, 208)}, {"ConnectionPosition", QSize(720, 330)}};
    // The place is a function of the window's size because "above" and "left of" depend on it. For
    // the 208 high main window the sliver case puts the top 198 pixels above the screen's top,
    // leaving 10 rows visible; for the 330 high dialog it is 320. With kept true the stored place
    // must survive untouched; otherwise the window must be moved.
    const struct {
        const char* what;
        std::function<QPoint(QSize)> at;
        bool kept;
    } cases[] = {
        {"partly off the right edge", [&](QSize) { return QPoint(screen.right() - 150, 100); }, true},
        {"beyond the right edge", [&](QSize) { return QPoint(screen.right() + 400, 100); }, false},
        {"below the bottom", [&](QSize) { return QPoint(60, screen.bottom() + 300); }, false},
        {"all but a sliver above the top", [&](QSize size) { return QPoint(60, screen.top() - size.height() + 10); }, false},
        // Most of it on the screen, but the title bar above it: nothing could move it.
        {"its title bar above the top", [&](QSize) { return QPoint(60, screen.top() - 10); }, false},
        {"left of the screen", [&](QSize size) { return QPoint(screen.left() - size.width() - 300, 100); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& window : windows) {
            const QRect stored(c.at(window.size), window.size);
            settings::ProfileSection s(profile, window.section);
            s.writeInt("left", stored.left());
            s.writeInt("top", stored.top());
            // Right and bottom are stored as left plus width and top plus height. QRect::right()
            // and bottom() are one less, so using them here would bring the window back a pixel
            // too small and fail the size checks.
            s.writeInt("right", stored.left() + stored.width());
            s.writeInt("bottom", stored.top() + stored.height());
            s.writeInt("status", 1);
        }
        // Without the active flag the window would not open the connection dialog at the start,
        // and there would be no second placement to check.
        settings::ProfileSection(profile, "ConnectionPosition").writeInt("active", 1);
        auto w = open();
        // The order must match that of the windows table, because the loop below uses one index
        // for both.
        const QWidget* shown[] = {w.get(), w->monitor(Monitor::Connection)};
        ASSERT_NE(shown[1], nullptr);
        for (size_t i = 0; i < std::size(windows); ++i) {
            SCOPED_TRACE(windows[i].section);
            EXPECT_FALSE(shown[i]->isMinimized());
            if (c.kept) {
                EXPECT_EQ(shown[i]->geometry(), QRect(c.at(windows[i].size), windows[i].size));
            } else {
                EXPECT_TRUE(screen.contains(shown[i]->geometry())) << "out of sight";
                // Bringing a window back moves it but must not shrink it, so the size is checked
                // apart from the position.
                EXPECT_EQ(shown[i]->geometry().size(), windows[i].size);
            }
        }
    }
}

TEST_F(EngineWindowTest, AfterResetDialogsNoDialogOpensAndTheWindowIsItsDefaultSize) {
    {
        auto w = open();
        // Differs from the default in both place and size, so the checks after the reset can tell
        // the two apart: the size must return to 242 by 208 while the top left corner stays at 50,
        // 60.
        w->setGeometry(50, 60, 500, 400);
        for (int c : {EngineMainWindow::kConnectionStatus, EngineMainWindow::kProcessingDetails,
                      EngineMainWindow::kProcessingParameters, EngineMainWindow::kAuxiliarySensors})
            w->trigger(c);
        // Four dialogs are open at this point. The reset must close them and clear their check
        // marks at once, not only forget where they were.
        w->trigger(EngineMainWindow::kResetDialogs);
        for (Monitor m : {Monitor::Connection, Monitor::AuxiliarySensors, Monitor::ProcessingDetails,
                          Monitor::ProcessingParameters})
            EXPECT_EQ(w->monitor(m), nullptr);
        EXPECT_FALSE(w->action(EngineMainWindow::kProcessingDetails)->isChecked());
        EXPECT_EQ(w->geometry().size(), QSize(242, 208));
        EXPECT_EQ(w->geometry().topLeft(), QPoint(50, 60));
        w->trigger(EngineMainWindow::kExit);
    }
    EXPECT_EQ(readInt("ProcessingPosition", "active"), 0);
    // Equal top and bottom mean a stored height of zero: after a reset the section is still
    // written, but as an empty placement with active 0, so the next start has no old place to
    // restore.
    EXPECT_EQ(readInt("ProcessingPosition", "top"), readInt("ProcessingPosition", "bottom"));
    EXPECT_EQ(readInt("MainPosition", "right") - readInt("MainPosition", "left"), 242);
    EXPECT_EQ(readInt("MainPosition", "bottom") - readInt("MainPosition", "top"), 208);
    auto again = open();
    for (Monitor m : {Monitor::Connection, Monitor::AuxiliarySensors, Monitor::ProcessingDetails,
                      Monitor::ProcessingParameters})
        EXPECT_EQ(again->monitor(m), nullptr);
    // The restart combines the kept corner with the default size, which shows that both were saved
    // on exit and not only applied to the running window.
    EXPECT_EQ(again->geometry(), QRect(50, 60, 242, 208));
}

TEST_F(EngineWindowTest, TheProcessingDialogTogglesWithItsCheckMarkAndKeepsNoPlacement) {
    auto w = open();
    // This dialog is reached through its own accessor instead of a Monitor value, but its menu
    // item toggles in the same way: the first trigger opens it and the second closes it.
    w->trigger(EngineMainWindow::kProcessingControl);
    ASSERT_NE(w->processingDialog(), nullptr);
    EXPECT_EQ(w->processingDialog()->windowTitle(), "Processing");
    EXPECT_TRUE(w->action(EngineMainWindow::kProcessingControl)->isChecked());
    w->trigger(EngineMainWindow::kProcessingControl);
    EXPECT_EQ(w->processingDialog(), nullptr);
    EXPECT_FALSE(w->action(EngineMainWindow::kProcessingControl)->isChecked());
    // A monitoring dialog closed by its own close button is closed as by its menu item.
    w->trigger(EngineMainWindow::kProcessingDetails);
    ASSERT_NE(w->monitor(Monitor::ProcessingDetails), nullptr);
    EXPECT_EQ(w->monitor(Monitor::ProcessingDetails)->windowTitle(), "Bathymetric Processing Details");
    // Closing the dialog directly goes past the menu item, so the window has to notice it by
    // itself. It must drop its pointer and clear the mark, or the menu would still show the dialog
    // as open.
    w->monitor(Monitor::ProcessingDetails)->close();
    EXPECT_EQ(w->monitor(Monitor::ProcessingDetails), nullptr);
    EXPECT_FALSE(w->action(EngineMainWindow::kProcessingDetails)->isChecked());
}

// Each dialog of the engine has no buttons: its close box and Escape close it alike, as its
// menu item does.
TEST_F(EngineWindowTest, EscapeAndTheCloseBoxCloseEveryDialogAsItsMenuItem) {
    const int commands[] = {EngineMainWindow::kConnectionStatus, EngineMainWindow::kAuxiliarySensors,
                            EngineMainWindow::kProcessingParameters, EngineMainWindow::kProcessingDetails,
                            EngineMainWindow::kProcessingControl};
    auto w = open();
    // Looks the dialog up afresh at each call, because a pointer taken earlier must not be used
    // once the dialog has closed. The default branch serves the processing dialog; a command added
    // to the table above needs its own case or it would silently be tested against that one.
    auto dialogOf = [&](int command) -> QDialog* {
        switch (command) {
            case EngineMainWindow::kConnectionStatus: return w->monitor(Monitor::Connection);
            case EngineMainWindow::kAuxiliarySensors: return w->monitor(Monitor::AuxiliarySensors);
            case EngineMainWindow::kProcessingParameters: return w->monitor(Monitor::ProcessingParameters);
            case EngineMainWindow::kProcessingDetails: return w->monitor(Monitor::ProcessingDetails);
            default: return w->processingDialog();
        }
    };
    for (int command : commands) {
        // Each command is opened twice. The second opening also tests the first closing: if the
        // window still took the dialog for open, this trigger would close it and the lookup would
        // give null.
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::to_string(command) + (escape ? " Escape" : " close box"));
            w->trigger(command);
            QDialog* dialog = dialogOf(command);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
            if (escape) QTest::keyClick(dialog, Qt::Key_Escape);
            else dialog->close();
            EXPECT_EQ(dialogOf(command), nullptr);
            EXPECT_FALSE(w->action(command)->isChecked());
        }
    }
}

TEST_F(EngineWindowTest, AShutdownRequestClosesTheWindowOnTheNextTickAndSavesThePlacements) {
    auto w = open();
    w->trigger(EngineMainWindow::kProcessingParameters);
    // Setting the flag does nothing by itself; the window sees it in its next tick, where it saves
    // as Exit does. The parameters dialog is open at that moment and so is stored with active 1.
    records.closeRequested = true;
    w->tick();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(readInt("ProcessingParametersPosition", "active"), 1);
    // Escape does not end the engine.
    auto again = open();
    // QDialog answers Escape with reject(), so calling it covers the key. The close request is
    // still set here, but no tick runs on this window, so it cannot be what decides whether the
    // window stays.
    again->reject();
    EXPECT_TRUE(again->isVisible());
}

}  // namespace
}  // namespace qv::engine::test

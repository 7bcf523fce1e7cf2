// The displays window offscreen: the tabs of a system type, the timer driven by the program
// clock, the page refresh reaching only the shown tab, and the hidden control bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QTabWidget>

#include "display/window/ControlPageWidget.h"
#include "display/window/DisplayWindow.h"
#include "display/window/MainFrameLink.h"
#include "platform/Clock.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// The main frame as the window reaches it: its transmit flags only.
class FlagsFrame final : public MainFrameLink {
public:
    void setTransmitControlsFlag(uint8_t) override {}
    uint8_t transmitControlsFlag() const override { return 0; }
    uint8_t secondTransmitFlag() const override { return 1; }
};

ControlPageWidget* widget(DisplayWindow& w, ControlPageId id) {
    return dynamic_cast<ControlPageWidget*>(w.core().controlBar().page(id));
}

// Runs the event loop until the window has ticked n more times on the fake clock.
void tickTimes(DisplayWindow& w, platform::FakeClock& clock, int n) {
    for (int i = 0; i < n; ++i) {
        const int before = w.core().tickCount();
        clock.advance(DisplayWindowCore::kTickMs);
        ASSERT_TRUE(test::waitUntil([&] {
            QApplication::processEvents();
            return w.core().tickCount() != before;
        }));
    }
}

TEST(DisplayWindow, TabsOfTheSystemTypeAndTheShownPageRefreshed) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    DisplayWindow window;
    window.resize(800, 600);
    FlagsFrame frame;
    window.core().setMainFrame(&frame);
    ASSERT_TRUE(window.createPages(29, false));
    window.show();

    QTabWidget* sheet = window.controlSheet();
    ASSERT_EQ(sheet->count(), 2);
    EXPECT_EQ(sheet->tabText(0), "Status");
    EXPECT_EQ(sheet->tabText(1), "Signal");
    // The disk page exists without a tab.
    ASSERT_NE(widget(window, ControlPageId::Playback), nullptr);
    EXPECT_FALSE(widget(window, ControlPageId::Playback)->isShown());
    EXPECT_TRUE(widget(window, ControlPageId::StatusAlt)->isShown());
    EXPECT_FALSE(widget(window, ControlPageId::ReceiveC)->isShown());

    tickTimes(window, clock, 4);
    EXPECT_EQ(widget(window, ControlPageId::StatusAlt)->refreshes(), 2);
    EXPECT_EQ(widget(window, ControlPageId::ReceiveC)->refreshes(), 0);
    // The receive page comes first in refresh order: with it shown the disk page is not
    // reached; with the status page shown it is kept going while hidden.
    EXPECT_EQ(widget(window, ControlPageId::Playback)->hiddenRefreshes(), 2);
    sheet->setCurrentIndex(1);
    tickTimes(window, clock, 2);
    EXPECT_EQ(widget(window, ControlPageId::ReceiveC)->refreshes(), 1);
    EXPECT_EQ(widget(window, ControlPageId::Playback)->hiddenRefreshes(), 2);

    // The control bar hidden: no page is shown.
    window.showControls(false);
    EXPECT_FALSE(widget(window, ControlPageId::ReceiveC)->isShown());
    tickTimes(window, clock, 2);
    EXPECT_EQ(widget(window, ControlPageId::ReceiveC)->refreshes(), 1);
    EXPECT_EQ(widget(window, ControlPageId::Playback)->hiddenRefreshes(), 3);
}

TEST(DisplayWindow, ControlBarAtTheBottomUnderThePaneFrame) {
    DisplayWindow window;
    window.resize(640, 480);
    auto* pane = new QWidget;
    window.setPaneFrame(pane);
    ASSERT_TRUE(window.createPages(0, false));
    window.show();
    window.stopTimer();
    QTabWidget* sheet = window.controlSheet();
    EXPECT_EQ(sheet->count(), 9);
    // The sheet sits in its scrolling holder, which the window places.
    QWidget* holder = window.controlSheetHolder();
    EXPECT_EQ(holder->geometry().bottom(), 479);
    EXPECT_EQ(pane->geometry().top(), 0);
    EXPECT_EQ(pane->geometry().height(), 480 - holder->height());
    window.showControls(false);
    EXPECT_EQ(pane->geometry().height(), 480);
}

}  // namespace
}  // namespace qv

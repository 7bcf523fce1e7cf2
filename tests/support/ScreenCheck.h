#pragma once
// Whether a window of the program under test is drawn on the X screen: the window's own
// rendering (QWidget::grab) beside what a capture of the root window shows where the window is
// seen (the parts no window above it covers). Two captures: the one xwd -root takes (it reads
// the screen one colormap at a time: what the demo's and an operator's screenshots show) and one
// GetImage of the whole root window (the screen's pixels as they are). A window whose seen part
// is uniformly black in either while its rendering there is not is not drawn.
//
// Runs on the xcb platform (a test program started by under-window-manager); elsewhere
// available() is false.

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <cstdint>
#include <string>

class QWidget;
struct xcb_connection_t;

namespace qv::test {

// The judgement on one capture: drawn unless every seen pixel of the window is black on the
// screen while its rendering has a pixel there that is not. seen: in the screen's
// coordinates; origin: where the rendering's top left lies on the screen.
struct ScreenVerdict {
    bool seen = false;   // some part of the window is seen
    bool drawn = false;  // seen, and not black where the rendering is not
    int64_t seenPixels = 0;
    int64_t blackOnScreen = 0;
    int64_t notBlackRendered = 0;
    int64_t alike = 0;  // seen pixels of the same colour on the screen and in the rendering
};
ScreenVerdict judgeWindow(const QImage& screen, const QImage& rendering, QPoint origin, const QRegion& seen);

class ScreenCheck {
public:
    ScreenCheck();
    ScreenCheck(const ScreenCheck&) = delete;
    ScreenCheck& operator=(const ScreenCheck&) = delete;

    // On an X display.
    bool available() const { return connection_ != nullptr; }
    // A window manager frames the windows.
    bool windowManager() const;

    // Waits until the window is shown, exposed, framed when a window manager runs, and drawn
    // on the screen in both captures; the failure says what the screen showed. A window that
    // others cover whole is raised once, as the operator's click on it would.
    ::testing::AssertionResult drawn(QWidget& window, const std::string& name, int64_t timeoutMs = 30'000) const;

    // The part of the window that no window above it covers, on the screen, as the X server
    // stacks them; empty when the server does not know it as shown.
    QRegion seenPart(const QWidget& window) const;
    // The part of the window on the screen that windows above it cover; empty when the server
    // does not know it as shown.
    QRegion coveredPart(const QWidget& window) const;
    // The captures of the root window.
    QImage captureAsXwd() const;
    QImage captureOfTheRoot() const;
    // Until the server has done everything this program asked of it (its drawing included).
    void sync() const;
    // Colormaps for a window of the screen's default visual: the screen's default one, or a
    // new one of its own (as Qt makes for each program).
    uint32_t defaultColormap() const;
    uint32_t newColormap() const;
    void setColormap(const QWidget& window, uint32_t colormap) const;

private:
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace qv::test

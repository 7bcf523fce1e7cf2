#pragma once
// The main window of a companion program (the bathymetry engine this program starts), found on
// the X screen by its title as the programs find each other. The companion is a program of its
// own, so Qt cannot stack its window with ours: whenever the window manager restacks the
// windows and the companion's shown window has come to lie below our main window (a click in
// the main window raises it, and maximised it hides the whole screen), it is put back right
// above it through the window manager, as a pager restacks windows. Windows of ours raised
// later still go over it, and it is minimised on its own. On the operator's request it is
// brought forward, restored from an icon (without a taskbar nothing else would).
// Nothing off X (the offscreen platform): there is then no companion window to find.
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace qv::ui {

class CompanionWindow {
public:
    // titles: the companion window's possible titles; owner: our main window, shown later.
    CompanionWindow(std::vector<std::string> titles, QWidget& owner);
    ~CompanionWindow();
    CompanionWindow(const CompanionWindow&) = delete;
    CompanionWindow& operator=(const CompanionWindow&) = delete;

    // Puts the companion's shown window right above the owner where it lies below it. Returns
    // whether a companion window is open (shown or minimised). Runs by itself at every
    // restacking of the screen's windows.
    bool keepAbove();
    // Shows the companion's window in front of the others with the keyboard, restored from an
    // icon; false where none is open.
    bool bringForward();
    // The companion's window on the screen (its X window), 0 where none is open.
    uint32_t find() const;

private:
    class StackingWatch;

    std::vector<std::string> titles_;
    QWidget& owner_;
    std::unique_ptr<StackingWatch> watch_;
};

}  // namespace qv::ui

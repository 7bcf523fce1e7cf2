#pragma once
// Where the main frame's windows stand. Every window opened beside the frame is kept clear of
// its title bar, menu bar, toolbars and status lines, where the operator's clicks go: a
// floating readout at its stored place (or, without one, under the frame past the other
// readouts), a bathymetry display in its third of the screen under the frame, a warning clear
// of the other warnings, a bathymetry window of the saved layout at its stored place brought
// onto the screen, and every other dialog of the frame moved down as it shows when it would
// cover them. Windows placed before the window manager framed the main frame are placed again
// once it is.
// User-interface thread only.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <utility>
#include <span>
#include <vector>

#include "mainframe/ChildWindowTable.h"

class QMainWindow;
class QWidget;

namespace qv {

class ChildWindows;
namespace ui {
class ChildWindow;
}

// The bathymetry displays side by side under the frame, left to right.
inline constexpr ChildRow kBathyDisplayRows[] = {
    ChildRow::BathyInterferometryDisplay, ChildRow::BathyBinningDisplay, ChildRow::SeafloorDisplay};
// The warnings the sonar health evaluation opens, one beside the other.
inline constexpr ChildRow kWarningRows[] = {ChildRow::FishOutOfWater, ChildRow::RollWarning,
                                            ChildRow::SoundVelocityWarning};

class ChildWindowPlacement {
public:
    struct Parts {
        QMainWindow& frame;
        // The row of toolbars and the status lines; null while not made.
        std::function<const QWidget*()> toolbarRow;
        std::function<std::vector<const QWidget*>()> statusLines;
    };

    ChildWindowPlacement(Parts parts, ChildWindows& children)
        : parts_(std::move(parts)), children_(children) {}

    // The rectangles of the frame a window opened beside it must leave visible, on the screen:
    // the title bar, the menu bar, the toolbars and the status lines.
    std::vector<QRect> framePartsOnScreen() const;
    // Places a child window just made, before it shows: a readout or a bathymetry display at
    // its place (the other windows are placed as they show, placeClearOfParts).
    void placeNewWindow(ChildRow row, ui::ChildWindow& window);
    // Puts a bathymetry display that has no placement of its own at its default place.
    void placeBathyDisplay(BathyDisplayField field);
    // Puts a window reopened at its stored rectangle (a bathymetry display or dialog of the
    // saved layout) where it lies whole on the screen clear of the frame's parts: the stored
    // place where it is so already, else the nearest free place. Placed again once the frame
    // is framed.
    void placeStoredWindow(ChildRow row);
    // Notes a window placed while the frame is not framed yet, to be placed again once it is.
    void placeWhenFramed(ChildRow row);
    // The frame moved: once the window manager framed it, the windows noted are placed again.
    void frameMoved();
    // A window opened over the frame's menu bar, toolbars or status lines goes down to the
    // nearest place on the screen clear of them and of the title bars beside it; elsewhere it
    // stays.
    void placeClearOfParts(QWidget& window);

private:
    // The title bar, menu bar and toolbar row of framePartsOnScreen.
    std::vector<QRect> topPartsOnScreen() const;
    // Puts an opened readout at its stored position, brought whole onto the screen clear of
    // the frame's menus, toolbars and status lines; one without a stored position where it
    // covers none of them, no other readout and no title bar.
    void placeReadout(ChildRow row);
    // Puts a warning where it opens (centred on the frame) when that is free, else at the
    // nearest place clear of the frame's parts, the readouts, the other warnings and every
    // title bar: two warnings open at once each show their text.
    void placeWarning(ChildRow row);
    // Moves a window, its frame's top-left corner at `corner`, to the nearest place on the
    // screen where it lies whole and meets none of `keepClear`; a frame larger than `largest`
    // (where valid) is made smaller. With `keepWhereItIs` a place that lies whole on the screen
    // and meets none of them stays.
    void placeClear(ui::ChildWindow& window, QPoint corner, std::vector<QRect> keepClear,
                    QSize largest = QSize(), bool keepWhereItIs = false);
    // Puts a window's frame, with these margins, on a rectangle of the screen.
    static void putFrame(QWidget& window, const QRect& frame, const QMargins& margins);
    // The margins of a window's frame, or of the main frame's while the window manager has not
    // framed it yet.
    QMargins expectedFrameMargins(const QWidget& window) const;
    // The frame rectangles of the shown windows of the rows other than `except`.
    std::vector<QRect> openFrames(std::span<const ChildRow> rows, ChildRow except) const;

    Parts parts_;
    ChildWindows& children_;
    // Readouts and bathymetry windows placed before the frame was framed, to be placed again
    // once it is.
    std::vector<ChildRow> placeWhenFramed_;
    // The rows of placeWhenFramed_ placed at their stored rectangles, with those rectangles
    // (client areas): placed again from there, not at their rows' default places.
    std::vector<std::pair<ChildRow, QRect>> storedPlaces_;
};

}  // namespace qv

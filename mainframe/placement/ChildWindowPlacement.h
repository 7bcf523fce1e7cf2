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
#include "ui/WindowPlacement.h"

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
        // The floating waterfall frames whose channel transmits; null: none.
        std::function<std::vector<const QWidget*>()> transmittingWaterfalls;
    };

    ChildWindowPlacement(Parts parts, ChildWindows& children)
        : parts_(std::move(parts)), children_(children) {}

    // The rectangles of the frame a window opened beside it must leave visible, on the screen:
    // the title bar, the menu bar, the toolbars and the status lines.
    std::vector<QRect> framePartsOnScreen() const;
    // What the operator watches beside the frame, on the screen: the floating readouts shown and
    // the waterfalls that transmit, `except` left out. A window opens over none of them where it
    // has room elsewhere, and else over as little of them as it can.
    std::vector<QRect> watchedOnScreen(const QWidget* except = nullptr) const;
    // The floating readouts shown, on the screen, `except` left out.
    std::vector<QRect> readoutsOnScreen(const QWidget* except = nullptr) const;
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
    // The waterfalls that transmit changed (the sonar starts after the windows are restored):
    // a readout this placement put where nothing was watched, and that stands there still, is
    // placed again clear of them. Called from the frame's periodic update; cheap when nothing
    // changed.
    void transmittingMayHaveChanged();
    // A window opened over the frame's menu bar, toolbars or status lines, a readout or a
    // transmitting waterfall goes down to the nearest place on the screen clear of them and of
    // the title bars beside it; elsewhere it stays. Where no place is clear of all, it takes the
    // one that covers the least of the readouts and waterfalls, never the frame's bars; one too
    // tall for any place clear of the bars is made as low as the tallest room between them, its
    // contents scrolling.
    void placeClearOfParts(QWidget& window);
    // A window shown beside the frame grew by itself from the client size `before`: it grows
    // where it stands, holding the rectangle it had, where that lies on the screen clear of the
    // frame's bars (covering the least of the readouts, waterfalls and windows beside); one
    // under the pointer with no such room holds at least the point under the pointer. Else,
    // and where one not under the pointer would grow over what is watched, it is placed as one
    // that opens.
    void placeGrown(QWidget& window, QSize before);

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
    // Where no place meets none of `keepClear`, the one that meets none of `never` and the
    // least of the others.
    void placeClear(ui::ChildWindow& window, QPoint corner, std::vector<QRect> keepClear,
                    QSize largest = QSize(), bool keepWhereItIs = false, std::vector<QRect> never = {});
    // The frames of the other windows shown beside the frame (its dialogs and the windows of its
    // displays), `except` and the frame left out.
    std::vector<QRect> otherWindowsOnScreen(const QWidget* except) const;
    // What a window shown beside the frame keeps clear of: the frame's bars, what the operator
    // watches, and the other windows open (but those it was opened from) with every title bar.
    ui::KeepClearOf keepClearOf(const QWidget& window) const;
    // A readout (or, unless `readoutsOnly`, a bathymetry display or warning): a window placed
    // as it opens, by a rule of its own.
    bool placedAsItOpens(const QWidget& window, bool readoutsOnly) const;
    // Readouts stay above every other window; a window of this program placed over one (no
    // room elsewhere) stands above them, one placed clear of them goes back among the others.
    void standAboveReadoutsOver(QWidget& window, const QRect& place) const;
    // The last resort of placeClearOfParts: clear of the title bar, menu bar and toolbars only,
    // a window too tall for the room under them made as low as it, its contents scrolling.
    QRect placeUnderTop(QWidget& window, const QRect& frame, const QMargins& margins,
                        const QRect& available) const;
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
    // The readouts this placement chose a place for (none stored, or a stored one that had to
    // move), with the frame it gave each: one the operator has moved since is left alone.
    std::vector<std::pair<ChildRow, QRect>> placedFree_;
    // The transmitting waterfalls' frames when last looked at.
    std::vector<QRect> lastTransmitting_;
};

}  // namespace qv

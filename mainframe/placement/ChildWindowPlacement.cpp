#include "mainframe/placement/ChildWindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

#include "mainframe/ChildWindows.h"
#include "ui/ChildWindow.h"
#include "ui/WindowPlacement.h"

namespace qv {

namespace {

// A few pixels' room around what a window is placed clear of: the window manager may still move
// its frame by its border.
std::vector<QRect> withRoom(std::vector<QRect> rects) {
    for (QRect& r : rects)
        r.adjust(-kPlacementRoom, -kPlacementRoom, kPlacementRoom, kPlacementRoom);
    return rects;
}

void addPartOnScreen(std::vector<QRect>& parts, const QWidget* part) {
    if (part && part->isVisible() && !part->size().isEmpty())
        parts.emplace_back(part->mapToGlobal(QPoint(0, 0)), part->size());
}

}  // namespace

std::vector<QRect> ChildWindowPlacement::topPartsOnScreen() const {
    const QMainWindow& main = parts_.frame;
    const QRect frame = main.frameGeometry();
    std::vector<QRect> parts{
        QRect(frame.left(), frame.top(), frame.width(), main.geometry().top() - frame.top())};
    addPartOnScreen(parts, main.menuBar());
    // The toolbars' row across the whole window: a window beside a short toolbar would stand
    // higher than one beside a long one, and covers the row's room for the toolbars to come.
    addPartOnScreen(parts, parts_.toolbarRow ? parts_.toolbarRow() : nullptr);
    return parts;
}

std::vector<QRect> ChildWindowPlacement::framePartsOnScreen() const {
    std::vector<QRect> parts = topPartsOnScreen();
    if (parts_.statusLines)
        for (const QWidget* line : parts_.statusLines()) addPartOnScreen(parts, line);
    return parts;
}

QMargins ChildWindowPlacement::expectedFrameMargins(const QWidget& window) const {
    // Until the window manager has framed a window, its frame is taken as the frame's; a
    // maximised frame has lost its borders (and a window manager's grip along its bottom), so
    // then as that of another window shown normally, where there is one.
    const QMargins own = ui::frameMarginsOf(window);
    if (!own.isNull()) return own;
    if (parts_.frame.isMaximized()) {
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            if (top == &window || top == &parts_.frame || !top->isVisible() || top->isMinimized() ||
                top->isMaximized() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
                continue;
            const QMargins other = ui::frameMarginsOf(*top);
            if (!other.isNull()) return other;
        }
    }
    return ui::frameMarginsOf(parts_.frame);
}

std::vector<QRect> ChildWindowPlacement::readoutsOnScreen(const QWidget* except) const {
    std::vector<QRect> readouts;
    for (const ReadoutSpec& readout : floatingReadouts()) {
        const ui::ChildWindow* shown = children_.window(readout.row);
        if (shown && shown != except && shown->isVisible() && !shown->isMinimized())
            readouts.push_back(ui::expectedFrameOf(*shown, ui::frameMarginsOf(parts_.frame)));
    }
    return readouts;
}

std::vector<QRect> ChildWindowPlacement::watchedOnScreen(const QWidget* except) const {
    std::vector<QRect> watched = readoutsOnScreen(except);
    if (parts_.transmittingWaterfalls)
        for (const QWidget* waterfall : parts_.transmittingWaterfalls())
            if (waterfall && waterfall != except) watched.push_back(waterfall->frameGeometry());
    return watched;
}

std::vector<QRect> ChildWindowPlacement::otherWindowsOnScreen(const QWidget* except) const {
    std::vector<QRect> frames;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == except || top == &parts_.frame || !top->isVisible() || top->isMinimized()) continue;
        if (top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip) continue;
        frames.push_back(ui::expectedFrameOf(*top, ui::frameMarginsOf(parts_.frame)));
    }
    return frames;
}

bool ChildWindowPlacement::placedAsItOpens(const QWidget& window, bool readoutsOnly) const {
    std::vector<ChildRow> rows;
    for (const ReadoutSpec& readout : floatingReadouts()) rows.push_back(readout.row);
    if (!readoutsOnly) {
        rows.insert(rows.end(), std::begin(kBathyDisplayRows), std::end(kBathyDisplayRows));
        rows.insert(rows.end(), std::begin(kWarningRows), std::end(kWarningRows));
    }
    return std::any_of(rows.begin(), rows.end(), [&](ChildRow row) { return children_.window(row) == &window; });
}

ui::KeepClearOf ChildWindowPlacement::keepClearOf(const QWidget& window) const {
    ui::KeepClearOf keep{.never = withRoom(framePartsOnScreen()), .watched = withRoom(watchedOnScreen(&window)), .open = {}};
    // The readouts, bathymetry displays and warnings were placed among the others as they
    // opened (placeNewWindow), each by its own rule.
    if (placedAsItOpens(window, false)) return keep;
    // The window it was opened from (a message box's dialog) it may stand over: it belongs to it.
    std::vector<const QWidget*> openedFrom;
    for (const QWidget* w = window.parentWidget(); w; w = w->parentWidget()) openedFrom.push_back(w->window());
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == &window || top == &parts_.frame || !top->isVisible() || top->isMinimized()) continue;
        if (top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip) continue;
        if (std::find(openedFrom.begin(), openedFrom.end(), top) != openedFrom.end()) continue;
        keep.open.push_back(ui::expectedFrameOf(*top, ui::frameMarginsOf(parts_.frame)));
    }
    for (const QRect& bar : ui::titleBarsOnScreen(&window, ui::frameMarginsOf(parts_.frame))) keep.open.push_back(bar);
    keep.open = withRoom(std::move(keep.open));
    return keep;
}

void ChildWindowPlacement::standAboveReadoutsOver(QWidget& window, const QRect& place) const {
    if (placedAsItOpens(window, true)) return;
    const std::vector<QRect> readouts = readoutsOnScreen(&window);
    ui::keepAboveOthers(window, std::any_of(readouts.begin(), readouts.end(),
                                            [&](const QRect& r) { return r.intersects(place); }));
}

void ChildWindowPlacement::placeClearOfParts(QWidget& window) {
    const QScreen* screen = parts_.frame.screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = expectedFrameMargins(window);
    QRect frame = window.geometry().marginsAdded(margins);
    // Where it is when that is free, else the nearest free place down from there, then the one
    // that hides the least of what is watched and of the windows beside, never the frame's bars.
    const ui::KeepClearOf keep = keepClearOf(window);
    QRect place = ui::placeClearOf(frame, keep, available);
    if (place == frame) {
        standAboveReadoutsOver(window, place);
        return;
    }
    if (!place.isValid()) {
        // Taller than any room between the frame's bars (a dialog made for a larger screen on a
        // narrow one): as low as the tallest room, its contents scrolling down to its last rows
        // and buttons.
        const QRect band = ui::tallestFreeBand(keep.never, available);
        if (band.isValid() && ui::scrollToHeight(window, band.height() - margins.top() - margins.bottom())) {
            frame = QRect(QPoint(frame.left(), band.top()), window.size().grownBy(margins));
            place = ui::placeClearOf(frame, keep, available);
        }
        if (!place.isValid()) place = placeUnderTop(window, frame, margins, available);
    }
    putFrame(window, place, margins);
    standAboveReadoutsOver(window, place);
}

void ChildWindowPlacement::placeGrown(QWidget& window, QSize before) {
    const QScreen* screen = parts_.frame.screen();
    if (!screen) return;
    const QMargins margins = expectedFrameMargins(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    const QRect was(frame.topLeft(), before.grownBy(margins));
    const ui::KeepClearOf keep = keepClearOf(window);
    QRect place = ui::grownInPlace(was, frame.size(), keep, screen->availableGeometry());
    const QPoint pointer = QCursor::pos();
    if (!was.contains(pointer)) {
        // Not under the pointer (filled just after it showed): grown over what is watched, it
        // goes where a window that opens goes.
        if (std::any_of(keep.watched.begin(), keep.watched.end(), [&](const QRect& r) { return r.intersects(place); }))
            place = QRect();
    } else if (!place.isValid()) {
        // No room for it holding all it was: holding the point under the pointer at least.
        place = ui::grownInPlace(QRect(pointer, QSize(1, 1)), frame.size(), keep, screen->availableGeometry());
    }
    if (!place.isValid()) {
        placeClearOfParts(window);
        return;
    }
    if (place != frame) putFrame(window, place, margins);
    standAboveReadoutsOver(window, place);
}

QRect ChildWindowPlacement::placeUnderTop(QWidget& window, const QRect& frame, const QMargins& margins,
                                          const QRect& available) const {
    // Clear of the menu bar and the toolbars at least, where the operator's clicks go.
    const std::vector<QRect> top = withRoom(topPartsOnScreen());
    QRect place = ui::freePlaceOnScreen(frame, top, available);
    if (std::none_of(top.begin(), top.end(), [&](const QRect& k) { return k.intersects(place); }))
        return place;
    int under = available.top();
    for (const QRect& k : top) under = std::max(under, k.bottom() + 1);
    place.moveTop(under);
    if (ui::scrollToHeight(window, available.bottom() + 1 - under - margins.top() - margins.bottom()))
        place.setSize(window.size().grownBy(margins));
    return place;
}

void ChildWindowPlacement::placeClear(ui::ChildWindow& window, QPoint corner,
                                      std::vector<QRect> keepClear, QSize largest,
                                      bool keepWhereItIs, std::vector<QRect> never) {
    const QScreen* screen = parts_.frame.screen();
    if (!screen) return;
    const QMargins margins = expectedFrameMargins(window);
    const QSize size = window.size().grownBy(margins);
    keepClear = withRoom(std::move(keepClear));
    QRect frame(corner, largest.isValid() ? size.boundedTo(largest) : size);
    // A place of the operator's stays while the window lies whole on the screen (a readout cut
    // at the screen's edge hides its value) and covers nothing kept clear.
    const bool keep = keepWhereItIs && screen->availableGeometry().contains(frame) &&
                      std::none_of(keepClear.begin(), keepClear.end(),
                                   [&](const QRect& k) { return k.intersects(frame); });
    if (!keep) {
        const QRect available = screen->availableGeometry();
        frame = ui::freePlaceOnScreen(frame, keepClear, available);
        const bool met = std::any_of(keepClear.begin(), keepClear.end(),
                                     [&](const QRect& k) { return k.intersects(frame); });
        if (met && !never.empty()) {
            const QRect least = ui::leastCoveringPlace(frame, withRoom(std::move(never)), keepClear, available);
            if (least.isValid()) frame = least;
        }
    }
    putFrame(window, frame, margins);
}

void ChildWindowPlacement::putFrame(QWidget& window, const QRect& frame, const QMargins& margins) {
    // By the client area, which every platform places where it is told (a move places the frame
    // on some and the client area on others while the window is not framed yet). Where no frame
    // is known yet (neither window framed), by the frame's corner: the window manager then puts
    // the frame there, and the client area under its title bar. A window not framed yet is
    // placed with the margins it is expected to get, and once more with those it gets (at the
    // size it has then: a resize after this one is the window's own).
    if (margins.isNull()) {
        window.resize(frame.size());
        window.move(frame.topLeft());
    } else {
        window.setGeometry(frame.marginsRemoved(margins));
    }
    ui::placeFrameAgainWhenFramed(window, frame);
}

std::vector<QRect> ChildWindowPlacement::openFrames(std::span<const ChildRow> rows,
                                                    ChildRow except) const {
    std::vector<QRect> frames;
    for (const ChildRow row : rows) {
        const ui::ChildWindow* shown = row == except ? nullptr : children_.window(row);
        // One opened a moment ago may not be framed yet: taken with the frame it is to get.
        if (shown && shown->isVisible())
            frames.push_back(ui::expectedFrameOf(*shown, ui::frameMarginsOf(parts_.frame)));
    }
    return frames;
}

void ChildWindowPlacement::placeNewWindow(ChildRow row, ui::ChildWindow& window) {
    // At the size it shows with, so that the place found fits it.
    if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
    if (readoutOf(row))
        placeReadout(row);
    else if (const BathyDisplayField field = childRowSpec(row).bathyField;
             field != BathyDisplayField::None)
        placeBathyDisplay(field);
    else if (std::find(std::begin(kWarningRows), std::end(kWarningRows), row) != std::end(kWarningRows))
        placeWarning(row);
}

void ChildWindowPlacement::placeWarning(ChildRow row) {
    ui::ChildWindow* window = children_.window(row);
    if (!window) return;
    // Centred on the frame, where a dialog opens by itself; a second warning there would hide
    // the first one's text.
    const QSize size = window->size().grownBy(expectedFrameMargins(*window));
    const QPoint centre = parts_.frame.frameGeometry().center();
    const QPoint corner(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    std::vector<QRect> keepClear = framePartsOnScreen();
    std::vector<ChildRow> beside(std::begin(kWarningRows), std::end(kWarningRows));
    for (const ReadoutSpec& readout : floatingReadouts()) beside.push_back(readout.row);
    for (const QRect& r : openFrames(beside, row)) keepClear.push_back(r);
    for (const QRect& r : ui::titleBarsOnScreen(window, ui::frameMarginsOf(parts_.frame)))
        keepClear.push_back(r);
    placeClear(*window, corner, std::move(keepClear));
}

void ChildWindowPlacement::placeStoredWindow(ChildRow row) {
    std::erase_if(storedPlaces_, [&](const auto& s) { return s.first == row; });
    ui::ChildWindow* window = children_.window(row);
    // A maximised or minimised window stands where the window manager puts it.
    if (!window || window->isMaximized() || window->isMinimized()) return;
    const QRect stored = window->geometry();
    placeClear(*window, window->geometry().marginsAdded(expectedFrameMargins(*window)).topLeft(),
               framePartsOnScreen(), QSize(), true);
    // Reopened before the frame is framed (at start-up): its title bar and toolbars are still
    // to come, and the place is judged again from the stored rectangle once they are.
    placeWhenFramed(row);
    if (std::find(placeWhenFramed_.begin(), placeWhenFramed_.end(), row) != placeWhenFramed_.end())
        storedPlaces_.emplace_back(row, stored);
}

void ChildWindowPlacement::placeReadout(ChildRow row) {
    ui::ChildWindow* window = children_.window(row);
    const QScreen* screen = parts_.frame.screen();
    if (!window || !screen) return;
    const ReadoutPosition& at = children_.position(row);
    std::vector<QRect> keepClear = framePartsOnScreen();
    const bool stored = !(at == ReadoutPosition{});
    QPoint corner(at.left, at.top);
    if (stored) {
        // A place of the operator's stays while the readout lies whole on the screen clear of
        // the frame's bars, whatever it stands over.
        const QRect frame(corner, window->size().grownBy(expectedFrameMargins(*window)));
        const std::vector<QRect> bars = withRoom(keepClear);
        if (screen->availableGeometry().contains(frame) &&
            std::none_of(bars.begin(), bars.end(), [&](const QRect& k) { return k.intersects(frame); })) {
            placeClear(*window, corner, std::move(keepClear), QSize(), true);
            placeWhenFramed(row);
            return;
        }
    } else {
        corner = QPoint(screen->availableGeometry().left() + kReadoutDefaultLeft,
                        parts_.frame.frameGeometry().bottom() + 1);
    }
    // No stored position (under the frame, at the left), or one that must move (another
    // screen's, or over the bars): clear of the other readouts, the transmitting waterfalls,
    // the windows open beside and every title bar; where nothing is free, over the least of
    // them, never over the frame's bars.
    // The frame's own controls under its toolbars stay in sight where there is room elsewhere;
    // a readout or a transmitting waterfall counts twice where nothing is free, so that a
    // readout rather covers a waterfall that is not transmitting. The frame's controls (a
    // transmitting row's switch and range) count four times: a readout rather covers part of
    // a waterfall's picture than what the operator works the sonar with.
    std::vector<QRect> never = keepClear;
    // (A maximised frame is the whole screen: every place is over it.)
    if (!parts_.frame.isMaximized()) keepClear.insert(keepClear.end(), 4, parts_.frame.frameGeometry());
    for (const QRect& r : watchedOnScreen(window)) keepClear.insert(keepClear.end(), {r, r});
    for (const QRect& r : otherWindowsOnScreen(window)) keepClear.push_back(r);
    for (const QRect& r : ui::titleBarsOnScreen(window, ui::frameMarginsOf(parts_.frame)))
        keepClear.push_back(r);
    placeClear(*window, corner, std::move(keepClear), QSize(), false, std::move(never));
    std::erase_if(placedFree_, [&](const auto& placed) { return placed.first == row; });
    placedFree_.emplace_back(row, ui::expectedFrameOf(*window, expectedFrameMargins(*window)));
    // Reopened before the frame is framed (at start-up): neither frame's margins are known
    // yet, so a stored corner would become the client area's (a title bar higher at every
    // start), and the frame's bottom is still to move.
    placeWhenFramed(row);
}

void ChildWindowPlacement::transmittingMayHaveChanged() {
    std::vector<QRect> now;
    if (parts_.transmittingWaterfalls)
        for (const QWidget* waterfall : parts_.transmittingWaterfalls())
            if (waterfall) now.push_back(waterfall->frameGeometry());
    if (now == lastTransmitting_) return;
    lastTransmitting_ = now;
    const auto placed = placedFree_;
    for (const auto& placedOne : placed) {
        const ChildRow row = placedOne.first;
        const QRect& at = placedOne.second;
        const ui::ChildWindow* window = children_.window(row);
        if (!window || !window->isVisible()) continue;
        // Moved by the operator since: left where it is.
        if (ui::expectedFrameOf(*window, expectedFrameMargins(*window)) != at) continue;
        const std::vector<QRect> watched = watchedOnScreen(window);
        if (std::none_of(watched.begin(), watched.end(), [&](const QRect& r) { return r.intersects(at); }))
            continue;
        placeReadout(row);
    }
}

void ChildWindowPlacement::placeWhenFramed(ChildRow row) {
    if (parts_.frame.frameGeometry() != parts_.frame.geometry()) return;
    if (std::find(placeWhenFramed_.begin(), placeWhenFramed_.end(), row) == placeWhenFramed_.end())
        placeWhenFramed_.push_back(row);
}

void ChildWindowPlacement::placeBathyDisplay(BathyDisplayField field) {
    const QScreen* screen = parts_.frame.screen();
    if (!screen) return;
    const std::span<const ChildRow> displays(kBathyDisplayRows);
    const auto at = std::find_if(displays.begin(), displays.end(), [&](ChildRow row) {
        return childRowSpec(row).bathyField == field;
    });
    ui::ChildWindow* window = at == displays.end() ? nullptr : children_.window(*at);
    if (!window) return;
    // Side by side across the screen, each in its third, under the frame where there is room
    // (else under its toolbars), clear of its parts, the other displays and every title bar.
    const QRect available = screen->availableGeometry();
    const int third = available.width() / static_cast<int>(displays.size());
    const int column = static_cast<int>(at - displays.begin());
    const int under =
        parts_.frame.frameGeometry().bottom() + 1 + window->height() <= available.bottom()
            ? parts_.frame.frameGeometry().bottom() + 1
            : available.top();
    std::vector<QRect> keepClear = framePartsOnScreen();
    for (const QRect& r : openFrames(displays, *at)) keepClear.push_back(r);
    for (const QRect& r : ui::titleBarsOnScreen(window, ui::frameMarginsOf(parts_.frame)))
        keepClear.push_back(r);
    placeClear(*window, QPoint(available.left() + column * third, under), std::move(keepClear),
               QSize(third - 2 * kPlacementRoom, available.height()));
}

void ChildWindowPlacement::frameMoved() {
    // The window manager frames a window by moving its client area under the title bar.
    QMainWindow& frame = parts_.frame;
    if (placeWhenFramed_.empty() || frame.frameGeometry() == frame.geometry()) return;
    QTimer::singleShot(0, &frame, [this, rows = std::exchange(placeWhenFramed_, {})] {
        for (const ChildRow row : rows) {
            const auto stored = std::find_if(storedPlaces_.begin(), storedPlaces_.end(),
                                             [&](const auto& s) { return s.first == row; });
            std::optional<QRect> storedRect;
            if (stored != storedPlaces_.end()) {
                storedRect = stored->second;
                storedPlaces_.erase(stored);
            }
            if (!children_.isOpen(row)) continue;
            if (storedRect) {
                if (ui::ChildWindow* window = children_.window(row)) window->setGeometry(*storedRect);
                placeStoredWindow(row);
            } else if (readoutOf(row))
                placeReadout(row);
            else
                placeBathyDisplay(childRowSpec(row).bathyField);
        }
    });
}

}  // namespace qv

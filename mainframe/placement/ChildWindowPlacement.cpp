#include "mainframe/placement/ChildWindowPlacement.h"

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
    // Until the window manager has framed a window, its frame is taken as the frame's.
    const QMargins own = ui::frameMarginsOf(window);
    return own.isNull() ? ui::frameMarginsOf(parts_.frame) : own;
}

void ChildWindowPlacement::placeClearOfParts(QWidget& window) {
    const QScreen* screen = parts_.frame.screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = expectedFrameMargins(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    const std::vector<QRect> parts = withRoom(framePartsOnScreen());
    auto meets = [](const QRect& place, std::span<const QRect> keepClear) {
        return std::any_of(keepClear.begin(), keepClear.end(),
                           [&](const QRect& k) { return k.intersects(place); });
    };
    if (!meets(frame, parts)) return;
    // Down from where it was, clear of the parts and of the title bars of the windows beside;
    // a window too tall for that clear of the parts alone; one too tall for any place clear of
    // them at least under the menu bar and the toolbars, where the operator's clicks go.
    std::vector<QRect> keepClear = parts;
    for (const QRect& r :
         withRoom(ui::titleBarsOnScreen(&window, ui::frameMarginsOf(parts_.frame))))
        keepClear.push_back(r);
    QRect place = ui::freePlaceOnScreen(frame, keepClear, available);
    if (meets(place, parts)) place = ui::freePlaceOnScreen(frame, parts, available);
    if (meets(place, parts)) {
        const std::vector<QRect> top = withRoom(topPartsOnScreen());
        place = ui::freePlaceOnScreen(frame, top, available);
        if (meets(place, top)) {
            // Taller than the screen's room under them (a dialog made for a larger screen on a
            // narrow one): right under them, as low as the room, its contents scrolling down
            // to its last rows and buttons.
            int under = available.top();
            for (const QRect& k : top) under = std::max(under, k.bottom() + 1);
            place.moveTop(under);
            if (ui::scrollToHeight(
                    window, available.bottom() + 1 - under - margins.top() - margins.bottom()))
                place.setSize(window.size().grownBy(margins));
        }
    }
    putFrame(window, place, margins);
}

void ChildWindowPlacement::placeClear(ui::ChildWindow& window, QPoint corner,
                                      std::vector<QRect> keepClear, QSize largest,
                                      bool keepWhereItIs) {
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
    if (!keep) frame = ui::freePlaceOnScreen(frame, keepClear, screen->availableGeometry());
    putFrame(window, frame, margins);
}

void ChildWindowPlacement::putFrame(QWidget& window, const QRect& frame, const QMargins& margins) {
    // By the client area, which every platform places where it is told (a move places the frame
    // on some and the client area on others while the window is not framed yet). Where no frame
    // is known yet (neither window framed), by the frame's corner: the window manager then puts
    // the frame there, and the client area under its title bar. A window not framed yet is
    // placed with the margins it is expected to get, and once more with those it gets.
    ui::placeFrameAgainWhenFramed(window, frame);
    if (margins.isNull()) {
        window.resize(frame.size());
        window.move(frame.topLeft());
        return;
    }
    window.setGeometry(frame.marginsRemoved(margins));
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
    QPoint corner(at.left, at.top);
    if (at == ReadoutPosition{}) {
        // No stored position: under the frame, at the left, past the other readouts and
        // every title bar.
        corner = QPoint(screen->availableGeometry().left() + kReadoutDefaultLeft,
                        parts_.frame.frameGeometry().bottom() + 1);
        std::vector<ChildRow> readouts;
        for (const ReadoutSpec& other : floatingReadouts()) readouts.push_back(other.row);
        for (const QRect& r : openFrames(readouts, row)) keepClear.push_back(r);
        for (const QRect& r : ui::titleBarsOnScreen(window, ui::frameMarginsOf(parts_.frame)))
            keepClear.push_back(r);
    }
    placeClear(*window, corner, std::move(keepClear), QSize(), !(at == ReadoutPosition{}));
    // Reopened before the frame is framed (at start-up): neither frame's margins are known
    // yet, so a stored corner would become the client area's (a title bar higher at every
    // start), and the frame's bottom is still to move.
    placeWhenFramed(row);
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

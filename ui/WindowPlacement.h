#pragma once
// Window placement records of real windows: taken from a window, and applied to one.

#include "common/settings/WindowPlacement.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

class QWidget;

namespace qv::ui {

// The window manager's frame around a window (title bar and borders); none until it is framed
// (and none while the frame it is getting has no size yet).
QMargins frameMarginsOf(const QWidget& window);
// The margins of a frame rectangle around a client rectangle; none where the frame does not
// hold the client (a frame not sized yet).
QMargins frameMarginsBetween(const QRect& frame, const QRect& client);

// The placement record of a window: its state and its normal rectangle on the screen.
settings::WindowPlacementRecord placementOf(const QWidget& window);
// Puts a window where the record says: its normal state and rectangle (a record without a
// usable rectangle leaves it where it is), then a minimised or maximised state.
void applyPlacement(QWidget& window, const settings::WindowPlacementRecord& record);

// The same with the record's rectangle taken as the window's frame (title bar and borders
// included), as the system's placement records hold it: a window placed under another by its
// rectangle then leaves the other's bottom rows (the status bars) visible, and a frame at the
// screen's top keeps its title bar on the screen. The window manager draws the frame only once
// the window is shown: until then the frame's size is not known, and the window takes the
// rectangle again as soon as it is.
settings::WindowPlacementRecord framePlacementOf(const QWidget& window);
void applyFramePlacement(QWidget& window, const settings::WindowPlacementRecord& record);

// A window placed by its frame's rectangle before the window manager framed it, with the
// margins it was expected to get (a maximised window's, without borders): once it is framed,
// its frame is put on the rectangle again with the margins it got, so that it stands where it
// was placed and not a border off it (past the screen's edge at its side), and again while the
// margins it reads change as the frame settles. Replaces what an earlier placement noted;
// nothing more for a window framed already. A window that changes its own size meanwhile keeps
// it: its frame goes to the rectangle's corner at that size. Called once the window has the
// rectangle (its own resizes are told from the placement's by then).
void placeFrameAgainWhenFramed(QWidget& window, const QRect& frame);

// True while a frame placement waits for the window manager's frame to place the window once
// more (the window may still move and change size). It waits at most this long by the
// program's clock, however often the event loop turns meanwhile: a window no window manager
// frames (or whose frame Qt never reads) is left where it was placed.
inline constexpr int64_t kFramePlacementGiveUpMs = 10'000;
bool framePlacementPending(const QWidget& window);

// The client rectangle of a frame rectangle with the frame's margins, moved where needed so
// that its title bar lies on the screen's available area: never above its top, and never so
// far left, right or down that less than a grip of it can be reached.
QRect clientRectOnScreen(const QRect& frame, const QMargins& margins, const QRect& screen);

// Where a window whose frame rectangle is `frame` goes so that it lies whole on the screen's
// available area (made no larger than it) and meets none of `keepClear` (another window's menu
// bar, toolbars and status lines, the windows beside it): where it is when that is free, else
// the first free place down from there, then in the columns to its right, then from the
// screen's top left. Where nothing is free it stays where it was, brought onto the screen.
QRect freePlaceOnScreen(const QRect& frame, const std::vector<QRect>& keepClear, const QRect& screen);

// Where a window whose frame rectangle is `frame` goes when every place meets something the
// operator watches: the place on the screen's available area (the frame made no larger than it)
// that meets none of `never` and covers the least of `rather` (summed areas: a rectangle listed
// twice counts twice), the nearest to where it is among equals. Invalid where every place meets
// `never`.
QRect leastCoveringPlace(const QRect& frame, const std::vector<QRect>& never, const std::vector<QRect>& rather,
                         const QRect& screen);

// What a window opened beside a main window keeps clear of, most needed first.
struct KeepClearOf {
    // Never covered: the main window's title bar, menu bar, toolbars and status lines.
    std::vector<QRect> never;
    // What the operator watches: the readouts and the waterfalls that transmit.
    std::vector<QRect> watched;
    // The other windows open beside it (one opened on another hides it), and the title bars.
    std::vector<QRect> open;
};

// Where a window whose frame rectangle is `frame` goes on the screen's available area: where it
// is when that meets none of `keep`; else the first free place (freePlaceOnScreen); where none
// is free, the place clear of `never` and `watched` that covers the least of `open`; else the
// one clear of `never` that covers the least of `watched`, and then of `open`. A place exactly
// on an open window counts as covering it twice. Invalid where every place meets `never`.
QRect placeClearOf(const QRect& frame, const KeepClearOf& keep, const QRect& screen);

// Where a window that grew by itself goes: `before` its frame rectangle before it grew, `size`
// its frame's size now. It keeps its place, grown where there is room: the grown rectangle
// holds the one before (what lay under the pointer stays under it), lies whole on the screen,
// meets none of `keep.never`, is not exactly on one of `keep.open` and covers the least of
// `keep.watched`, then of `keep.open`, its top left corner kept where that is as good. Invalid where no such place is
// (the window is then placed as one that opens).
QRect grownInPlace(const QRect& before, QSize size, const KeepClearOf& keep, const QRect& screen);

// Asks the window manager to keep a shown or showing window above the others (or no longer),
// as a window made to stay on top is kept, without making the window anew (which would hide
// it and lose its place).
void keepAboveOthers(QWidget& window, bool above);

// The tallest band of the screen's available area, full width, that meets none of `never`
// (the rows between the main window's toolbars and its status lines, or under them); its
// height is what a window too tall for any free place may take.
QRect tallestFreeBand(const std::vector<QRect>& never, const QRect& screen);

// Makes a window whose client area is taller than `height` that tall, its contents scrolling
// down (a dialog made for a larger screen, whose last rows and buttons would lie past a narrow
// screen's bottom edge): the first time, its layout moves into a scroll area. A window without
// a layout keeps its size. Returns whether the window fits the height.
bool scrollToHeight(QWidget& window, int height);

// The frame rectangle of a window on the screen. One the window manager has not framed yet
// (it frames a window some time after it is shown) is taken with the `unframed` margins around
// its client area: a window placed beside it meanwhile then stays clear of the title bar and
// borders it is about to get.
QRect expectedFrameOf(const QWidget& window, const QMargins& unframed);

// The title bars of the shown top-level windows other than `except` (a window opened on one
// would hide what moves it), on the screen; a window not framed yet with the title bar of the
// `unframed` margins.
std::vector<QRect> titleBarsOnScreen(const QWidget* except, const QMargins& unframed = {});

}  // namespace qv::ui

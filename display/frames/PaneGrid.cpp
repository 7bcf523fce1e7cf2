/*
 * Computes the sizes and positions of rows and columns, and finds and moves the bars between them,
 * without touching a widget. Both axes go through the same code: lay calls layoutTracks for the
 * sizes and derives the starts from them. Changing a track or dragging a bar alters only its
 * settings; sizes, starts and hit tests keep the old layout until recalc.
 */
#include "display/frames/PaneGrid.h"

#include <algorithm>

namespace qv {

// Shares the extent out from first to last, with a bar before each shown track but the first. With
// extent 300, bar 10 and ideals 100 and 50 before the last track, the sizes are 100, 50 and 130,
// which with two bars make 300.
std::vector<int> layoutTracks(std::span<const PaneTrack> tracks, int extent, int bar) {
    std::vector<int> sizes(tracks.size(), 0);
    int remaining = std::max(extent, 0);
    int previous = -1;  // the last shown track so far
    for (size_t i = 0; i < tracks.size(); ++i) {
        const bool last = i + 1 == tracks.size();
        const PaneTrack& t = tracks[i];
        // The last track is exempt, since it takes the rest and its ideal is not used.
        if (!last && t.ideal < t.minimum) continue;  // too small to see
        const int room = previous >= 0 ? remaining - bar : remaining;
        // The first shown track is kept even below its minimum, so a small extent still shows
        // something. With extent 115, a first track of 100, bar 10 and a next minimum of 20, the
        // room is 5, and the first track grows to 115.
        if (room < t.minimum && previous >= 0) {
            // No room for this pane: it and every later one stay hidden, and what is left
            // (with the bar that is not needed) goes to the pane before it.
            sizes[static_cast<size_t>(previous)] += remaining;
            return sizes;
        }
        // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
        const int size = last ? std::max(room, 0) : std::clamp(t.ideal, 0, std::max(room, 0));
        sizes[i] = size;
        remaining = std::max(room, 0) - size;
        previous = static_cast<int>(i);
    }
    return sizes;
}

PaneGrid::PaneGrid(int rows, int columns, int rowBar, int columnBar) {
    rowsAxis_.tracks.resize(static_cast<size_t>(std::max(rows, 1)));
    columnsAxis_.tracks.resize(static_cast<size_t>(std::max(columns, 1)));
    rowsAxis_.bar = rowBar;
    columnsAxis_.bar = columnBar;
    // Laying out at extent 0 gives sizes and starts one entry per track before the first recalc.
    lay(rowsAxis_, 0);
    lay(columnsAxis_, 0);
}

void PaneGrid::setRowInfo(int row, int ideal, int minimum) {
    if (row < 0 || row >= rows()) return;
    rowsAxis_.tracks[static_cast<size_t>(row)] = {ideal, minimum};
}

void PaneGrid::setColumnInfo(int column, int ideal, int minimum) {
    if (column < 0 || column >= columns()) return;
    columnsAxis_.tracks[static_cast<size_t>(column)] = {ideal, minimum};
}

PaneTrack PaneGrid::rowInfo(int row) const {
    if (row < 0 || row >= rows()) return {};
    return rowsAxis_.tracks[static_cast<size_t>(row)];
}

PaneTrack PaneGrid::columnInfo(int column) const {
    if (column < 0 || column >= columns()) return {};
    return columnsAxis_.tracks[static_cast<size_t>(column)];
}

// A hidden track takes the current position and adds no bar: sizes 100, 0 and 50 with bar 10 start
// at 0, 100 and 110.
void PaneGrid::lay(Axis& axis, int extent) {
    axis.sizes = layoutTracks(axis.tracks, extent, axis.bar);
    axis.starts.assign(axis.sizes.size(), 0);
    int position = 0;
    bool any = false;
    for (size_t i = 0; i < axis.sizes.size(); ++i) {
        if (axis.sizes[i] <= 0) {
            axis.starts[i] = position;
            continue;
        }
        if (any) position += axis.bar;
        axis.starts[i] = position;
        position += axis.sizes[i];
        any = true;
    }
}

void PaneGrid::recalc(int width, int height) {
    lay(rowsAxis_, height);
    lay(columnsAxis_, width);
}

int PaneGrid::at(const std::vector<int>& v, int i) {
    if (i < 0 || static_cast<size_t>(i) >= v.size()) return 0;
    return v[static_cast<size_t>(i)];
}

int PaneGrid::rowSize(int row) const { return at(rowsAxis_.sizes, row); }
int PaneGrid::columnSize(int column) const { return at(columnsAxis_.sizes, column); }
int PaneGrid::rowStart(int row) const { return at(rowsAxis_.starts, row); }
int PaneGrid::columnStart(int column) const { return at(columnsAxis_.starts, column); }

PaneRect PaneGrid::cell(int row, int column) const {
    return {columnStart(column), rowStart(row), columnSize(column), rowSize(row)};
}

// Returns the shown track before the bar, passing over hidden ones. In sizes 100, 0 and 50 with
// bar 10, coordinates 100 to 109 give track 0.
std::optional<int> PaneGrid::barHit(const Axis& axis, int coordinate) {
    // A bar follows a shown track when a later track is shown.
    int before = -1;
    for (size_t i = 0; i < axis.sizes.size(); ++i) {
        if (axis.sizes[i] <= 0) continue;
        if (before >= 0) {
            const size_t b = static_cast<size_t>(before);
            const int barStart = axis.starts[b] + axis.sizes[b];
            if (coordinate >= barStart && coordinate < axis.starts[i]) return before;
        }
        before = static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<PaneGrid::Bar> PaneGrid::barAt(int x, int y) const {
    // Rows are tested first, so where two bars cross, the one between rows is taken.
    if (auto r = barHit(rowsAxis_, y)) return Bar{true, *r};
    if (auto c = barHit(columnsAxis_, x)) return Bar{false, *c};
    return std::nullopt;
}

// The position is the wanted end of the track before the bar. For a track starting at 110 with
// minimum 20, position 170 gives an ideal of 60, while 120 gives 10 and is stored as 0. The
// minimum is left alone, so dragging back far enough can show the pane again.
void PaneGrid::dragBar(const Bar& bar, int position) {
    Axis& axis = bar.betweenRows ? rowsAxis_ : columnsAxis_;
    if (bar.track < 0 || static_cast<size_t>(bar.track) >= axis.tracks.size()) return;
    PaneTrack& t = axis.tracks[static_cast<size_t>(bar.track)];
    const int ideal = position - at(axis.starts, bar.track);
    // Dragged below its minimum the pane goes away.
    t.ideal = ideal < t.minimum ? 0 : ideal;
}

}  // namespace qv

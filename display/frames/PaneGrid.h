#pragma once
// The arithmetic of a static pane grid: rows and columns with an ideal and a minimum size
// each, separated by bars. Along each axis every track but the last gets its ideal size
// (clipped to what is left); a track whose ideal is below its minimum is hidden; the last
// track takes whatever is left; a track that would be left with less than its minimum is
// hidden too, and its room goes to the shown track before it. A hidden track has size 0 and
// no bar next to it. No window system here: the pane container widget lays its panes out
// from these numbers.

#include <optional>
#include <span>
#include <vector>

namespace qv {

inline constexpr int kPaneMinimum = 10;
inline constexpr int kRowBar = 10;     // pixels between two shown rows
inline constexpr int kColumnBar = 11;  // pixels between two shown columns

struct PaneTrack {
    int ideal = 0;
    int minimum = kPaneMinimum;
};

// The sizes of `tracks` laid along `extent` pixels with `bar` pixels between shown tracks
// (0: hidden). A negative extent counts as 0.
std::vector<int> layoutTracks(std::span<const PaneTrack> tracks, int extent, int bar);

struct PaneRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible() const { return width > 0 && height > 0; }
};

class PaneGrid {
public:
    // A bar between two shown tracks: of rows (horizontal bar) or columns, after `track`.
    struct Bar {
        bool betweenRows = true;
        int track = 0;
    };

    PaneGrid(int rows, int columns, int rowBar = kRowBar, int columnBar = kColumnBar);

    int rows() const { return static_cast<int>(rowsAxis_.tracks.size()); }
    int columns() const { return static_cast<int>(columnsAxis_.tracks.size()); }
    // Out-of-range indices are ignored.
    void setRowInfo(int row, int ideal, int minimum = kPaneMinimum);
    void setColumnInfo(int column, int ideal, int minimum = kPaneMinimum);
    PaneTrack rowInfo(int row) const;
    PaneTrack columnInfo(int column) const;

    // Lays the grid out in width x height; the results below hold until the next call.
    void recalc(int width, int height);
    int rowSize(int row) const;
    int columnSize(int column) const;
    int rowStart(int row) const;
    int columnStart(int column) const;
    // The pane's rectangle; not visible when its row or column is hidden.
    PaneRect cell(int row, int column) const;

    // The bar under a point of the last layout, if any.
    std::optional<Bar> barAt(int x, int y) const;
    // The operator drags a bar to `position` (the bar's new leading edge): the track before it
    // gets that much room as its ideal size (hidden below its minimum). Call recalc after.
    void dragBar(const Bar& bar, int position);

private:
    struct Axis {
        std::vector<PaneTrack> tracks;
        std::vector<int> sizes;
        std::vector<int> starts;
        int bar = 0;
    };
    static void lay(Axis& axis, int extent);
    static int at(const std::vector<int>& v, int i);
    static std::optional<int> barHit(const Axis& axis, int coordinate);

    Axis rowsAxis_;
    Axis columnsAxis_;
};

}  // namespace qv

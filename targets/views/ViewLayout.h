#pragma once
// Where the target views go in the main window's client area: the main view with the
// bottom view under it, and up to six recent views in a column at the left, by the rules of
// the client width and height. Pure arithmetic; the window applies it.

#include <array>

namespace qv::glimmark {

struct ViewRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Borders included, as the mouse handling of the views counts them.
    bool containsWithBorders(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const ViewRect&) const = default;
};

inline constexpr int kMaxRecentViews = 6;

struct ViewLayout {
    ViewRect mainView;
    ViewRect bottomView;
    std::array<ViewRect, kMaxRecentViews> recentViews{};
    int recentCount = 0;
    // Tops of the two rows of controls that follow the views: under the main view (the
    // bottom view's label) and under the bottom view (remarks, tag, buttons).
    int labelTop = 0;
    int controlsTop = 0;
};

// The layout before the first resize.
ViewLayout initialViewLayout();

// clientWidth and clientHeight of the normalised client rectangle; controlRowHeight the
// height of the controls under the views.
ViewLayout layoutViews(int clientWidth, int clientHeight, int controlRowHeight);

}  // namespace qv::glimmark

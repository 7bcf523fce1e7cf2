#include "targets/views/ViewLayout.h"

#include <algorithm>

namespace qv::glimmark {

namespace {

constexpr int kTop = 50;
constexpr int kFullHeight = 630;       // from here the vertical layout is fixed
constexpr int kFullWidth = 950;        // from here six recent columns of 120 and a 600 main view
constexpr int kMainWidth = 600;
constexpr int kRecentWidth = 120;
// The narrowest recent views shown. The vertical and horizontal rules come with worked widths
// (900 gives 75-pixel recent views beside a main view from 85 to 685) that a minimum of 90
// would contradict; the worked widths hold.
constexpr int kMinRecentWidth = 75;

void placeBottom(ViewLayout& l) {
    l.bottomView = {l.mainView.left, l.mainView.bottom + 25, l.mainView.right, l.mainView.bottom + 65};
    l.labelTop = l.mainView.bottom + 7;
    l.controlsTop = l.bottomView.bottom + 7;
}

}  // namespace

ViewLayout initialViewLayout() {
    ViewLayout l;
    l.mainView = {135, 50, 735, 450};
    for (int i = 0; i < kMaxRecentViews; ++i) l.recentViews[static_cast<size_t>(i)] = {5, 50 + 100 * i, 125, 130 + 100 * i};
    l.recentCount = kMaxRecentViews;
    placeBottom(l);
    return l;
}

ViewLayout layoutViews(int CW, int CH, int controlRowHeight) {
    ViewLayout l;
    CW = std::max(CW, 0);
    CH = std::max(CH, 0);

    // Vertical: rows of recent views and the main view's height.
    int rows = kMaxRecentViews;
    std::array<int, kMaxRecentViews> recentTop{};
    int recentHeight = 80;
    int mainBottom = 450;
    if (CH < kFullHeight) {
        rows = std::min((CH - kTop) / 70, kMaxRecentViews);
        if (rows > 0) {
            recentHeight = std::min((CH - 70 * rows - 40) / rows + 60, 80);
            const int gap = std::min((CH - (recentHeight + 10) * rows - 40) / rows + 10, 20);
            for (int k = 0; k < rows; ++k) recentTop[static_cast<size_t>(k)] = kTop + k * (recentHeight + gap);
        }
        rows = std::max(rows, 0);
        int height = std::min(CH - 122 - controlRowHeight, 400);
        if (height < 100) height = std::max(CH - 115, 35);
        mainBottom = kTop + height;
    } else {
        for (int k = 0; k < kMaxRecentViews; ++k) recentTop[static_cast<size_t>(k)] = kTop + 100 * k;
    }

    // Horizontal.
    int columns = kMaxRecentViews;
    int recentWidth = kRecentWidth;
    int mainLeft = 135;
    int mainWidth = kMainWidth;
    if (CW < kFullWidth && CW - 825 < kMinRecentWidth) {
        columns = 0;
        mainLeft = 5;
        mainWidth = std::max(CW - 220 >= 200 ? CW - 220 : CW - 5, 0);
    } else if (CW < kFullWidth) {
        recentWidth = std::min(CW - 825, kRecentWidth);
        mainLeft = recentWidth + 10;
    }
    l.mainView = {mainLeft, kTop, mainLeft + mainWidth, mainBottom};
    placeBottom(l);
    l.recentCount = std::min(rows, columns);
    for (int k = 0; k < l.recentCount; ++k) {
        const int top = recentTop[static_cast<size_t>(k)];
        l.recentViews[static_cast<size_t>(k)] = {5, top, 5 + recentWidth, top + recentHeight};
    }
    return l;
}

}  // namespace qv::glimmark

#pragma once
// What the views share with the display document: the per-view-channel display settings
// through which the port and starboard views of a linked channel move together, the
// sub-bottom channels' settings, the document-wide settings the views read and the cursor
// fields the main frame reads. The display document owns one of these and hands it to every
// view it reaches (DisplayView::applySettings, DisplayView::showTrace); the trace itself is
// never parked here. User-interface thread only.

#include <array>
#include <cstdint>

namespace qv {

class DisplayView;

struct WaterfallChannelSettings {
    int32_t viewChangeCounter = 0;
    int32_t slantRange = 0;                       // ground display on
    std::array<int32_t, 2> groundOffset{0, 0};    // whole metres, per side
    std::array<double, 2> groundScale{0.2, 0.2};  // metres per pixel, per side
    int32_t speedCorrect = 0;
    int32_t pixelDisplay = 2;               // 0 middle sample, 1 average, 3 minimum, other maximum
    std::array<int32_t, 2> zoom{100, 100};  // zoom code per side
    std::array<int32_t, 2> rowsPerLine{1, 1};
    std::array<int32_t, 2> scrollOffset{0, 0};  // samples
    int32_t linked = 1;
    std::array<uint8_t, 2> dragFinished{0, 0};
    // Grid ("Motif") settings of the channel.
    int32_t units = 0;            // 0 metres, 1 milliseconds, 2 feet, 3 samples, 4 yards
    int32_t horizontalGrid = 50;  // distance-mark interval
    uint8_t horizontalGridOn = 0;
    int32_t verticalGrid = 50;  // range-grid interval
    uint8_t verticalGridOn = 0;
};

struct SubBottomChannelSettings {
    int32_t zoom = 100;
    int32_t scale = 1;       // second scale value: the waterfall's columns per trace
    int32_t scaleExtra = 0;  // third scale value: the scroll offset in samples
    int32_t absoluteDepthDisplay = -1;
    // Grid ("Motif") settings of the channel.
    int32_t units = 0;
    int32_t horizontalGrid = 50;
    uint8_t horizontalGridOn = 0;
    int32_t verticalGrid = 50;
    uint8_t verticalGridOn = 0;
};

struct DisplayState {
    static constexpr int kViewChannels = 6;
    static constexpr int kSubBottomChannels = 2;

    std::array<WaterfallChannelSettings, kViewChannels> channels{};
    std::array<SubBottomChannelSettings, kSubBottomChannels> subBottom{};
    float waterSoundSpeed = 1500.0f;
    int32_t bottomIndicatorOffset = 0;  // pixels
    uint8_t bottomIndicator = 0;
    int32_t heaveIndicatorOffset = 0;
    uint8_t heaveIndicator = 0;
    // Bottom tracking of the display channel of the trace being shown.
    int32_t trackThreshold = 0;
    uint8_t trackingOn = 0;
    int64_t lastChangeTime = 0;  // monotonic ms of the last settings change by the pages

    // Sub-bottom waterfalls: the survey edition's bottom colour, and the multi-ping
    // "Algorithm" in force (1: automatic, during which a changing sample count never refits
    // the view).
    uint8_t bottomIndicatorColour = 0;
    int32_t multiPingAlgorithm = 0;

    // Cursor fields.
    int32_t cursorPingNumber = -1;
    // Sub-bottom cursor: position words and units of the trace, depth in metres (-1: none).
    int32_t cursorPositionX = 0;
    int32_t cursorPositionY = 0;
    int16_t cursorPositionUnits = 0;
    double cursorDepth = -1;
    DisplayView* sideScanViewUnderCursor = nullptr;
    DisplayView* subBottomViewUnderCursor = nullptr;

    // The mouse is over `view`: it becomes the side-scan or the sub-bottom view under the
    // cursor, and the other kind has none.
    void setViewUnderCursor(DisplayView* view, bool sideScan) {
        sideScanViewUnderCursor = sideScan ? view : nullptr;
        subBottomViewUnderCursor = sideScan ? nullptr : view;
    }
    // A view that goes stops being the one under the cursor.
    void forgetView(const DisplayView* view) {
        if (sideScanViewUnderCursor == view) sideScanViewUnderCursor = nullptr;
        if (subBottomViewUnderCursor == view) subBottomViewUnderCursor = nullptr;
    }
};

}  // namespace qv

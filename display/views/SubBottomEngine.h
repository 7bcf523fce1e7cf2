#pragma once
// Everything of a sub-bottom waterfall view that is not a window: the ring of the last 5000
// traces with their raw display values, the column map from image columns back to traces, the
// drawing of each trace as a column at the right edge of a 32-bit back buffer (older columns
// moved left with memmove), full redraws from the ring, and the settings exchange, fitting,
// drag zoom and cursor readout. The window (CSBWaterFallView) owns the back buffer, draws the
// scale strip on the right and blits. User-interface thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/views/SubBottomColumn.h"
#include "display/views/SubBottomLayout.h"
#include "display/views/WaterfallDocumentState.h"
#include "display/views/WaterfallEngine.h"
#include "display/views/WaterfallPalette.h"

namespace qv {

class DisplayMessage;

struct SubBottomViewState {
    int selector = 0;  // which of the document's two sub-bottom setting sets
    int systemType = 0;
    bool surveyEdition = false;
    int zoom = 100;
    int scrollOffset = 0;  // samples from the start of the ping
    int columnsPerTrace = 1;
    bool absoluteDepth = false;
    bool rangeLines = false;  // horizontal grid
    int rangeInterval = 25;
    bool marks = false;  // vertical grid: time or distance marks
    int markInterval = 25;
    int units = 0;
    float soundSpeed = 1500.0f;

    // Changed by the view itself: written to the document at the next update.
    bool zoomChanged = false;
    bool columnsChanged = false;
    bool scrollChanged = false;

    int dragX = -1, dragY = -1;
    int mouseX = -1, mouseY = -1;
};

class SubBottomEngine {
public:
    static constexpr int kRingSize = 5000;
    static constexpr int kMapSize = 5000;
    static constexpr int kStripWidth = 60;
    static constexpr int kMaxColumnsPerTrace = 6;
    static constexpr int kMaxRedrawLabels = 50;
    static constexpr uint32_t kMarkColour = rgb(255, 255, 0);
    static constexpr uint32_t kBreakEndColour = rgb(64, 239, 64);
    static constexpr uint32_t kTrackedBottom = rgb(255, 64, 64);
    static constexpr uint32_t kBottomColour = rgb(64, 239, 64);
    static constexpr uint32_t kHeaveColour = rgb(64, 64, 239);

    using TextSink = std::function<void(std::string_view text, int x, int y)>;

    SubBottomEngine();
    ~SubBottomEngine();
    SubBottomEngine(const SubBottomEngine&) = delete;
    SubBottomEngine& operator=(const SubBottomEngine&) = delete;

    SubBottomViewState& state() { return state_; }
    const SubBottomViewState& state() const { return state_; }
    void configure(int selector) { state_.selector = selector == 1 ? 1 : 0; }

    // The inverted grey ramp, with a palette file's control points applied over it by the
    // window; background entries 4..255 are the grey ramp.
    static WaterfallPalette defaultPalette();
    void setPalette(const WaterfallPalette& palette) { palette_ = palette; }
    const WaterfallPalette& palette() const { return palette_; }
    void setCanvas(const WaterfallCanvas& canvas);
    const WaterfallCanvas& canvas() const { return canvas_; }
    void setTextSink(TextSink sink) { textSink_ = std::move(sink); }

    struct UpdateResult {
        bool drawn = false;
        bool scaleDirty = false;  // the scale strip must be drawn again
        bool refit = false;
    };
    // The document's trace (hint 1000): builds a column record from it and adds it.
    UpdateResult addTrace(DisplayMessage& record, const WaterfallDocumentState& doc);
    // Stores the record in the ring and draws it at the right edge; returns whether the
    // scale strip is due (every 20th ring slot unless the units are milliseconds).
    bool addColumn(std::unique_ptr<SubBottomColumn> column, bool multiPing = false);

    void fillBackground();
    // Every trace of the ring again, newest at the right edge, and the column map with them.
    void redrawColumns();

    // Settings exchange with the document; returns whether a redraw is needed and sets
    // scaleChanged when the strip must be drawn at once.
    bool syncSettings(WaterfallDocumentState& doc, bool& scaleChanged);
    void fitToWindow();
    void startDrag(int x, int y);
    void dragZoom(int x, int y);
    void updateCursorReadout(WaterfallDocumentState& doc) const;
    // The vertical scroll bar: page = image rows, positions in pixels of the current zoom, up
    // to the largest trace end of the visible columns.
    ScrollBarGeometry scrollBar() const;
    // Moves the view by a scroll-bar action (a line is a quarter page); returns the position.
    int scroll(ScrollCode code, int position);

    // Geometry: data columns 0 .. imageWidth() - 1 (the newest at imageWidth() - 1), rows
    // 0 .. imageRows() - 1.
    int imageWidth() const;
    int imageRows() const;
    // Image column counted from the right (0 = newest) under client x, or -1 (the strip).
    int columnAt(int x) const;
    // The first sample of the trace that row 0 shows (scroll offset less start sample, less
    // the depth in samples with absolute depth display).
    int64_t firstSample(const SubBottomColumn& column) const;
    int64_t largestTraceEnd() const;
    // The scale strip's units at the top row and per row (from the newest trace's interval).
    double unitsPerSampleNow() const;

    const SubBottomColumn* newest() const { return newest_; }
    const SubBottomColumn* ringColumn(int index) const;
    struct ColumnSpan {
        int first = -1;
        int last = -1;
    };
    ColumnSpan mapEntry(int entry) const;
    int mapWriteIndex() const { return mapWrite_; }
    // Ring index of image column c (0 = newest), or -1.
    int columnRecord(int c) const;
    int fittedSampleCount() const { return refit_.fitted(); }
    bool documentKnown() const { return documentKnown_; }
    void setDocumentKnown(bool known) { documentKnown_ = known; }

private:
    enum class Mode { Live, Redraw };
    enum class Kind { Break, Mark, Data, BreakEnd };

    int drawColumn(const SubBottomColumn& column, int ringIndex, int x, Mode mode);
    bool markDue(const SubBottomColumn& column, Mode mode);
    void scrollLeft(int columns);
    void paintKind(Kind kind, const SubBottomColumn& column, int x);
    void label(const SubBottomColumn& column, int x, Mode mode);
    void writeLabel(int32_t mark, const std::string& text, int x);
    void enter(int ringIndex, Mode mode);

    SubBottomViewState state_;
    WaterfallPalette palette_;
    WaterfallCanvas canvas_;
    TextSink textSink_;

    std::array<std::unique_ptr<SubBottomColumn>, kRingSize> ring_;
    int writeIndex_ = 0;
    const SubBottomColumn* newest_ = nullptr;
    std::array<ColumnSpan, kMapSize> map_{};
    int mapWrite_ = kMapSize - 1;
    int redrawEntry_ = 0;

    uint32_t markTime_ = 0;
    uint32_t markPing_ = 0;
    int32_t lastAnnotated_ = 0;
    int lastStart_ = -1;
    int lastCount_ = -1;
    RefitCounter refit_;
    std::vector<uint8_t> values_;  // one column of palette indices
    ColumnRows rows_;
    struct PendingLabel {
        int32_t mark = 0;
        std::string text;
        int x = 0;
    };
    std::vector<PendingLabel> redrawLabels_;
    bool documentKnown_ = false;
};

}  // namespace qv

#pragma once
// Everything of a sub-bottom waterfall view that is not a window: the ring of the last 5000
// traces with their raw display values, the column map from image columns back to traces, the
// drawing of each trace as a column at the right edge of a 32-bit back buffer (the data
// columns kept as a ring whose origin moves as traces come, so a trace costs its own columns,
// not the image's), full redraws from the ring and the fit of the geometry to the newest
// trace. The window (CSBWaterFallView) owns the back buffer, draws the scale strip on
// the right and blits; the operator's zoom, scrolling, settings exchange and cursor readout
// are SubBottomInteraction's. User-interface thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/app/SystemType.h"
#include "display/views/SubBottomColumn.h"
#include "display/views/SubBottomLayout.h"
#include "display/views/WaterfallEngineBase.h"

namespace qv {

struct SubBottomViewState {
    int selector = 0;  // which of the document's two sub-bottom setting sets
    SystemType systemType{};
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
};

class SubBottomEngine final : public WaterfallEngineBase {
public:
    static constexpr int kMapSize = 5000;
    static constexpr int kStripWidth = 60;
    static constexpr int kMaxColumnsPerTrace = 6;
    static constexpr int kMaxRedrawLabels = 50;
    static constexpr uint32_t kMarkColour = rgb(255, 255, 0);
    static constexpr uint32_t kBreakEndColour = rgb(64, 239, 64);
    static constexpr uint32_t kTrackedBottom = rgb(255, 64, 64);
    static constexpr uint32_t kBottomColour = rgb(64, 239, 64);
    static constexpr uint32_t kHeaveColour = rgb(64, 64, 239);

    SubBottomEngine();
    ~SubBottomEngine() override;

    SubBottomViewState& state() { return state_; }
    const SubBottomViewState& state() const { return state_; }
    void configure(int selector) { state_.selector = selector == 1 ? 1 : 0; }

    // The inverted grey ramp, with a palette file's control points applied over it by the
    // window; background entries 4..255 are the grey ramp.
    static WaterfallPalette defaultPalette();

    // A column record built from the trace (a copy of its display values), added to the ring
    // and drawn.
    TraceResult addTrace(const DisplayMessage& record, const DisplayState& state) override;
    // Stores the record in the ring and draws it at the right edge; returns whether the
    // scale strip is due (every 20th ring slot unless the units are milliseconds).
    bool addColumn(std::unique_ptr<SubBottomColumn> column, bool multiPing = false);

    void fillBackground() override;
    // Every trace of the ring again, newest at the right edge, and the column map with them.
    void redrawColumns();
    void redraw() override { redrawColumns(); }
    // The newest trace fills the image rows from its first sample (and the depth above it
    // with absolute depth display); one column per trace. Zoom 100 without a trace.
    void fitGeometry() override;
    int traceCount() const override { return ring_.count(); }

    // Geometry: data columns 0 .. imageWidth() - 1 (the newest at imageWidth() - 1), rows
    // 0 .. imageRows() - 1.
    int imageWidth() const;
    int imageRows() const;
    // Image column counted from the right (0 = newest) under client x, or -1 (the strip).
    int columnAt(int x) const;
    // The first sample of the trace that row 0 shows (scroll offset less start sample, less
    // the depth in samples with absolute depth display).
    int64_t firstSample(const SubBottomColumn& column) const;
    // The largest trace end (in samples, depth included with absolute depth display) of the
    // visible columns, and room for a whole image below a shorter newest trace.
    int64_t largestTraceEnd() const;
    // The scale strip's units at the top row and per row (from the newest trace's interval).
    double unitsPerSampleNow() const;

    const SubBottomColumn* newest() const { return ring_.newest(); }
    const SubBottomColumn* ringColumn(int index) const { return ring_.at(index); }
    struct ColumnSpan {
        int first = -1;
        int last = -1;
    };
    ColumnSpan mapEntry(int entry) const;
    int mapWriteIndex() const { return mapWrite_; }
    // Ring index of image column c (0 = newest), or -1.
    int columnRecord(int c) const;
    int fittedSampleCount() const { return refit_.fitted(); }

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
    void canvasChanged() override;

    SubBottomViewState state_;
    TraceRing<SubBottomColumn, kRingSize> ring_;
    std::array<ColumnSpan, kMapSize> map_{};
    int mapWrite_ = kMapSize - 1;
    int redrawEntry_ = 0;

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
};

}  // namespace qv

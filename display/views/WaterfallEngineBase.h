#pragma once
// What the side-scan and the sub-bottom waterfall engines share: the ring of the last traces
// with their raw display values, the palette they are looked up in, the back buffer they are
// drawn into, where event texts go, and the bookkeeping of the distance (or time) marks and
// of the event mark last annotated, which a full redraw replays with the time running
// backwards. The window around an engine (WaterfallViewBase) reaches it through this class.
// User-interface thread only.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "display/views/WaterfallCanvas.h"
#include "display/views/WaterfallPalette.h"

namespace qv {

class DisplayMessage;
struct DisplayState;

// The last N traces of a waterfall, newest at the write index - 1.
template <class Trace, int N>
class TraceRing {
public:
    static constexpr int kSize = N;

    // Stores the trace at the write index (freeing the one there) and moves the index on;
    // returns the slot it went into.
    int add(std::unique_ptr<Trace> trace) {
        const int index = write_;
        slots_[static_cast<size_t>(index)] = std::move(trace);
        newest_ = slots_[static_cast<size_t>(index)].get();
        write_ = (index + 1) % N;
        return index;
    }
    // The trace in a slot; null for an empty slot or an index outside 0..N-1.
    Trace* at(int index) const {
        if (index < 0 || index >= N) return nullptr;
        return slots_[static_cast<size_t>(index)].get();
    }
    // The slot of the k-th newest trace (0: the newest).
    int back(int k) const { return ((write_ - 1 - k) % N + N) % N; }
    Trace* newest() const { return newest_; }
    int writeIndex() const { return write_; }
    int count() const {
        int n = 0;
        for (const auto& slot : slots_) n += slot != nullptr;
        return n;
    }

private:
    std::array<std::unique_ptr<Trace>, N> slots_;
    int write_ = 0;
    Trace* newest_ = nullptr;
};

// Milliseconds between two distance marks (or time marks) at an interval in the units code
// (1: the interval is in seconds; 2 feet, 4 yards, other metres) and a towing speed in knots.
double markPeriodMs(int units, int interval, double knots);

class WaterfallEngineBase {
public:
    static constexpr int kRingSize = 5000;
    static constexpr int32_t kBreakMark = 0xFFFFF;  // a trace with this mark number breaks

    // Text written into the image (event annotations): its top-left corner in the image.
    using TextSink = std::function<void(std::string_view text, int x, int y)>;

    // What a new trace asks of the window.
    struct TraceResult {
        bool drawn = false;       // a trace was taken (the image changed)
        bool annotation = false;  // the annotation (band or scale strip) must be drawn again
        bool refit = false;       // a new sample count settled: the view was fitted to it
    };

    WaterfallEngineBase() = default;
    virtual ~WaterfallEngineBase() = default;
    WaterfallEngineBase(const WaterfallEngineBase&) = delete;
    WaterfallEngineBase& operator=(const WaterfallEngineBase&) = delete;

    void setPalette(const WaterfallPalette& palette) { palette_ = palette; }
    const WaterfallPalette& palette() const { return palette_; }
    void setCanvas(const WaterfallCanvas& canvas) {
        canvas_ = canvas;
        canvasChanged();
    }
    const WaterfallCanvas& canvas() const { return canvas_; }
    void setTextSink(TextSink sink) { textSink_ = std::move(sink); }

    // A trace of the document with the settings of `state`; the engine keeps a copy of its
    // display values.
    virtual TraceResult addTrace(const DisplayMessage& record, const DisplayState& state) = 0;
    // The empty image (below the band, or left of the scale strip).
    virtual void fillBackground() = 0;
    // Every trace of the ring again from the newest.
    virtual void redraw() = 0;
    // Zoom, scroll offset and the rest of the geometry such that the newest trace fits the
    // window (the defaults without one).
    virtual void fitGeometry() = 0;
    // Traces held in the ring.
    virtual int traceCount() const = 0;
    // Traces taken over the whole run; the ring holds only the newest of them.
    int64_t tracesTaken() const { return tracesTaken_.load(std::memory_order_relaxed); }

protected:
    void countTrace() { tracesTaken_.fetch_add(1, std::memory_order_relaxed); }

    // The last distance or time mark and the event mark last annotated.
    struct MarkState {
        uint32_t time = 0;
        uint32_t ping = 0;
        int32_t lastAnnotated = 0;
    };

    virtual void canvasChanged() {}

    WaterfallPalette palette_;
    WaterfallCanvas canvas_;
    TextSink textSink_;
    MarkState marks_;

private:
    std::atomic<int64_t> tracesTaken_{0};
};

}  // namespace qv

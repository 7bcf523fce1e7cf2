#pragma once
// Synthetic sub-bottom display records and an engine with a real back buffer, for the
// sub-bottom waterfall tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "display/store/DisplayMessage.h"
#include "display/views/DisplayState.h"
#include "display/views/SubBottomEngine.h"

namespace qv::test {

struct TraceSpec {
    int32_t samples = 100;
    uint32_t ping = 1;
    uint32_t startSample = 0;
    uint32_t intervalNs = 40000;  // 0.03 m per sample at 1500 m/s
    int32_t bottomSample = 0;
    int32_t side = 0;
    std::function<uint8_t(int32_t)> value = [](int32_t i) { return static_cast<uint8_t>(i); };
};

inline std::unique_ptr<DisplayMessage> makeTrace(const TraceSpec& s) {
    auto r = std::make_unique<DisplayMessage>(s.samples);
    r->side = s.side;
    r->displayChannel = 0;
    r->subsystemCode = 0;
    r->header.pingNumber = s.ping;
    r->header.traceChannel = static_cast<uint32_t>(s.side);
    r->header.setFullSampleCount(static_cast<uint32_t>(s.samples));
    r->header.sampleInterval = s.intervalNs;
    r->header.startDepth = s.startSample;
    r->bottomSample = s.bottomSample;
    for (int32_t i = 0; i < s.samples; ++i) r->trace[static_cast<size_t>(i)] = s.value(i);
    return r;
}

// A back buffer for an engine, client-sized.
struct Canvas {
    Canvas(SubBottomEngine& engine, int w, int h)
        : engine(engine), width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {
        WaterfallCanvas c;
        c.bits = pixels.data();
        c.width = w;
        c.height = h;
        c.stride = w;
        engine.setCanvas(c);
    }
    // The pixel as shown (the engine keeps its data columns as a ring).
    uint32_t at(int x, int y) const { return engine.canvas().pixel(x, y); }
    const SubBottomEngine& engine;
    int width;
    int height;
    std::vector<uint32_t> pixels;
};

inline void feedTrace(SubBottomEngine& engine, DisplayState& doc, const TraceSpec& s) {
    auto record = makeTrace(s);
    engine.addTrace(*record, doc);
}

}  // namespace qv::test

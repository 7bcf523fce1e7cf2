#pragma once
// A side-scan waterfall engine filled with synthetic lines, a recording target sink and
// readers of the start message body, for the target export tests.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/messages/SonarMessage.h"
#include "display/targetexport/TargetExportServices.h"
#include "display/views/DisplayState.h"
#include "display/views/WaterfallEngine.h"
#include "display/views/WaterfallLine.h"
#include "tests/display/views/WaterfallRecords.h"

namespace qv::test {

template <typename T>
T bodyValue(const std::vector<uint8_t>& body, size_t offset) {
    T v{};
    if (offset + sizeof v <= body.size()) std::memcpy(&v, body.data() + offset, sizeof v);
    return v;
}

// Ping k has ping number 1000 + k, time k x 100 ms, k-dependent values.
inline std::unique_ptr<DisplayMessage> sideScanRecord(uint32_t k, int32_t side, int32_t samples = 100) {
    RecordSpec spec;
    spec.samples = samples;
    spec.side = side;
    spec.ping = 1000 + k;
    spec.timeMs = k * 100;
    spec.bottomSample = 20;
    spec.value = [k](int32_t i) { return static_cast<uint8_t>((i + k) % 256); };
    return makeRecord(spec);
}

// An engine with a canvas of client size w x h (no pixels: the row map is what matters) and
// `lines` lines, newest on row 0.
inline void fillEngine(WaterfallEngine& engine, int w, int h, uint32_t lines, int side = 1,
                       int rowsPerLine = 1) {
    engine.configure(0, side, 2);
    engine.state().rowsPerLine = rowsPerLine;
    WaterfallCanvas canvas;
    canvas.width = w;
    canvas.height = h;
    engine.setCanvas(canvas);
    for (uint32_t k = 0; k < lines; ++k) {
        auto record = sideScanRecord(k, side);
        engine.addLine(makeWaterfallLine(*record));
    }
}

struct RecordingSink {
    std::vector<SonarMessagePtr> sent;
    TargetExportServices services(bool logging = true, int32_t window = 200) {
        TargetExportServices s;
        s.settings = [=] { return TargetExportSettings{logging, window}; };
        s.navigation = [] { return NavSettings{}; };
        s.storage = [] { return StorageControl{}; };
        s.send = [this](SonarMessagePtr m) {
            sent.push_back(std::move(m));
            return 0;
        };
        return s;
    }
};

}  // namespace qv::test

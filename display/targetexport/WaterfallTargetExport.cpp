/*
 * Turns a click on the waterfall into a run of ring lines and a sample position, and sends them as
 * one target. Both entry points end in the local send(), which has selectWaterfallTarget pick the
 * lines, fills the start fields from the engine and the clicked line, and lends sendTargetMessages
 * a callback that reads the ring line by line. Image rows reach the ring through the row map,
 * whose newest entry lies just before its write index, so moving down the image means moving back
 * in the map.
 */
#include "display/targetexport/WaterfallTargetExport.h"

#include <algorithm>
#include <cmath>

#include "common/numeric/SaturatingInt.h"
#include "display/targetexport/TargetSender.h"
#include "display/views/WaterfallEngine.h"
#include "display/views/ZoomCode.h"

namespace qv {

namespace {

constexpr int kRing = WaterfallEngine::kRingSize;
constexpr int kRows = WaterfallEngine::kRowMapSize;

// The % operator keeps the sign of a, so m is added back: mod(-3, 8) gives 5. Stepping back past
// index 0 in the ring or row map depends on this.
int mod(int a, int m) {
    return ((a % m) + m) % m;
}

bool inRing(int index) {
    return index >= 0 && index < kRing;
}

void send(const WaterfallEngine& engine, int x, int y, const TargetExportServices& services,
          int window, bool wholeView) {
    const std::optional<WaterfallTargetSelection> sel =
        selectWaterfallTarget(engine, y, window, wholeView);
    if (!sel) return;
    const WaterfallLine* clicked = engine.ringLine(sel->clicked);
    const WaterfallLine* firstLine = engine.ringLine(sel->first);
    if (!clicked || !firstLine) return;
    const WaterfallViewState& s = engine.state();

    const SonarMessageHeader base =
        targetMessageHeader(static_cast<uint8_t>(firstLine->subsystem & 0xFF),
                            firstLine->side == 1 ? 1 : 0);
    TargetStartFields f;
    f.pingCount = sel->count;
    f.pingNumber = clicked->pingNumber();
    f.sampleIndex = waterfallSampleIndex(engine, *clicked, x);
    // Zoom and ground scale exclude each other: the one that does not apply to the current display
    // is sent as 0.
    f.zoom = s.groundDisplay ? 0 : s.zoom;
    f.soundSpeed = saturatingInt<int32_t>(s.soundSpeed);
    f.groundScale = s.groundDisplay ? s.groundScale : 0.0;
    f.systemType = systemTypeNumber(s.systemType);
    f.layback = clicked->header.layback;
    if (services.navigation) f.navigation = services.navigation();
    f.palette = &engine.palette().image;
    if (services.storage) f.fileText = targetFileText(services.storage());

    const int first = sel->first;
    // The ping only borrows the line's header and samples, so the ring must not change until its
    // message is built. A line without samples ends the pings early, and the end message may then
    // report fewer than pingCount.
    auto ping = [&](uint32_t k) -> std::optional<TargetPing> {
        const WaterfallLine* line = engine.ringLine(mod(first + static_cast<int>(k), kRing));
        if (!line || !line->samples) return std::nullopt;
        TargetPing p;
        p.header = &line->header;
        p.values = {line->samples.get(), line->sampleCount};
        p.traceChannel = line->side == 1 ? 1u : 0u;
        p.bottomSample = line->bottomSample;
        return p;
    };
    sendTargetMessages(base, buildTargetStart(base, f), sel->count, ping, PingFailure::Counted,
                       services.send);
}

}  // namespace

std::optional<WaterfallTargetSelection> selectWaterfallTarget(const WaterfallEngine& engine, int y,
                                                              int window, bool wholeView) {
    const int top = WaterfallEngine::kBandHeight;
    const int C = engine.canvas().height;
    const int H = C - top;
    if (y < top || H < kTargetMinImageRows) return std::nullopt;
    const int r = y - top;
    if (r >= kRows) return std::nullopt;
    const int W = engine.rowWriteIndex();
    // Row 0 below the band is the newest, at entry W - 1. With W = 3 and r = 5 the index wraps to
    // kRows - 3.
    const int clicked = engine.rowEntry(mod(W - 1 - r, kRows)).first;
    if (!inRing(clicked) || !engine.ringLine(clicked)) return std::nullopt;

    // D: the image row of the window's oldest end; N: its size in rows.
    int D = H - 1;
    int N = H - 1;
    // With H = 400 and window = 100, a click at r = 200 gives D = 250, so rows 150 to 250 are
    // taken. Within half a window of either edge the window stops moving: D stays 399 at the
    // bottom and 100 at the top. An image lower than the window is taken whole.
    if (!wholeView && H >= window) {
        const int h = window / 2;
        N = window;
        if (y >= C - h) {
            D = H - 1;
        } else if (y > h + top) {
            D = r + h;
        } else {
            D = window;
        }
    }
    int e = mod(W - 1 - D, kRows);
    int first = engine.rowEntry(e).first;
    // Rows that hold no line at the oldest end are skipped towards newer ones; reaching the newest
    // entry this way gives no target.
    while (!inRing(first)) {
        e = (e + 1) % kRows;
        if (e == mod(W - 1, kRows)) return std::nullopt;
        first = engine.rowEntry(e).first;
    }
    // Never past the newest row: an image exactly one window high, or an oldest end moved
    // newer over empty rows, would otherwise reach beyond it into entries of long-gone lines.
    N = std::min(N, mod(W - 1 - e, kRows));
    int j = (e + N) % kRows;
    int last = engine.rowEntry(j).last;
    // The newest end moves the other way, towards older rows, and meeting e gives no target.
    while (!inRing(last)) {
        j = mod(j - 1, kRows);
        if (j == e) return std::nullopt;
        last = engine.rowEntry(j).last;
    }
    return WaterfallTargetSelection{clicked, first, static_cast<uint32_t>(mod(last - first, kRing))};
}

int32_t waterfallSampleIndex(const WaterfallEngine& engine, const WaterfallLine& clicked, int x) {
    const WaterfallViewState& s = engine.state();
    const WaterfallLine* newest = engine.newestLine();
    // X is the distance from the left edge for side 1 and from the right edge otherwise: in a view
    // 800 wide, x = 790 gives 10 there.
    const double X = s.side == 1 ? x : engine.canvas().width - x;
    double index = 0;
    if (s.groundDisplay) {
        const double interval = newest ? newest->sampleIntervalNs : clicked.sampleIntervalNs;
        // Metres of range per sample, halved for the two-way travel: 1500 m/s at 20000 ns gives
        // 0.015 m.
        const double m = s.soundSpeed * interval * 1e-9 / 2;
        if (m > 0) {
            const double g = X * s.groundScale + s.groundOffset;
            const double b = clicked.bottomSample * m;
            // Ground distance and height over the bottom give the slant range: 40 m and 30 m make
            // 50 m, which is 3333.3 samples at 0.015 m. Adding 0.9 before truncating gives 3334.
            index = std::trunc(std::sqrt(g * g + b * b) / m + 0.9);
        }
    } else {
        const double F = newest ? static_cast<double>(newest->startSample) : 0.0;
        const int Z = std::max(s.zoom, 1);
        // Below 100 the zoom is samples per pixel: X = 100, Z = 4, F = 50 and a scroll offset of
        // 10 give 460. From 100 on, a sample spans pixels and X is divided instead.
        if (Z < 100) {
            index = X * Z + F + s.scrollOffset;
        } else {
            index = std::trunc(X / pixelsPerSample(Z) + F) + s.scrollOffset;
        }
    }
    return std::clamp(saturatingInt<int32_t>(index), 0, saturatingInt<int32_t>(clicked.sampleCount));
}

void sendWaterfallTarget(const WaterfallEngine& engine, int x, int y,
                         const TargetExportServices& services) {
    if (!services.settings || !services.send) return;
    const TargetExportSettings t = services.settings();
    if (!t.logging || t.window < kTargetWindowMin || t.window > kTargetWindowMax) return;
    send(engine, x, y, services, t.window, false);
}

void sendWholeViewWaterfallTarget(const WaterfallEngine& engine, int x, int y,
                                  const TargetExportServices& services) {
    if (!services.send) return;
    // The window of 0 is never read, because wholeView skips the branch that uses it.
    send(engine, x, y, services, 0, true);
}

}  // namespace qv

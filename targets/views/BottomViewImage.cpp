#include "targets/views/BottomViewImage.h"

#include <algorithm>

#include "targets/geometry/PingFields.h"
#include "targets/image/ColourTables.h"

namespace qv::glimmark {

namespace {
constexpr int kPingSpan = 20;      // pings either side of the centre drawn
constexpr int kUnmarkedSpan = 3;   // pings either side of the centre without a mark
constexpr int32_t kSamplesBeforeBottom = 800;
}  // namespace

int32_t viewBottomSample(const target& t) {
    if (t.record.bottomConfirmed) return t.record.bottomSample;
    return t.mainPing() ? bottomIndex(*t.mainPing()) : 0;
}

int32_t bottomRowOffset(const PingRecord& ping, const target& t, int W, int32_t b) {
    if (sampleCount(ping) < 2 * W) return 0;
    if (t.record.centreSample >= W && b >= kSamplesBeforeBottom) return b - kSamplesBeforeBottom;
    return 0;
}

void buildBottomView(BottomViewImage& v, const target& t) {
    v.raster.fillFace();
    v.bottomViewOffset = 0;
    v.bottomViewFirstPing = -1;
    const int W = v.raster.width();
    const int BH = v.raster.height();
    if (v.raster.empty()) return;
    // A target file or a peer may name any centre ping: the spans around it are worked out
    // in 64 bits, so a centre at either end of the int32 range does not overflow.
    const int64_t centre = t.record.centrePing;
    const int32_t b = viewBottomSample(t);
    const bool mirror = !isSubBottom(t);
    int n = 0;
    for (int s = 0; s < slotCount(t); ++s) {
        const PingRecord* ping = pingAt(t, s);
        if (!ping) break;
        const int64_t p = pingNumber(*ping);
        if (!(std::max<int64_t>(centre - kPingSpan, 0) < p && p < centre + kPingSpan)) continue;
        const int32_t offset = bottomRowOffset(*ping, t, W, b);
        v.bottomViewOffset = offset;
        if (v.bottomViewFirstPing < 0) v.bottomViewFirstPing = s;
        const int y = BH - n;  // the first drawn ping sits just below the view
        ++n;
        if (y < 0 || y >= BH) continue;
        const bool port = mirror && portByChannel(*ping);
        auto column = [&](int k) { return port ? W - 1 - k : k; };
        const int count = sampleCount(*ping);
        // Pairs of samples, never past the ping's last sample.
        const int pixels = std::min({std::min(count, 2 * W) / 2, std::max(count - offset, 0) / 2, W});
        for (int k = 0; k < pixels; ++k) {
            const int i = offset + 2 * k;
            v.raster.setValue(column(k), y, std::max(sampleValue(*ping, i), sampleValue(*ping, i + 1)));
        }
        if (p < std::max<int64_t>(centre - kUnmarkedSpan, 0) || p > centre + kUnmarkedSpan) {
            const int64_t k = (static_cast<int64_t>(b) - offset) / 2;
            if (k >= 0 && k < W) v.raster.setOverlay(column(static_cast<int>(k)), y, ViewRaster::kMark);
        }
    }
}

}  // namespace qv::glimmark

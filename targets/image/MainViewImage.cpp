/*
 * Draws the shown target into an 8-bit raster and an RGB copy of the same pixels, and notes which
 * ping slots each line came from. buildMainView clears the old state, finds the centre slot and
 * hands over to a Builder, which works by rows for side-scan and by columns for sub-bottom. Both
 * paths set the start range and the mark, then draw lines as the spacing functions call back.
 * resize must have made the buffers before, as an empty targetImage stops the build.
 */
#include "targets/image/MainViewImage.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/MessageBoxService.h"
#include "targets/geometry/PingFields.h"
#include "targets/image/LineDrawing.h"
#include "targets/image/RowSpacing.h"

namespace qv::glimmark {

namespace {

constexpr uint8_t kImageFill = 223;
constexpr int kExitMergeBuffers = -55;

// The line geometry of a ping of the shown target: its own spacing and, unless the bottom
// was confirmed, its own altitude.
LineGeometry geometryOf(const target& t, const SonarDataHeader& h, double base, double pixel,
                        bool overAltitude) {
    LineGeometry g;
    g.metresPerSample = metresPerSample(h.sampleInterval, t.record.soundSpeed);
    // Without a confirmed bottom the altitude is the ping's bottom index times its own spacing, so
    // it can change from line to line.
    g.altitude = t.record.bottomConfirmed ? t.record.confirmedAltitude : h.reserved232 * g.metresPerSample;
    // A sub-bottom column starts at the bottom, so the base argument is ignored there.
    g.base = overAltitude ? base : g.altitude;
    g.pixelSize = pixel;
    g.overAltitude = overAltitude;
    return g;
}

// Lives for one build and keeps references to the view, target and tables. Its line buffers are as
// long as the larger side of the view, so they serve rows and columns alike.
class Builder {
public:
    Builder(MainViewImage& view, const target& t, const MainViewParams& params,
            const ColourTables& tables)
        : v_(view), t_(t), p_(params.viewPixelSize), altitude_(params.viewAltitude),
          tables_(tables), W_(view.width()), H_(view.height()),
          values_(static_cast<size_t>(std::max(W_, H_))), overlay_(values_.size()) {}

    void sideScan(int centre);
    void subBottom(int centre);

private:
    void putRows(const RowSpacer::Group& g, int firstRow);
    void putColumn(const PingRecord& ping, int column, int slot);
    void setLine(int line, int low, int high) {
        // Lines past the end of the table are still drawn but have no slots recorded.
        if (line >= 0 && line < kLineToPingSize) v_.lineToPing[static_cast<size_t>(line)] = {low, high};
    }
    Rgb colourOf(uint8_t value, uint8_t overlay) const {
        return overlay == ViewRaster::kShowData ? tables_.data[value] : tables_.overlay[overlay];
    }
    void putImagePixel(int x, int y, Rgb c) {
        // The row stride is W, not W + 1, so the buffer's surplus bytes lie at its end and keep
        // the fill value.
        uint8_t* px = v_.targetImage.data() + 3 * (static_cast<size_t>(y) * W_ + static_cast<size_t>(x));
        px[0] = red(c);
        px[1] = green(c);
        px[2] = blue(c);
    }

    MainViewImage& v_;
    const target& t_;
    double p_;
    double altitude_;
    const ColourTables& tables_;
    int W_;
    int H_;
    // Must stay below W_ and H_ and above overlay_: members are initialised in declaration order,
    // and the sizes depend on it.
    std::vector<uint8_t> values_;
    std::vector<uint8_t> overlay_;
};

void Builder::sideScan(int centre) {
    const double g = t_.record.groundRange;
    // Centres the target but starts no nearer than a tenth of the altitude. With W 400, 0.5 m
    // pixels and altitude 30, a ground range of 150 starts at 50 and marks column 200; a range of
    // 60 starts at 3 and marks 114.
    v_.viewStartRange = std::max(g - W_ * p_ * 0.5, altitude_ * 0.1);
    int mark = clampToInt((g - v_.viewStartRange) / p_, -1, W_);
    // putRows mirrors port lines, so the mark is mirrored too: column 200 of 400 becomes 199.
    if (t_.mainPing() && portByChannel(*t_.mainPing())) mark = W_ - mark - 1;
    v_.markColumn = std::clamp(mark, 0, W_ - 1);
    spaceRows(t_, centre, H_, p_, true,
              [this](const RowSpacer::Group& g, int firstRow) { putRows(g, firstRow); });
}

void Builder::putRows(const RowSpacer::Group& g, int firstRow) {
    v_.linesForPing = static_cast<int16_t>(g.rows);
    const std::span<uint8_t> values(values_.data(), static_cast<size_t>(W_));
    const std::span<uint8_t> overlay(overlay_.data(), static_cast<size_t>(W_));
    drawLine(g.source, geometryOf(t_, *g.source.header, v_.viewStartRange, p_, true),
             WindowValue::Largest, values, overlay);
    if (g.source.header->traceChannel == 0) {  // port: near range at the right edge
        // Both buffers turn together so that each value keeps its overlay entry.
        std::reverse(values.begin(), values.end());
        std::reverse(overlay.begin(), overlay.end());
    }
    // Clips a group that runs off the view: first row -2 with 5 rows fills rows 0 to 2.
    for (int r = std::max(firstRow, 0); r < std::min(firstRow + g.rows, H_); ++r) {
        v_.raster.putRow(r, values, overlay);
        for (int x = 0; x < W_; ++x) {
            const size_t k = static_cast<size_t>(x);
            putImagePixel(x, r, colourOf(values[k], overlay[k]));
        }
        setLine(r, g.lowSlot, g.highSlot);
    }
}

void Builder::subBottom(int centre) {
    // The column draws row y at the bottom + (y + 1) pixels: nothing of a side-scan target
    // shown before may shift where a click on that row lands.
    v_.viewStartRange = 0;
    const double mMain = t_.mainPing() ? metresPerSample(*t_.mainPing(), t_.record.soundSpeed) : 0.0;
    // Sample 40 at 0.25 m per sample with 0.5 m pixels marks row 20.
    v_.markColumn = std::clamp(clampToInt(mMain * t_.record.centreSample / p_, 0, H_), 0, H_ - 1);
    spaceColumns(t_, centre, W_, [this](const PingRecord& ping, int x, int slot) { putColumn(ping, x, slot); });
}

void Builder::putColumn(const PingRecord& ping, int column, int slot) {
    v_.linesForPing = 1;
    const std::span<uint8_t> values(values_.data(), static_cast<size_t>(H_));
    const std::span<uint8_t> overlay(overlay_.data(), static_cast<size_t>(H_));
    drawLine(lineSourceOf(ping), geometryOf(t_, ping.data, 0, p_, false), WindowValue::Largest,
             values, overlay);
    v_.raster.putColumn(column, values, overlay);
    for (int y = 0; y < H_; ++y) {
        const size_t k = static_cast<size_t>(y);
        putImagePixel(column, y, colourOf(values[k], overlay[k]));
    }
    setLine(column, slot, slot);
}

}  // namespace

void MainViewImage::resize(int width, int height) {
    raster.reset(width, height);
    // Dropping the old buffer here lets its memory go before the new one is requested.
    targetImage.clear();
    targetImage.shrink_to_fit();
    if (!raster.empty()) {
        targetImage.assign(static_cast<size_t>(raster.height() + 1) *
                               static_cast<size_t>(raster.width() + 1) * 3,
                           kImageFill);
    }
}

Rgb MainViewImage::imagePixel(int x, int y) const {
    const uint8_t* px = targetImage.data() + 3 * (static_cast<size_t>(y) * width() + static_cast<size_t>(x));
    return rgb(px[0], px[1], px[2]);
}

void buildMainView(MainViewImage& view, const target* shown, const MainViewParams& params,
                   const ColourTables& tables) {
    // Cleared ahead of the early returns, so no line keeps the slots of a target that is no longer
    // shown.
    view.lineToPing.fill(LinePings{});
    if (!shown || view.targetImage.empty()) return;
    std::fill(view.targetImage.begin(), view.targetImage.end(), kImageFill);
    view.raster.fillFace();
    // A zoom never leaves the pixel size at 0 or below; a view cannot be drawn at one.
    if (!(params.viewPixelSize > 0) || !std::isfinite(params.viewPixelSize)) return;
    // When no ping carries centrePing, the view centres on slot 0.
    const int centre = std::max(lastSlotOf(*shown, shown->record.centrePing), 0);
    try {
        Builder b(view, *shown, params, tables);
        if (isSubBottom(*shown)) {
            b.subBottom(centre);
        } else {
            b.sideScan(centre);
        }
    } catch (const std::bad_alloc&) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error",
                                                          kExitMergeBuffers);
    }
}

}  // namespace qv::glimmark

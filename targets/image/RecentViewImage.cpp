/*
 * Clears the raster, takes the colours from the target's palette, then lays the pings outward from
 * the centre ping, as rows for side scan or as columns for sub-bottom. Each line passes through
 * two buffers, sample values and overlay, which drawLine fills and the raster copies. All lines of
 * a view share these buffers, so each must be copied before the next is drawn.
 */
#include "targets/image/RecentViewImage.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/MessageBoxService.h"
#include "targets/geometry/PingFields.h"
#include "targets/image/LineDrawing.h"
#include "targets/image/RowSpacing.h"

namespace qv::glimmark {

namespace {

constexpr int kExitMergeBuffers = -55;

LineGeometry ownGeometry(const target& t, const SonarDataHeader& h, double start, double pixel,
                         bool overAltitude) {
    LineGeometry g;
    g.metresPerSample = metresPerSample(h.sampleInterval, t.record.soundSpeed);
    // The bottom is counted in samples here, so the ping's own sample length turns it into metres.
    g.altitude = h.reserved232 * g.metresPerSample;
    g.base = std::max(start, g.altitude * 0.1);
    g.pixelSize = pixel;
    g.overAltitude = overAltitude;
    return g;
}

void sideScan(ViewRaster& r, const target& t, double P, int centre) {
    // Centres the view on the ground range without starting below zero: with 200 pixels of 0.5 m,
    // a range of 60 m starts at 10 m and a range of 30 m at 0.
    const double start = std::max(t.record.groundRange - r.width() * P * 0.5, 0.0);
    std::vector<uint8_t> values(static_cast<size_t>(r.width()));
    std::vector<uint8_t> overlay(values.size());
    spaceRows(t, centre, r.height(), P, false, [&](const RowSpacer::Group& g, int firstRow) {
        drawLine(g.source, ownGeometry(t, *g.source.header, start, P, true), WindowValue::Mean,
                 values, overlay);
        if (g.source.header->traceChannel == 0) {  // port: near range at the right edge
            std::reverse(values.begin(), values.end());
            std::reverse(overlay.begin(), overlay.end());
        }
        // A group may begin above row 0 or end below the last row, and putRow does not check y, so
        // the loop clips it.
        for (int y = std::max(firstRow, 0); y < std::min(firstRow + g.rows, r.height()); ++y) {
            r.putRow(y, values, overlay);
        }
    });
}

void subBottom(ViewRaster& r, const target& t, double P, int centre) {
    const double start = std::max(t.record.groundRange - r.height() * P, 0.0);
    std::vector<uint8_t> values(static_cast<size_t>(r.height()));
    std::vector<uint8_t> overlay(values.size());
    spaceColumns(t, centre, r.width(), [&](const PingRecord& ping, int x, int) {
        drawLine(lineSourceOf(ping), ownGeometry(t, ping.data, start, P, false), WindowValue::Mean,
                 values, overlay);
        r.putColumn(x, values, overlay);
    });
}

}  // namespace

void buildRecentView(RecentViewImage& view, const target& t, double pixelSize) {
    view.raster.fillFace();
    ColourTables tables;
    tables.setPalette(t.record.palette);
    view.dataColours = tables.data;
    // Fill and colours are already set, so a view that cannot be drawn is left as plain face. The
    // negated test also turns away a pixel size that is not a number.
    if (view.raster.empty() || !(pixelSize > 0) || !std::isfinite(pixelSize)) return;
    const int centre = std::max(lastSlotOf(t, t.record.centrePing), 0);
    try {
        if (isSubBottom(t)) {
            subBottom(view.raster, t, pixelSize, centre);
        } else {
            sideScan(view.raster, t, pixelSize, centre);
        }
    } catch (const std::bad_alloc&) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error",
                                                          kExitMergeBuffers);
    }
}

}  // namespace qv::glimmark

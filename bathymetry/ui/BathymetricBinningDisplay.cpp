/*
 * Draws the newest list of binned soundings into the off-screen image and copies it to the window.
 * The order matters: background, points, axes, margin strip, and the painter is ended before
 * blit() takes the image.
 */
#include "bathymetry/ui/BathymetricBinningDisplay.h"

#include <QPainter>
#include <QPen>
#include <cstdio>

#include "core/settings/BathyBinningSettings.h"
#include "display/store/BathyDisplaySettings.h"

namespace qv {

BathymetricBinningDisplay::BathymetricBinningDisplay(const BathyDisplayServices& services, QWidget* parent)
    : BathyDisplayBase(services, "Binning", parent) {}

void BathymetricBinningDisplay::paint() {
    PointListPtr list = takeNewest();
    if (!list) {
        // Without a new list the data is not redrawn; the no-data picture needs an unchanged size
        // and binning method 0.
        if (!eraseWhenResized() && services_.binning.binningMethod.load() == 0) drawNoData();
        return;
    }
    const BathyPlotRecord record(*list);
    const BathyPlotGeometry& g = record.geometry();
    resetImage(kButtonFace);
    const int width = image_.width();
    const int plotHeight = image_.height() - kPlotMargin;
    QPainter p(&image_);
    p.fillRect(0, 0, width, plotHeight, QColor(kBlack));
    for (uint32_t i = 0; i < record.count(); ++i) {
        const BathyPlotPoint pt = record.point(i);
        // Written as a negated test so that a NaN coordinate, which fails each comparison, is
        // skipped too.
        if (!(pt.x > 0 && pt.x < width - 1 && pt.y > 0 && pt.y < plotHeight - 1)) continue;
        const int x = static_cast<int>(pt.x), y = static_cast<int>(pt.y);
        for (int d = -1; d <= 1; ++d) {
            image_.setPixel(x + d, y, kPoint);
            image_.setPixel(x, y + d, kPoint);
        }
    }
    // Axes, grid and labels only where the zero axes lie inside the plot.
    if (g.axisX >= 0 && g.axisX < width && g.axisY >= 0 && g.axisY < plotHeight) drawAxesAndGrid(p, g, plotHeight);
    fillStrip(p);
    p.end();
    blit();
}

}  // namespace qv

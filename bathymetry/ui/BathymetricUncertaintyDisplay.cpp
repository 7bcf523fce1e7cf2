/*
 * Plots the newest sounding list as single pixels against a vertical uncertainty scale. Each paint
 * takes the list, clears the image, sets the points, draws axes, grid and labels over them and
 * then copies the image to the widget.
 */
#include "bathymetry/ui/BathymetricUncertaintyDisplay.h"

#include <QPainter>
#include <cstdio>

#include "display/store/BathyDisplaySettings.h"

namespace qv {

BathymetricUncertaintyDisplay::BathymetricUncertaintyDisplay(const BathyDisplayServices& services, QWidget* parent)
    : BathyDisplayBase(services, "Angle Uncertainty", parent) {}

void BathymetricUncertaintyDisplay::paint() {
    PointListPtr list = takeNewest();
    if (!list) {
        eraseWhenResized();  // nothing else while there is nothing to show
        return;
    }
    const BathyPlotRecord record(*list);
    const BathyPlotGeometry& g = record.geometry();
    resetImage(kBlack);
    const int width = image_.width(), height = image_.height();
    for (uint32_t i = 0; i < record.count(); ++i) {
        const BathyPlotPoint pt = record.point(i);
        // The negated test also skips NaN coordinates, as every comparison with NaN is false.
        if (!(pt.x > 0 && pt.x < g.plot.width() && pt.y > 0 && pt.y < height)) continue;
        if (pt.x >= width) continue;
        image_.setPixel(static_cast<int>(pt.x), static_cast<int>(pt.y), kPoint);
    }
    QPainter p(&image_);
    if (g.axisX >= 0 && g.axisX < width && g.axisY >= 0 && g.axisY < height - kPlotMargin) {
        drawZeroAxes(p, g, height - kPlotMargin);
        drawAcrossGrid(p, g, height - kPlotMargin, 'd');
        // Below the axis, the uncertainty of the row.
        const int plotHeight = g.plot.height();
        char text[32];
        if (plotHeight > 0) {
            forDepthRows(p, g, false, [&](int row, int) {
                // The scale runs from 0 at the bottom row to 5.1 at the top: with a height of 400,
                // row 200 reads 2.55.
                std::snprintf(text, sizeof text, "%4.2f d", (plotHeight - row) * 5.1 / plotHeight);
                drawLabel(p, 2, row - 14 + p.fontMetrics().ascent(), text);
            });
        }
    }
    // Painting must end before the image is used elsewhere.
    p.end();
    blit();
}

}  // namespace qv

/*
 * Gives the shared waterfall window its sub-bottom engine and paints the scale strip at the right
 * edge. The strip keeps no state of its own: paintAnnotation reads units, zoom, scrolling and
 * selector from the engine's state at each call.
 */
#include "display/views/CSBWaterFallView.h"

#include <QPainter>

#include "display/targetexport/SubBottomTargetExport.h"
#include "display/views/SubBottomSlots.h"

namespace qv {

namespace {

constexpr int kImageExit = -902;  // the back buffer of a rebuild
constexpr int kTickLength = 5;

}  // namespace

CSBWaterFallView::CSBWaterFallView(SubBottomSlots* viewTable, QWidget* parent, ViewEnvironment environment)
    : WaterfallViewBase(parent, {WaterfallPalette::kBackground, kImageExit, false}, environment) {
    claimSlot(viewTable, this);
    connectEngine(engine_.state(), environment.systemType, SubBottomEngine::defaultPalette());
}

void CSBWaterFallView::paintAnnotation(QPainter& p) {
    const SubBottomViewState& s = engine_.state();
    const int W = image_.width();
    const int H = image_.height();
    const int left = W - SubBottomEngine::kStripWidth;
    QColor strip = s.selector == 1 ? QColor(244, 255, 40) : QColor(18, 64, 255);
    const QColor text = s.selector == 1 ? Qt::black : Qt::white;
    // The magenta trait replaces the strip colour only; the text colour still follows the
    // selector.
    if (systemTypeTraits(s.systemType).magentaSubBottomScale) strip = QColor(255, 0, 255);
    p.fillRect(left, 0, SubBottomEngine::kStripWidth, H, strip);
    p.setPen(text);
    p.drawLine(left, 0, left, H - 1);
    p.drawLine(W - 1, 0, W - 1, H - 1);
    useLabelFont(p);
    const QFontMetrics fm = p.fontMetrics();
    const int h = fm.boundingRect(QStringLiteral("3")).height();
    const std::string_view label = unitsLabel(s.units);
    p.drawText(left + 4, fm.ascent() + 1,
               QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())));
    const double perSample = engine_.unitsPerSampleNow();
    // At 0.02 units per sample and a zoom factor of 2, a row is 0.01 units; a scroll offset of 500
    // samples starts the scale at 10.
    const double perRow = perSample / zoomFactor(s.zoom);
    const std::vector<ScaleLabel> ticks =
        scaleLabels(s.scrollOffset * perSample, perRow, engine_.imageRows(), h);
    // Tick values are held in tenths. A step of 5 prints decimals such as 0.5, while a step of 10
    // or more, or a lone tick, prints whole numbers.
    const int64_t step = ticks.size() >= 2 ? ticks[1].tenths - ticks[0].tenths : 10;
    for (const ScaleLabel& t : ticks) {
        p.drawLine(left, t.y, left + kTickLength, t.y);
        const QString value = step > 9 ? QString::number(t.tenths / 10)
                                       : QString::asprintf("%3.1f", t.tenths / 10.0);
        // Half the ascent below the tick roughly centres the digits on it.
        p.drawText(left + kTickLength + 2, t.y + fm.ascent() / 2, value);
    }
}

void CSBWaterFallView::exportTarget(int x, int y, const TargetExportServices& services) {
    sendSubBottomTarget(engine_, x, y, services);
}

}  // namespace qv

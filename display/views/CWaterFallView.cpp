/*
 * Adds the range-scale band, its colours, the pane size reports and target export to a waterfall
 * whose lines and settings live in the engine. configure passes channel, side and kind to the
 * engine, and the other methods read them back from its state, so the colours and size reports do
 * nothing while the channel is negative. refreshAnnotationColours caches the band colours that
 * paintAnnotation uses and returns whether they were worked out again.
 */
#include "display/views/CWaterFallView.h"

#include <QPainter>

#include "display/targetexport/WaterfallTargetExport.h"
#include "display/views/WaterfallScale.h"
#include "display/views/WaterfallSlots.h"

namespace qv {

namespace {

constexpr int kImageExit = -1704;  // the back buffer of a rebuild

// fromRgb ignores the alpha byte, so a colour value with alpha 0 still paints opaque.
QColor toColor(uint32_t c) {
    return QColor::fromRgb(c);
}

}  // namespace

CWaterFallView::CWaterFallView(WaterfallSlots* viewTable, int arrangement, QWidget* parent,
                               ViewEnvironment environment)
    : WaterfallViewBase(parent, {0xFF000000, kImageExit, true}, environment),
      paneSizes_(environment.paneSizes) {
    claimSlot(viewTable, this, arrangement);
    // Runs in the body because engine_ is a member and does not exist yet while the base class is
    // being constructed.
    connectEngine(engine_.state(), environment.systemType, WaterfallPalette());
}

void CWaterFallView::configure(int channel, int side, int kind) {
    engine_.configure(channel, side, kind);
}

// The known flags make the first call with a channel compute both colours, whatever the palette
// holds. After that only a changed button face or button text colour does.
bool CWaterFallView::refreshAnnotationColours() {
    if (engine_.state().channel < 0) return false;
    const uint32_t face = palette().color(QPalette::Button).rgb();
    const uint32_t text = palette().color(QPalette::ButtonText).rgb();
    const WaterfallViewState& s = engine_.state();
    bool changed = false;
    if (!buttonFaceKnown_ || face != buttonFace_) {
        buttonFace_ = face;
        buttonFaceKnown_ = true;
        bandBackground_ = bandBackground(s.systemType, s.channel, face, bandBackground_);
        changed = true;
        buttonTextKnown_ = false;  // the text colour depends on the background
    }
    if (!buttonTextKnown_ || text != buttonText_) {
        buttonText_ = text;
        buttonTextKnown_ = true;
        bandText_ = bandTextColour(bandBackground_, text);
        changed = true;
    }
    return changed;
}

void CWaterFallView::reportPaneSize() {
    const WaterfallViewState& s = engine_.state();
    // Two numbers per channel, one for each side: channel 3, side 1 reports as pane 7.
    if (paneSizes_ && s.channel >= 0 && s.channel <= 5)
        paneSizes_->waterfallPaneResized(s.channel * 2 + s.side, width(), height());
}

void CWaterFallView::paintAnnotation(QPainter& p) {
    const int W = image_.width();
    const int band = WaterfallEngine::kBandHeight;
    // Filled before the test below, so the band has its background even when there is no line yet
    // to take a scale from.
    p.fillRect(0, 0, W, band, toColor(bandBackground_));
    const WaterfallViewState& s = engine_.state();
    const WaterfallLine* newest = engine_.newestLine();
    if ((s.side == 0 || s.side == 1) && newest) {
        p.setPen(QPen(toColor(bandText_), 1));
        p.drawLine(0, band - 1, W - 1, band - 1);
        useLabelFont(p);
        // drawText takes the baseline as y; using the ascent puts the top of the text at the top
        // of the band.
        const int ascent = p.fontMetrics().ascent();
        auto text = [&](std::string_view t, int x) {
            p.drawText(x, ascent, QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())));
        };
        const ChannelLabel label = channelLabel(s.systemType, s.side, s.kind, s.groundDisplay, W);
        if (!label.text.empty()) text(label.text, label.x);
        ScaleLayout layout;
        if (s.groundDisplay) {
            layout = groundScale({W, s.side, s.groundOffset, s.groundScale, s.units});
        } else {
            // The slant scale depends on the newest trace, hence the null test above. The interval
            // goes in as milliseconds: 20000 ns becomes 0.02.
            layout = slantScale({W, s.side, s.zoom, s.scrollOffset, newest->startSample,
                                 newest->sampleIntervalNs / 1e6, s.soundSpeed, s.units});
        }
        text(layout.unitLabel, layout.unitLabelX);
        for (const ScaleTick& t : layout.ticks) {
            p.drawLine(t.x, 0, t.x, band);
            text(std::to_string(t.value), t.x + 5);
        }
    }
}

void CWaterFallView::exportTarget(int x, int y, const TargetExportServices& services) {
    sendWaterfallTarget(engine_, x, y, services);
}

void CWaterFallView::exportWholeView(int x, int y, const TargetExportServices& services) {
    sendWholeViewWaterfallTarget(engine_, x, y, services);
}

}  // namespace qv

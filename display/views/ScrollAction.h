#pragma once
// The waterfall scroll code of a Qt scroll-bar action; Other for actions that move nothing.

#include <QAbstractSlider>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

#include "display/views/WaterfallEngine.h"

namespace qv {

inline ScrollCode scrollCodeOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return ScrollCode::LineUp;
        case QAbstractSlider::SliderSingleStepAdd:
            return ScrollCode::LineDown;
        case QAbstractSlider::SliderPageStepSub:
            return ScrollCode::PageUp;
        case QAbstractSlider::SliderPageStepAdd:
            return ScrollCode::PageDown;
        case QAbstractSlider::SliderMove:
            return ScrollCode::ThumbTrack;
        default:
            return ScrollCode::Other;
    }
}

// Range, page and position of a scroll bar from the engine's geometry; disabled rather than
// hidden when there is nothing to scroll.
inline void applyScrollBar(QScrollBar& bar, const ScrollBarGeometry& g) {
    const int top = std::max(g.maximum - g.page + 1, 0);
    const QSignalBlocker block(&bar);
    bar.setRange(0, top);
    bar.setPageStep(g.page);
    bar.setValue(g.position);
    bar.setEnabled(top > 0);
}

// A scroll-bar action moved the slider: the engine scrolls (scroll(code, slider position)
// returns the new position) and the slider is put where the engine says.
template <typename Engine>
void applyScrollAction(Engine& engine, QScrollBar& bar, int action) {
    const ScrollCode code = scrollCodeOf(action);
    if (code == ScrollCode::Other) return;
    const int position = engine.scroll(code, bar.sliderPosition());
    const QSignalBlocker block(&bar);
    bar.setSliderPosition(position);
}

}  // namespace qv

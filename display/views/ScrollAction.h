#pragma once
// The waterfall scroll code of a Qt scroll-bar action; Other for actions that move nothing.

#include <QAbstractSlider>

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

}  // namespace qv

/*
 * Records a fit as a local change for the next settings exchange and works out where a scroll-bar
 * action moves the view.
 */
#include "display/views/ViewInteraction.h"

#include <algorithm>

namespace qv {

void ViewInteraction::refitted() {
    pending_.zoom = pending_.scroll = pending_.alongTrack = pending_.ground = true;
    pending_.dragFinished = true;
    localViewChange();
    forgetDrag();
}

int steppedScrollPosition(ScrollCode code, const ScrollBarGeometry& g, int position) {
    // The last position that still shows a full page: maximum 999 and page 200 give 800. A page
    // beyond the range gives 0, which keeps the clamp bounds in order.
    const int top = std::max(g.maximum - g.page + 1, 0);
    int p = g.position;
    switch (code) {
        case ScrollCode::LineUp:
            p -= g.page / 4;
            break;
        case ScrollCode::LineDown:
            p += g.page / 4;
            break;
        case ScrollCode::PageUp:
            p -= g.page;
            break;
        case ScrollCode::PageDown:
            p += g.page;
            break;
        case ScrollCode::ThumbPosition:
        case ScrollCode::ThumbTrack:
            p = position;
            break;
        case ScrollCode::Other:
            break;
    }
    return std::clamp(p, 0, top);
}

}  // namespace qv

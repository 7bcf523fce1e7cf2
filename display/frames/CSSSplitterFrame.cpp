/*
 * Builds one two-by-two splitter of side-scan views and lays it out from the fractions kept for
 * its view channel. A size change captures those fractions first, then applies them to the new
 * size.
 */
#include "display/frames/CSSSplitterFrame.h"

#include "display/frames/PaneContainer.h"

namespace qv {

CSSSplitterFrame::CSSSplitterFrame(PaneViewFactory& factory, PaneLayoutState& panes, QWidget* parent)
    : PaneFrame(factory, panes, parent) {
    setObjectName(QStringLiteral("Split Holder"));
}

bool CSSSplitterFrame::build() {
    PaneContainer* set = makeSplitter(SplitterRole::Outer, 2, 2);
    set->setSharedScrollBars(Qt::Horizontal);
    if (addSideScanSet(set)) return true;
    destroySplitters();
    return false;
}

void CSSSplitterFrame::setViewChannel(unsigned channel) {
    if (channel <= 5) viewChannel_ = static_cast<int>(channel);
}

void CSSSplitterFrame::onSize(SizeType type, int width, int height) {
    if (!handled(type)) return;
    storeSize(width, height);
    // Capturing must come before fitOuter and layout, which change the pane sizes it is derived
    // from. Held fractions are used as they stand, so a reset is not overwritten by the old sizes.
    if (viewChannel_ >= 0 && !panes_.fractionsHeld(viewChannel_)) {
        panes_.startResizing();
        panes_.captureFloatingFractions(viewChannel_);
    }
    fitOuter(width, height);
    layout(width, height);
    panes_.endResizing();
}

void CSSSplitterFrame::layout(int width, int height) {
    if (viewChannel_ < 0) return;
    applyLayout(floatingSideScanLayout(width, height, panes_.rowFraction(viewChannel_), panes_.columnFraction(viewChannel_)));
}

}  // namespace qv

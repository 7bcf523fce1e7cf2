/*
 * Builds two nested splitters for a floating sub-bottom frame and lays them out in proportions
 * computed from the frame's size alone. The selector must be set before a layout has any effect.
 */
#include "display/frames/CSBSplitterFrame.h"

#include "display/frames/PaneContainer.h"

namespace qv {

CSBSplitterFrame::CSBSplitterFrame(PaneViewFactory& factory, PaneLayoutState& panes, QWidget* parent)
    : PaneFrame(factory, panes, parent) {
    setObjectName(QStringLiteral("Split Holder"));
}

bool CSBSplitterFrame::build() {
    PaneContainer* outer = makeSplitter(SplitterRole::Outer, 1, 2);
    PaneContainer* inner = makeSplitter(SplitterRole::SubBottomInner, 2, 1, outer, 0, 0);
    inner->setSharedScrollBars(Qt::Vertical);
    // The views are made left to right and the first failure stops the rest, so the splitters made
    // so far are destroyed below.
    if (addSubBottomSet(inner) && addView(outer, 0, 1, PaneView::SubBottomWaveform)) return true;
    destroySplitters();
    return false;
}

void CSBSplitterFrame::setSelector(unsigned selector) {
    if (selector <= 1) selector_ = static_cast<int>(selector);
}

void CSBSplitterFrame::onSize(SizeType type, int width, int height) {
    if (!handled(type)) return;
    storeSize(width, height);
    fitOuter(width, height);
    layout(width, height);
    // As the other pane frames do after their layout: the sizes views record from here on are
    // the operator's again.
    panes_.endResizing();
}

void CSBSplitterFrame::layout(int width, int height) {
    // Sizes that arrive before a selector is set are stored by onSize but move no panes.
    if (selector_ < 0) return;
    applyLayout(floatingSubBottomLayout(width, height));
}

}  // namespace qv

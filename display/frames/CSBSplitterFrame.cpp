#include "display/frames/CSBSplitterFrame.h"

#include "core/app/COkarn2App.h"
#include "display/frames/PaneContainer.h"

namespace qv {

CSBSplitterFrame::CSBSplitterFrame(PaneViewFactory& factory, COkarn2App& app, QWidget* parent)
    : PaneFrame(factory, app, parent) {
    setObjectName(QStringLiteral("Split Holder"));
}

bool CSBSplitterFrame::build() {
    PaneContainer* outer = makeSplitter(SplitterRole::Outer, 1, 2);
    PaneContainer* inner = makeSplitter(SplitterRole::SubBottomInner, 2, 1, outer, 0, 0);
    inner->setSharedScrollBars(Qt::Vertical);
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
    app_.paneResizing = 0;
}

void CSBSplitterFrame::layout(int width, int height) {
    if (selector_ < 0) return;
    applyLayout(floatingSubBottomLayout(width, height));
}

}  // namespace qv

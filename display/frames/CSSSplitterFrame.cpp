#include "display/frames/CSSSplitterFrame.h"

#include "core/app/COkarn2App.h"
#include "display/frames/PaneContainer.h"

namespace qv {

CSSSplitterFrame::CSSSplitterFrame(PaneViewFactory& factory, COkarn2App& app, QWidget* parent)
    : PaneFrame(factory, app, parent) {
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
    if (viewChannel_ >= 0 && app_.paneFlags[static_cast<size_t>(viewChannel_)] == 0) {
        app_.paneResizing = 1;
        captureFloatingFractions(app_, viewChannel_);
    }
    fitOuter(width, height);
    layout(width, height);
    app_.paneResizing = 0;
}

void CSSSplitterFrame::layout(int width, int height) {
    if (viewChannel_ < 0) return;
    const size_t v = static_cast<size_t>(viewChannel_);
    applyLayout(floatingSideScanLayout(width, height, app_.paneFractions[v], app_.paneFractions[6 + v]));
}

}  // namespace qv

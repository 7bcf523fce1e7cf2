/*
 * Turns the system type into one pane arrangement, builds its nested splitters and views once, and
 * lays them out from the pane layout's proportions. Sizes may arrive before the build: they are
 * stored, and build() applies the last one itself. After that, onSize captures proportions before
 * laying out, while relayout() reuses the stored size without capturing.
 */
#include "display/frames/CSplitterFrame.h"

#include "core/app/COkarn2App.h"
#include "display/frames/PaneContainer.h"

namespace qv {

CSplitterFrame::CSplitterFrame(PaneViewFactory& factory, COkarn2App& app, PaneLayoutState& panes, QWidget* parent)
    : PaneFrame(factory, panes, parent), app_(app) {
    setObjectName(QStringLiteral("Split Holder"));
}

bool CSplitterFrame::build() {
    // A second call keeps the existing views. The arrangement is therefore fixed by the system
    // type at the first successful build, and a later change of type does not rebuild it.
    if (built_) return true;
    arrangement_ = paneArrangement(app_.systemType.load());
    if (!buildArrangement()) {
        // A failure can leave some splitters and views already made; they go together, and built_
        // stays false so that build() can be tried again.
        destroySplitters();
        return false;
    }
    built_ = true;
    // Catches up with a size that came before the panes existed, when layout() returned without
    // doing anything. built_ has to be set first for the same reason.
    if (storedWidth() > 0) {
        fitOuter(storedWidth(), storedHeight());
        relayout();
    }
    return true;
}

bool CSplitterFrame::buildArrangement() {
    using R = SplitterRole;
    switch (arrangement_) {
        case PaneArrangement::SideScanSets:
        case PaneArrangement::SingleSideScanSet: {
            PaneContainer* outer = makeSplitter(R::Outer, 2, 1);
            PaneContainer* upper = makeSplitter(R::UpperSet, 2, 2, outer, 0, 0);
            PaneContainer* lower = makeSplitter(R::LowerSet, 2, 2, outer, 1, 0);
            if (arrangement_ == PaneArrangement::SideScanSets) upper->setSharedScrollBars(Qt::Horizontal);
            lower->setSharedScrollBars(Qt::Horizontal);
            // The chain stops at the first view that cannot be made, and the false result makes
            // build() destroy the whole set.
            return addSideScanSet(upper) && addSideScanSet(lower);
        }
        case PaneArrangement::SubBottom: {
            PaneContainer* outer = makeSplitter(R::Outer, 1, 2);
            PaneContainer* inner = makeSplitter(R::SubBottomInner, 2, 1, outer, 0, 0);
            inner->setSharedScrollBars(Qt::Vertical);
            return addSubBottomSet(inner) && addView(outer, 0, 1, PaneView::SubBottomWaveform);
        }
        case PaneArrangement::TwoSubBottomRows: {
            PaneContainer* outer = makeSplitter(R::Outer, 2, 1);
            PaneContainer* upperRow = makeSplitter(R::UpperRow, 1, 2, outer, 0, 0);
            PaneContainer* upperInner = makeSplitter(R::UpperInner, 2, 1, upperRow, 0, 0);
            PaneContainer* lowerRow = makeSplitter(R::LowerRow, 1, 2, outer, 1, 0);
            PaneContainer* lowerInner = makeSplitter(R::LowerInner, 2, 1, lowerRow, 0, 0);
            upperInner->setSharedScrollBars(Qt::Vertical);
            lowerInner->setSharedScrollBars(Qt::Vertical);
            // The lower row's views are made first: it shows sub-bottom slot 0.
            return addSubBottomSet(lowerInner) &&
                   addView(lowerRow, 0, 1, PaneView::SubBottomWaveform) &&
                   addSubBottomSet(upperInner) &&
                   addView(upperRow, 0, 1, PaneView::SubBottomWaveform);
        }
        case PaneArrangement::SideScanAndSubBottom: {
            PaneContainer* outer = makeSplitter(R::Outer, 3, 1);
            // The outer splitter has three rows: two side-scan sets, then a sub-bottom row that is
            // itself split into an inner column and a waveform.
            PaneContainer* upper = makeSplitter(R::UpperSet, 2, 2, outer, 0, 0);
            PaneContainer* lower = makeSplitter(R::LowerSet, 2, 2, outer, 1, 0);
            PaneContainer* row = makeSplitter(R::SubBottomRow, 1, 2, outer, 2, 0);
            PaneContainer* inner = makeSplitter(R::SubBottomInner, 2, 1, row, 0, 0);
            upper->setSharedScrollBars(Qt::Horizontal);
            lower->setSharedScrollBars(Qt::Horizontal);
            // The sub-bottom waveform is made before the reflection and waterfall set here, the
            // reverse of the SubBottom arrangement.
            return addSideScanSet(upper) && addSideScanSet(lower) &&
                   addView(row, 0, 1, PaneView::SubBottomWaveform) && addSubBottomSet(inner);
        }
        case PaneArrangement::WaterfallsOnly: {
            PaneContainer* outer = makeSplitter(R::Outer, 2, 1);
            PaneContainer* upper = makeSplitter(R::UpperSet, 1, 2, outer, 0, 0);
            PaneContainer* lower = makeSplitter(R::LowerSet, 1, 2, outer, 1, 0);
            // Each set is a single row of two waterfalls, so no waveform views are made and no
            // scroll bars are shared.
            return addView(upper, 0, 0, PaneView::SideScanWaterfall, 0) &&
                   addView(upper, 0, 1, PaneView::SideScanWaterfall, 1) &&
                   addView(lower, 0, 0, PaneView::SideScanWaterfall, 0) &&
                   addView(lower, 0, 1, PaneView::SideScanWaterfall, 1);
        }
        case PaneArrangement::None:
            break;
    }
    // Reached only for an arrangement without panes, which build() reports as a failure.
    return false;
}

void CSplitterFrame::onSize(SizeType type, int width, int height) {
    if (!handled(type)) return;
    storeSize(width, height);
    // While the program starts up, the proportions already held are kept and not replaced by ones
    // derived from passing start-up sizes.
    if (!app_.startingUp.load()) {
        panes_.startResizing();
        // Must run before fitOuter and layout, as it works from the pane sizes recorded under the
        // previous frame size.
        panes_.captureClassicFractions();
    }
    fitOuter(width, height);
    layout(width, height);
    panes_.endResizing();
}

void CSplitterFrame::relayout() {
    layout(storedWidth(), storedHeight());
}

void CSplitterFrame::layout(int width, int height) {
    if (!built_) return;
    ClassicLayoutInputs in = classicInputs(app_, panes_, width, height);
    // A source that is not set leaves the value classicInputs supplied.
    if (sources_.specialDisplay) in.specialDisplay = sources_.specialDisplay();
    if (sources_.bothSubBottomRows) in.bothSubBottomRows = sources_.bothSubBottomRows();
    applyLayout(classicLayout(arrangement_, in));
}

}  // namespace qv

#pragma once
// The pane set of a floating sub-bottom frame: the reflection view over the sub-bottom
// waterfall, with the sub-bottom waveform beside them, in fixed proportions.

#include "display/frames/PaneFrame.h"

namespace qv {

class CSBSplitterFrame : public PaneFrame {
    Q_OBJECT

public:
    CSBSplitterFrame(PaneViewFactory& factory, PaneLayoutState& panes, QWidget* parent = nullptr);

    // False when a view cannot be made; both splitters are then destroyed.
    bool build();
    // Taken when 0 or 1.
    void setSelector(unsigned selector);
    int selector() const { return selector_; }

    void onSize(SizeType type, int width, int height) override;
    // Only with a selector and a size above 0 x 0.
    void layout(int width, int height);

private:
    int selector_ = -1;
};

}  // namespace qv

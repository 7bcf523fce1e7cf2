#pragma once
// The floating sub-bottom frame: a MiniFrame of the sub-bottom kind, with the reflection view,
// the sub-bottom waterfall and waveform views, and without the speed-correction button.

#include "display/frames/MiniFrame.h"

namespace qv {

class MiniFrameSB : public MiniFrame {
public:
    MiniFrameSB(DisplaySettings& store, PaneViewFactory& factory, PaneLayoutState& paneLayout, QWidget* owner = nullptr)
        : MiniFrame(store, factory, paneLayout, owner, FloatingFrameControls::Kind::SubBottom) {}
};

}  // namespace qv

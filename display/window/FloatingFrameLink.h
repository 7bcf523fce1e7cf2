#pragma once
// A floating waterfall frame as the display tick sees it: its toolbar boxes are refreshed on
// every tick.

namespace qv {

class FloatingFrameLink {
public:
    virtual ~FloatingFrameLink() = default;
    virtual void refresh() = 0;
};

}  // namespace qv

#pragma once
// What the workflow asks of the target views: redraw after the shown target changed (or its
// pixel size), forget the pictures after a save, close or delete, take a new palette, and
// bring the window forward when a target arrives.

namespace qv::glimmark {

class target;

class TargetViewHost {
public:
    virtual ~TargetViewHost() = default;
    // The shown target (or its recent list) changed: recompute and redraw everything.
    virtual void refreshTargetView() = 0;
    // Only the pixel size of the main view changed.
    virtual void buildMainView() = 0;
    virtual void clearViews() = 0;
    // A start message began a target: its palette goes into the views' colour tables.
    virtual void paletteArrived(const target& incoming) = 0;
    virtual void bringToFront() = 0;
};

}  // namespace qv::glimmark

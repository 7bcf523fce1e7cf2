#pragma once
// One page of the control bar as the display window drives it. The page classes implement it;
// the window owns every page it made for the whole run. User-interface thread only.

#include "display/window/ControlBarComposition.h"

namespace qv {

class ControlPage {
public:
    explicit ControlPage(const ControlPageArgs& args) : args_(args) {}
    virtual ~ControlPage() = default;
    ControlPage(const ControlPage&) = delete;
    ControlPage& operator=(const ControlPage&) = delete;

    ControlPageId id() const { return args_.id; }
    const ControlPageArgs& args() const { return args_; }

    // Whether the page's window exists and is the one the operator sees.
    virtual bool isShown() const = 0;
    // The periodic refresh of the page's controls from the shared state (the navigation-file
    // and image-capture pages' status refresh); called only while the page is shown.
    virtual void refresh() = 0;
    // Fills the page from the current settings (reload, for the pages that call it that).
    virtual void loadSettings() = 0;
    // The tick's work on a page that is not shown: the disk page keeps its playback and record
    // state machine going, the sub-bottom transmit pages follow the configured pulses.
    virtual void refreshWhileHidden() {}
    // The sub-bottom transmit pages refill their pulse list after the pulse table changed.
    virtual void fillPulseList() {}

private:
    ControlPageArgs args_;
};

}  // namespace qv

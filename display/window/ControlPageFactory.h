#pragma once
// Makes the control bar's pages. The display window asks it for every page of its system
// type, with what the window gives each page; the program's wiring gives the factory of the
// real page classes.

#include <functional>
#include <memory>

#include "display/window/ControlPage.h"

namespace qv {

class CSubBottomData;

// What the displays window gives the pages it makes (the window's part of a page's owner).
struct ControlPageContext {
    // The display document the transmit, signal and status pages register in, which outlives
    // them; none: they register nowhere.
    CSubBottomData* document = nullptr;
    // Lays the displays out again for the side-scan frequencies now transmitting.
    std::function<void()> applySideScanLayout{};
    // Lays the sub-bottom displays out again for the pulses now chosen.
    std::function<void()> applySubBottomLayout{};
    // The main frame's pulse selection: whether the configured pulse is in the sonar's list
    // (the transmit command needs it), and whether transmitting is allowed now.
    std::function<void(bool valid)> setPulseSelectionValid{};
    std::function<bool()> transmitAllowed{};
};

class ControlPageFactory {
public:
    virtual ~ControlPageFactory() = default;
    // Null when the page cannot be made.
    virtual std::unique_ptr<ControlPage> make(const ControlPageArgs& args, const ControlPageContext& context) = 0;
};

}  // namespace qv

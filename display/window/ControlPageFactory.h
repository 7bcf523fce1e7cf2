#pragma once
// Makes the control bar's pages. The display window asks it for every page of its system
// type; the program's wiring gives the factory of the real page classes.

#include <memory>

#include "display/window/ControlPage.h"

namespace qv {

class ControlPageFactory {
public:
    virtual ~ControlPageFactory() = default;
    // Null when the page cannot be made.
    virtual std::unique_ptr<ControlPage> make(const ControlPageArgs& args) = 0;
};

}  // namespace qv

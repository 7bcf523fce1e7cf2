#pragma once
// What the quick controls and the toolbar value display do to the main frame's toolbars,
// without a window: write the text of a value box, enable or grey it, and swap the
// transmitting and idle toolbar sets. The frame implements it over its widgets; tests record.

#include <string>

#include "mainframe/ToolbarTable.h"

namespace qv {

class ToolbarView {
public:
    virtual ~ToolbarView() = default;
    // A box the model's toolbars did not make is skipped.
    virtual void showText(BoxMember member, int index, const std::string& text) = 0;
    virtual void enableBox(BoxMember member, int index, bool enabled) = 0;
    virtual void showTransmitToolbars() = 0;
    virtual void showIdleToolbars() = 0;
};

}  // namespace qv

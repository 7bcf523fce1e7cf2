#pragma once
// What the display window needs of the main frame: its periodic update, run from every second
// display tick, and the two flags that enable the frame's transmit commands.

#include <cstdint>

namespace qv {

class MainFrameLink {
public:
    virtual ~MainFrameLink() = default;
    virtual void promptHydrophoneSelection() = 0;
    virtual void checkHydrophoneSelectionSettled() = 0;
    virtual void updateOnTick() = 0;
    // The flag that enables "Sub-Bottom On\Off" and, with the second flag, "Turn Transmit On".
    virtual void setTransmitControlsFlag(uint8_t flag) = 0;
    virtual uint8_t transmitControlsFlag() const = 0;
    virtual uint8_t secondTransmitFlag() const = 0;
};

}  // namespace qv

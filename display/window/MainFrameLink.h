#pragma once
// What the display window needs of the main frame: the two flags that enable the frame's
// transmit commands. (The frame's periodic update runs on the frame's own timer.)

#include <cstdint>

namespace qv {

class MainFrameLink {
public:
    virtual ~MainFrameLink() = default;
    // The flag that enables "Sub-Bottom On\Off" and, with the second flag, "Turn Transmit On".
    virtual void setTransmitControlsFlag(uint8_t flag) = 0;
    virtual uint8_t transmitControlsFlag() const = 0;
    virtual uint8_t secondTransmitFlag() const = 0;
};

}  // namespace qv

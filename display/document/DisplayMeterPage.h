#pragma once
// What the display document calls on the transmit, receive and status pages of the control
// bar: the meters it feeds with the values of every shown trace, and the status page's
// reload. The pages implement it and register themselves in the document while they are
// constructed. User-interface thread only.

#include <cstdint>

namespace qv {

// The page register's slots, in register order.
enum class PageSlot : int {
    Transmit,
    TransmitMP,
    TransmitSB,
    TransmitSBPP,
    TransmitSAS,
    TransmitVYR,
    TransmitMardis,
    TransmitMardisC,
    TransmitDashelMP,
    TransmitTesmir,
    TransmitMardisDF,
    TransmitUlvain,
    TransmitWendrik3,
    TransmitNemtor3,
    TransmitGantorB,
    Receive,
    ReceiveC,
    StatusAlt,
    Count
};

inline constexpr int kPageSlotCount = static_cast<int>(PageSlot::Count);

class DisplayMeterPage {
public:
    // Each stores the value for the page's meter of that index; the page shows the stored
    // values on its next refresh. A value outside the page's range or an index the page does
    // not have is ignored by the page.
    virtual void setSignalLevel(int32_t level, int index) = 0;
    virtual void setFrequencyRange(float startKHz, float endKHz, int index) = 0;
    virtual void setPulseCount(int32_t count, int index) = 0;
    virtual void setPulseDuration(float milliseconds, int index) = 0;
    // Fills the page's controls from the current settings (the status page is reloaded with
    // every shown trace).
    virtual void loadSettings() = 0;

protected:
    ~DisplayMeterPage() = default;
};

}  // namespace qv

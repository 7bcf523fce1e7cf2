#pragma once
// What the windows (pages, dialogs, the main frame's commands and quick controls) use of the
// sonar facade: a slot's record, read as a copy and changed in one step (the change itself asks
// the facade to send it: a writer never sends), the trigger selection and the responder
// record, what the sonar is asked to transmit as the display layouts follow it, and what the
// sonar reported (pulse lists, gains, array choices, the heave and one-PPS options). The facade
// implements it; tests plug in a record in memory.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>

#include "core/sonar/SonarController.h"
#include "core/sonar/SubsystemConfig.h"
#include "core/sonar/TransmitState.h"

namespace qv {

class SonarAccess {
public:
    using SlotRecords = std::array<SubsystemConfig, kSonarSlotCount>;
    static constexpr uint32_t slotBit(int slot) { return 1u << slot; }

    virtual ~SonarAccess() = default;

    // --- Records (a slot outside 0..3 means slot 3) ---
    virtual int getSubsystemCount() const = 0;
    virtual SubsystemConfig getSubsystemConfig(int slot) const = 0;
    // Changes a slot's record in one step under the records' lock and asks for a send (all
    // asks together, the differences only, within one heartbeat), so writers on different
    // threads (windows, peers, the multi-ping control) never undo each other's fields. `change(SubsystemConfig&)` returns nothing, or a bool that is
    // false to leave the record unchanged (nothing marked). It runs under the lock: it must not
    // call into any other component (not the facade, a bus, the settings or a window) and must
    // not block; do such work before or after. Returns whether the record was stored.
    template <class Change>
    bool changeSlot(int slot, Change&& change) {
        return changeSlotRecord(slot, [&](SubsystemConfig& c) {
            if constexpr (std::is_void_v<std::invoke_result_t<Change&, SubsystemConfig&>>) {
                change(c);
                return true;
            } else {
                return static_cast<bool>(change(c));
            }
        });
    }
    // Every slot's record in one step, for a change of one slot that depends on another's or
    // that changes several together: `change` returns the slots it changed as a mask
    // (`slotBit(s)`); only those are stored and marked. Same rules as changeSlot.
    virtual uint32_t changeSlots(const std::function<uint32_t(SlotRecords&)>& change) = 0;
    // The trigger selection, read as a copy and changed in one step (same rules as changeSlot).
    virtual TriggerSelection getSelectedSubsystem() const = 0;
    virtual void changeSelectedSubsystem(const std::function<void(TriggerSelection&)>& change) = 0;
    // The responder record; the external-device dialog is its one writer.
    virtual ResponderConfig getResponderConfig() const = 0;
    virtual void setResponderConfig(const ResponderConfig& config) = 0;

    // What the sonar is asked to transmit, as the display layouts follow it (the facade's).
    virtual TransmitState& transmitState() = 0;

    // --- What the sonar reported ---
    // The pulses the sonar reported for a slot; none before the sonar answered.
    virtual PulseListSnapshot getPulseList(int slot) const = 0;
    // The gain the sonar reported for a slot's channel (x 1000).
    virtual int32_t getReportedAdcGain(int slot, int channel) const = 0;
    // The sonar's array choices (up to ten records) and the version of that list.
    virtual int32_t getArrayChoicesVersion() const = 0;
    virtual int getArrayChoices(std::span<ArrayChoice> out) const = 0;
    virtual bool getArrayChoice(int index, ArrayChoice& out) const = 0;
    // The heave inversion and one-PPS edge the sonar last reported (-1: not yet, or it does not
    // know the option), and the commands that set them (then ask for them again).
    virtual int32_t getHeaveInversion() const = 0;
    virtual int32_t getOnePpsEdge() const = 0;
    virtual void setHeaveInversion(int32_t value) = 0;
    virtual void setOnePpsEdge(int32_t value) = 0;

protected:
    virtual bool changeSlotRecord(int slot, const std::function<bool(SubsystemConfig&)>& change) = 0;
};

// Whether any slot's record has transmission on (playback is refused then).
inline bool anySlotTransmits(const SonarAccess& sonar) {
    for (int slot = 0; slot < kSonarSlotCount; ++slot)
        if (sonar.getSubsystemConfig(slot).SonarOn != 0) return true;
    return false;
}

}  // namespace qv

#pragma once
// What the sonar is asked to transmit, as the displays follow it: the ping flags (which
// side-scan frequencies ping), the flags the side-scan layouts were last laid out for, and the
// single-pulse display of the dual-frequency sub-bottom with the value its layout was last laid
// out for. The sonar facade owns the one instance; pages, the main frame, the topside commands,
// the AUV options and the system-type check change it through these operations, and the
// displays read it.
//
// Threads: the user-interface thread, the topside links and the sonarInputBus worker change
// the flags at the same time. Each change is one atomic step on one word, so two changes to
// different frequencies never lose each other. A layout reads the requested value, lays out,
// and records what it applied; a change that lands meanwhile leaves the layout pending, so the
// next tick lays out again.

#include <atomic>
#include <cstdint>

namespace qv {

class TransmitState {
public:
    // Ping-flag bits: side-scan low, high and very high frequency pinging.
    static constexpr uint32_t kLowFrequency = 1u << 0;
    static constexpr uint32_t kHighFrequency = 1u << 1;
    static constexpr uint32_t kVeryHighFrequency = 1u << 2;
    // The flags a bit number (0 low, 1 high, 2 very high) stands for.
    static constexpr uint32_t frequencyBit(int bit) { return 1u << bit; }

    TransmitState() = default;
    TransmitState(const TransmitState&) = delete;
    TransmitState& operator=(const TransmitState&) = delete;

    // --- Requested: which side-scan frequencies ping ---
    uint32_t pingFlags() const { return pingFlags_.load(); }
    // Switches the frequencies of `mask` on or off; the others keep their state.
    void setPinging(uint32_t mask, bool on);
    // Exactly the frequencies of `flags` ping (the sonar's own description, or a choice that
    // leaves one frequency alone on).
    void setPingFlags(uint32_t flags) { pingFlags_.store(flags); }

    // --- The side-scan layouts ---
    // True while the layouts were not laid out for the flags in force (also before the first).
    bool sideScanLayoutPending() const { return appliedPingFlags_.load() != static_cast<int64_t>(pingFlags()); }
    // Records the flags in force as laid out and returns them. Called before the layout reads
    // the flags: a change that lands in between stays pending.
    uint32_t applyPingFlags();
    // The flags last laid out; -1 before the first layout.
    int64_t appliedPingFlags() const { return appliedPingFlags_.load(); }

    // --- The single-pulse display of the dual-frequency sub-bottom ---
    // One pulse shown: the sub-bottom transmits without an alternate pulse.
    bool singlePulseDisplay() const { return singlePulse_.load(); }
    void setSinglePulseDisplay(bool single) { singlePulse_.store(single); }
    bool subBottomLayoutPending() const { return appliedSinglePulse_.load() != (singlePulseDisplay() ? 1 : 0); }
    // Records the single-pulse display in force as laid out and returns it.
    bool applySinglePulse();
    // 1 or 0 as last laid out; -1 before the first layout.
    int32_t appliedSinglePulse() const { return appliedSinglePulse_.load(); }

private:
    std::atomic<uint32_t> pingFlags_{0};
    // Wider than the flags so that "never laid out" differs from every flag value.
    std::atomic<int64_t> appliedPingFlags_{-1};
    std::atomic<bool> singlePulse_{false};
    std::atomic<int32_t> appliedSinglePulse_{-1};
};

}  // namespace qv

/*
 * Stores meter values by index and renders them as one line of text. A setter checks its arguments
 * before touching anything, so a refused call returns false and leaves the earlier value in place.
 * The used counts are high-water marks that tell text how far to print, and the three band setters
 * share one of them.
 */
#include "display/window/PageMeters.h"

#include <algorithm>
#include <cstdio>

namespace qv {

bool PageMeters::setSignalLevel(int32_t level, int index) {
    if (level < 0 || level > 32767 || index < 0 || index >= kLevels) return false;
    levels[static_cast<size_t>(index)] = level;
    // The count covers the highest index set, not the number of calls: setting index 2 first makes
    // it 3, and the two skipped levels print as 0.
    levelsUsed = std::max(levelsUsed, index + 1);
    return true;
}

bool PageMeters::setFrequencyRange(float startKHz, float endKHz, int index) {
    // Written as negated comparisons so that NaN is refused along with negative values. The order
    // of start and end is not checked.
    if (!(startKHz >= 0) || !(endKHz >= 0) || index < 0 || index >= kBands) return false;
    frequencies[static_cast<size_t>(index)] = {startKHz, endKHz};
    bandsUsed = std::max(bandsUsed, index + 1);
    return true;
}

bool PageMeters::setPulseCount(int32_t count, int index) {
    if (count < 0 || count > 4 || index < 0 || index >= kBands) return false;
    pulseCounts[static_cast<size_t>(index)] = count;
    bandsUsed = std::max(bandsUsed, index + 1);
    return true;
}

bool PageMeters::setPulseDuration(float milliseconds, int index) {
    if (index < 0 || index >= kBands) return false;
    pulseDurations[static_cast<size_t>(index)] = milliseconds;
    bandsUsed = std::max(bandsUsed, index + 1);
    return true;
}

// A level of 120 set at index 2 of a fresh object gives "levels 0 0 120; kHz; pulses".
std::string PageMeters::text() const {
    std::string out = "levels";
    char buf[64];
    for (int i = 0; i < levelsUsed; ++i) {
        std::snprintf(buf, sizeof buf, " %d", levels[static_cast<size_t>(i)]);
        out += buf;
    }
    out += "; kHz";
    // A band counts as used once one of its values is set, so a pulse count alone also prints
    // 0.0-0.0 here.
    for (int i = 0; i < bandsUsed; ++i) {
        const auto& f = frequencies[static_cast<size_t>(i)];
        std::snprintf(buf, sizeof buf, " %.1f-%.1f", static_cast<double>(f[0]),
                      static_cast<double>(f[1]));
        out += buf;
    }
    out += "; pulses";
    for (int i = 0; i < bandsUsed; ++i) {
        std::snprintf(buf, sizeof buf, " %d", pulseCounts[static_cast<size_t>(i)]);
        out += buf;
    }
    return out;
}

// Pages without a meter slot fall to the default and give an empty optional, which callers must
// test before using.
std::optional<PageSlot> meterSlotFor(ControlPageId id) {
    using P = ControlPageId;
    switch (id) {
        case P::Transmit:
            return PageSlot::Transmit;
        case P::TransmitMP:
            return PageSlot::TransmitMP;
        case P::TransmitSB:
            return PageSlot::TransmitSB;
        case P::TransmitSBPP:
            return PageSlot::TransmitSBPP;
        case P::TransmitSAS:
            return PageSlot::TransmitSAS;
        case P::TransmitVYR:
            return PageSlot::TransmitVYR;
        case P::TransmitMardis:
            return PageSlot::TransmitMardis;
        case P::TransmitMardisC:
            return PageSlot::TransmitMardisC;
        case P::TransmitDashelMP:
            return PageSlot::TransmitDashelMP;
        case P::TransmitTesmir:
            return PageSlot::TransmitTesmir;
        case P::TransmitMardisDF:
            return PageSlot::TransmitMardisDF;
        case P::TransmitUlvain:
            return PageSlot::TransmitUlvain;
        case P::TransmitWendrik3:
            return PageSlot::TransmitWendrik3;
        case P::TransmitNemtor3:
            return PageSlot::TransmitNemtor3;
        case P::TransmitGantorB:
            return PageSlot::TransmitGantorB;
        case P::Receive:
            return PageSlot::Receive;
        case P::ReceiveC:
            return PageSlot::ReceiveC;
        case P::StatusAlt:
            return PageSlot::StatusAlt;
        default:
            return std::nullopt;
    }
}

}  // namespace qv

#pragma once
// Combines the four element channels (8..11) of one interferometric ping into two
// motion-tolerant side-scan sides: channels 8 and 10 become the port side (channel 0),
// 9 and 11 the starboard side (channel 1). Each element trace holds complex samples (data
// format 1); the combined side holds one 16-bit magnitude per sample, scaled to fill the
// 16-bit range, with the scaling in the header's weighting exponent.
//
// Element messages are untrusted: the samples combined are bounded by the bytes both bodies
// really hold, whatever their headers announce, and the combined header's sample count says
// how many there are.

#include <array>
#include <cstdint>
#include <vector>

#include "common/messages/SonarMessage.h"

namespace qv {

class ElementCombiner {
public:
    static constexpr uint8_t kFirstElementChannel = 8;
    static constexpr int kElements = 4;
    // Weighting exponents beyond this are taken as this: sample values stay finite.
    static constexpr int kMaxExponent = 100;

    // Keeps a copy of an element message of channel 8..11 (others: nothing). An element
    // channel seen twice drops the whole set first. When the fourth arrives, returns the two
    // combined sides (subsystem as given) and starts a new set.
    std::vector<SonarMessagePtr> capture(const SonarMessage& element, uint8_t subsystem);
    int captured() const { return count_; }
    void clear();

    // One side from two element messages; null unless both hold data format 1 under a full
    // data header.
    static SonarMessagePtr combine(const SonarMessage& a, const SonarMessage& b, uint8_t subsystem);

private:
    std::array<SonarMessagePtr, kElements> slots_;
    int count_ = 0;
    std::vector<double> magnitudes_;  // kept between pings
    static SonarMessagePtr combineInto(const SonarMessage& a, const SonarMessage& b, uint8_t subsystem,
                                       std::vector<double>& magnitudes);
};

}  // namespace qv

#pragma once
// What the hard-copy outputs (chart printer, image capture) need to know about a sonar model,
// as columns of the system-type table kept beside it: which side-scan banner the lines carry,
// which traces the printer prints, whether depths are labelled in yards and whether the
// two-channel capture page shows the two sub-bottom channels. Leaf code asks these instead of
// comparing system-type numbers.

#include <cstdint>

#include "core/app/SystemType.h"

namespace qv {

// The banner of a side-scan line (the sub-bottom banner is the same on every model).
enum class SideScanBanner : uint8_t {
    None,      // no banner text
    Standard,  // ping, position, time, date, course, speed, heading and the frequency's model line
    Ombrel,    // the standard layout with the Ombrel model line
    MakerOnly, // the maker's name and the ping number only
};

// What the print worker makes of a record.
enum class PrinterLine : uint8_t {
    None,               // the model prints nothing (every record is a failure)
    PairOfFrequency,    // side-scan pairs of the low or high frequency, the one the settings want
    PairLowFrequency,   // side-scan pairs of the low frequency
    SubBottom,          // sub-bottom traces
};

struct HardCopyTraits {
    SideScanBanner banner = SideScanBanner::None;
    PrinterLine printer = PrinterLine::None;
    bool depthsInYards = false;
    // The two-channel capture page captures the two sub-bottom channels (0 and 1) instead of
    // the low and high side-scan frequencies (2 and 3).
    bool captureSubBottomPair = false;
};

// The hard-copy profile the type's row picks (HardCopyProfiles.h); a row without one and a
// number outside 0..75 have no banner and no printer.
HardCopyTraits hardCopyTraits(SystemType type);

}  // namespace qv

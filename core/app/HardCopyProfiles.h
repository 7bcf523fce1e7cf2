/*
 * Compile-time constants that each name just the columns differing from the HardCopyTraits
 * defaults, so a banner or printer left out stays None and a flag left out stays false;
 * hardCopyTraits follows a row's pointer to one of them and returns a copy.
 */
#pragma once
// The hard-copy profiles a row of the system-type table picks (SystemTypeTable.cpp). A row
// without a profile has no banner and no printer.

#include "core/app/HardCopyTraits.h"

namespace qv {

inline constexpr HardCopyTraits kSideScanHardCopy{.banner = SideScanBanner::Standard,
                                                  .printer = PrinterLine::PairOfFrequency};

inline constexpr HardCopyTraits kOmbrelHardCopy{.banner = SideScanBanner::Ombrel,
                                                .printer = PrinterLine::PairLowFrequency};

inline constexpr HardCopyTraits kSubBottomHardCopy{.printer = PrinterLine::SubBottom};

inline constexpr HardCopyTraits kSingleSideScanHardCopy{.banner = SideScanBanner::Standard,
                                                        .printer = PrinterLine::PairLowFrequency};

inline constexpr HardCopyTraits kIceProfilingHardCopy{.banner = SideScanBanner::MakerOnly,
                                                      .printer = PrinterLine::PairLowFrequency,
                                                      .depthsInYards = true};

// The flag moves the capture page from channels 2 and 3 to channels 0 and 1.
inline constexpr HardCopyTraits kDualSubBottomHardCopy{.printer = PrinterLine::SubBottom,
                                                       .captureSubBottomPair = true};

inline constexpr HardCopyTraits kBannerlessHardCopy{.printer = PrinterLine::PairOfFrequency};

// With the printer left at None, the print worker counts every record as a failure.
inline constexpr HardCopyTraits kBannerOnlyHardCopy{.banner = SideScanBanner::Standard};

}  // namespace qv

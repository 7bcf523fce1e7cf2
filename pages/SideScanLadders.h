#pragma once
// The range ladders of the side-scan transmit pages built of frequency rows (metres).

#include <array>

namespace qv {

inline constexpr std::array<float, 13> kRangeLadder{5, 10, 15, 25, 50, 75, 100, 150, 200, 300, 400, 600, 1000};
// The rungs of an up arrow that never goes to 5 m.
inline constexpr std::array<float, 12> kRangeUpFromTen{10, 15, 25, 50, 75, 100, 150, 200, 300, 400, 600, 1000};

}  // namespace qv

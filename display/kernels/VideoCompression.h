#pragma once
// Dynamic-range compression of display values: seven fixed transfer curves over a 10-bit
// scale. Curve 0 is linear, curves 1..6 are logarithmic with increasing strength. The
// operator picks a curve per display channel as a compression of 0..30 dB in 5 dB steps;
// the curve number is that setting divided by 5.

#include <array>
#include <cstdint>

namespace qv::display {

class videoCompression final {
public:
    static constexpr int kLevels = 1024;  // rows: input levels 0..1023 on the 10-bit scale
    static constexpr int kCurves = 7;     // columns: curve 0 (linear) .. 6 (strongest)

    videoCompression();

    // Compresses `value`, a sample `bits` wide (1..16), with `curve`; the result lies in
    // 0 .. 2^bits - 1. A width outside 1..16 gives 0, a negative value 0, a value above
    // the width's range the top level. A curve above 6 gives 0 inside the 10-bit scale.
    // Pure: callable from any thread.
    int32_t compress(int32_t value, uint32_t curve, int32_t bits) const;

    // The table entry for an input level on the 10-bit scale (0..1023) and a curve (0..6).
    int32_t entry(int level, int curve) const { return table_[level * kCurves + curve]; }

private:
    std::array<int32_t, kLevels * kCurves> table_;
};

// The one read-only instance the program uses, built on first use.
const videoCompression& theVideoCompression();

}  // namespace qv::display

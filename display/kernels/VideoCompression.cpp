#include "display/kernels/VideoCompression.h"

#include <cmath>

namespace qv::display {

namespace {

// ln(1 + k i) x s per logarithmic curve. The constants are fixed as given, not derived:
// each s is slightly below 1023 / ln(1 + 1023 k), so that truncation still maps 1023 to 1023.
struct LogCurve {
    double k;
    double s;
};

constexpr std::array<LogCurve, videoCompression::kCurves - 1> kLogCurves{{
    {0.001838607498, 967.188164},
    {0.0031989, 704.45172},
    {0.0155261039329, 362.19088035},
    {0.0353023, 283.26806},
    {0.0757947836126, 234.617651147},
    {0.1570871, 201.30874},
}};

constexpr int64_t kTop = videoCompression::kLevels - 1;

}  // namespace

videoCompression::videoCompression() {
    for (int row = 0; row < kLevels; ++row) {
        table_[row * kCurves] = row;
        for (int c = 1; c < kCurves; ++c) {
            const LogCurve& curve = kLogCurves[c - 1];
            // Truncation toward zero; every value here is non-negative.
            table_[row * kCurves + c] =
                static_cast<int32_t>(std::log(1.0 + curve.k * row) * curve.s);
        }
    }
}

int32_t videoCompression::compress(int32_t value, uint32_t curve, int32_t bits) const {
    if (bits < 1 || bits > 16) {
        return 0;
    }
    const int shift = bits - 10;
    // 64-bit so that widening a narrow sample onto the 10-bit scale cannot overflow.
    int64_t level = value;
    if (shift > 0) {
        level >>= shift;
    } else if (shift < 0) {
        level *= int64_t{1} << -shift;
    }

    int64_t result = 0;
    if (level < 0) {
        result = 0;
    } else if (level > kTop) {
        result = kTop;
    } else if (curve >= static_cast<uint32_t>(kCurves)) {
        result = 0;
    } else {
        result = entry(static_cast<int>(level), static_cast<int>(curve));
    }

    if (shift > 0) {
        result <<= shift;
    } else if (shift < 0) {
        result >>= -shift;
    }
    const int64_t maxOut = (int64_t{1} << bits) - 1;
    return static_cast<int32_t>(result > maxOut ? maxOut : result);
}

const videoCompression& theVideoCompression() {
    static const videoCompression instance;
    return instance;
}

}  // namespace qv::display

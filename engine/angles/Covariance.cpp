/*
 * Multiplies each pair of snapshot rows, summing in double because many float products are added,
 * and stores the weighted sums as floats while adding up their squared magnitudes.
 */
#include "engine/angles/Covariance.h"

#include <cstddef>

namespace qv::engine {

double formPackedCovariance(std::span<const ComplexFloat> snapshots, int order, int length, double weight2,
                            std::span<ComplexFloat> packed) {
    const auto rowValues = static_cast<size_t>(length);
    double power = 0.0;
    size_t p = 0;
    for (int q = 0; q < order; ++q) {
        const ComplexFloat* xq = snapshots.data() + static_cast<size_t>(q) * rowValues;
        // p runs on across columns, so entry (r, q) lands at q(q + 1)/2 + r: row 1 of column 2 is
        // at 4.
        for (int r = 0; r <= q; ++r, ++p) {
            const ComplexFloat* xr = snapshots.data() + static_cast<size_t>(r) * rowValues;
            double re = 0.0;
            double im = 0.0;
            for (size_t j = 0; j < rowValues; ++j) {
                // xr x conj(xq)
                re += double(xr[j].real()) * xq[j].real() + double(xr[j].imag()) * xq[j].imag();
                im += double(xr[j].imag()) * xq[j].real() - double(xr[j].real()) * xq[j].imag();
            }
            re *= weight2;
            im = r == q ? 0.0 : im * weight2;
            packed[p] = ComplexFloat(static_cast<float>(re), static_cast<float>(im));
            // Taken from the doubles, before the rounding to float.
            power += re * re + im * im;
        }
    }
    return power;
}

}  // namespace qv::engine

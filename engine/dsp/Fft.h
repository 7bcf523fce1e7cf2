#pragma once
// A small radix-2 fast Fourier transform for power-of-two lengths. Forward uses e^(-2πi jk/n);
// the inverse uses e^(+2πi jk/n) and scales by 1/n. Twiddle factors are computed in double
// precision whatever the data type, so single-precision results stay close to a direct DFT.

#include <bit>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <utility>

namespace qv::engine {

inline bool isPowerOfTwo(std::size_t n) { return n > 0 && std::has_single_bit(n); }

// Transforms data in place; data.size() must be a power of two.
template <typename T>
void fftInPlace(std::span<std::complex<T>> data, bool inverse) {
    const std::size_t n = data.size();
    if (n < 2) {
        return;
    }
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(data[i], data[j]);
        }
    }
    const double sign = inverse ? 1.0 : -1.0;
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len / 2;
        const double step = sign * 2.0 * std::numbers::pi / static_cast<double>(len);
        for (std::size_t k = 0; k < half; ++k) {
            const std::complex<double> wd = std::polar(1.0, step * static_cast<double>(k));
            const std::complex<T> w(static_cast<T>(wd.real()), static_cast<T>(wd.imag()));
            for (std::size_t start = 0; start < n; start += len) {
                const std::complex<T> u = data[start + k];
                const std::complex<T> v = data[start + k + half] * w;
                data[start + k] = u + v;
                data[start + k + half] = u - v;
            }
        }
    }
    if (inverse) {
        const T scale = static_cast<T>(1.0 / static_cast<double>(n));
        for (auto& x : data) {
            x *= scale;
        }
    }
}

}  // namespace qv::engine

#pragma once
// The covariance of one bin's snapshots, packed as the eigen-decomposition takes it.

#include <span>

#include "engine/dsp/DSPLibIF.h"

namespace qv::engine {

// R(r, q) = weight2 x Σ_j X_r[j] conj(X_q[j]) for 0 <= r <= q < order, with X_r the row r of
// `snapshots` (order rows of `length` values), stored column by column (column q holds rows
// 0..q) in `packed` (at least order (order + 1) / 2 values); the diagonal is real. Returns
// the power Σ |R(r, q)|² over the packed entries.
double formPackedCovariance(std::span<const ComplexFloat> snapshots, int order, int length, double weight2,
                            std::span<ComplexFloat> packed);

}  // namespace qv::engine

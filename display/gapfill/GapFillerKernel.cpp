/*
 * Turns the soundings of a ping into a seabed profile and the profile into side-scan samples.
 * buildBottomProfile levels the soundings of both sides by the roll, sorts and merges them across
 * the track, interpolates them onto an even grid and has illuminateProfile weigh that grid once
 * for either virtual sonar. synthesizeTrace is a separate step that takes one weighed profile and
 * resamples it over echo time. The steps share the scratch buffers of one KernelWork, so calls
 * using the same one must not overlap. Bad input and failed allocations come back as a status in
 * the result.
 */
#include "display/gapfill/GapFillerKernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace qv::gapfill {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

// Grows a buffer to at least n entries; false (the buffer released) when the memory cannot
// be had.
template <class T>
bool grow(std::vector<T>& buffer, size_t n) {
    try {
        // Buffers do not shrink here, so one may be longer than n and hold values of an earlier
        // call. Code using them has to carry its own count.
        if (buffer.size() < n) buffer.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        buffer = {};
        return false;
    }
}

template <class... Buffers>
bool growAll(size_t n, Buffers&... buffers) {
    // The fold stops at the first failure; buffers before it stay grown and those after it are
    // untouched.
    return (grow(buffers, n) && ...);
}

double sign(double v) {
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// Slope in degrees of a step (dx, dz); a vertical step is +90 going down, else -90.
double slopeDegrees(double dx, double dz) {
    // Handled apart because dz / dx would divide by zero. Depth grows downwards, so a positive
    // slope means the bottom falls away along the walk.
    if (dx == 0) return dz > 0 ? 90.0 : -90.0;
    return std::atan(dz / dx) * kRadiansToDegrees;
}

// The end slope of Fritsch-Carlson's three-point formula with its two limits.
double endSlope(double h0, double h1, double d0, double d1) {
    // With both widths 1, secants 1 and 4 give -0.5, which runs against the first secant and
    // becomes 0. Secants 1 and -4 give 3.5, which is cut to 3.
    double s = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (sign(s) != sign(d0)) s = 0;
    else if (sign(d0) != sign(d1) && std::fabs(s) > std::fabs(3 * d0)) s = 3 * d0;
    return s;
}

// Merges the sorted runs first..middle and middle + 1..last, both ends included, moving each index
// along with its key. Of equal keys the right one goes first, so the sort is not stable and
// callers must not rely on the order of equals.
void merge(int first, int middle, int last, std::span<double> keys, std::span<double> scratchKeys,
           std::span<int32_t> index, std::span<int32_t> scratchIndex) {
    int left = first, right = middle + 1, out = first;
    while (left <= middle && right <= last) {
        if (keys[left] < keys[right]) {
            scratchKeys[out] = keys[left];
            scratchIndex[out++] = index[left++];
        } else {
            scratchKeys[out] = keys[right];
            scratchIndex[out++] = index[right++];
        }
    }
    while (left <= middle) {
        scratchKeys[out] = keys[left];
        scratchIndex[out++] = index[left++];
    }
    while (right <= last) {
        scratchKeys[out] = keys[right];
        scratchIndex[out++] = index[right++];
    }
    for (int i = first; i <= last; ++i) {
        keys[i] = scratchKeys[i];
        index[i] = scratchIndex[i];
    }
}

}  // namespace

// Sorts keys[first..last], last included, so a caller passes count - 1. If index starts as 0, 1, 2
// and so on, index[i] afterwards tells where keys[i] stood before, which lets other arrays stay
// unsorted. The scratch spans are addressed at the same positions and must reach as far as last.
void mergeSortIndexed(int first, int last, std::span<double> keys, std::span<double> scratchKeys,
                      std::span<int32_t> index, std::span<int32_t> scratchIndex) {
    if (first >= last) return;
    const int middle = first + (last - first) / 2;
    mergeSortIndexed(first, middle, keys, scratchKeys, index, scratchIndex);
    mergeSortIndexed(middle + 1, last, keys, scratchKeys, index, scratchIndex);
    merge(first, middle, last, keys, scratchKeys, index, scratchIndex);
}

// Piecewise cubic interpolation that does not overshoot between the points. x must be strictly
// increasing, which is not checked: equal neighbours would divide by a zero width. Returns 0,
// kKernelInvalidInput, or -1 when memory runs out.
int pchipInterpolate(std::span<const double> x, std::span<const double> y, std::span<const double> queries,
                     std::span<double> out, KernelWork& work) {
    const size_t n = x.size();
    // Three points are the least that work, since either end slope is taken from two intervals.
    if (n < 3 || y.size() != n || out.size() < queries.size()) return kKernelInvalidInput;
    if (!growAll(n, work.widths, work.secants, work.slopes) || !grow(work.coefficients, 4 * n)) return -1;
    double* h = work.widths.data();
    double* delta = work.secants.data();
    double* slope = work.slopes.data();
    for (size_t i = 0; i + 1 < n; ++i) {
        h[i] = x[i + 1] - x[i];
        delta[i] = (y[i + 1] - y[i]) / h[i];
    }
    std::fill(slope, slope + n, 0.0);
    for (size_t k = 0; k + 2 < n; ++k) {
        // Where the secants change sign or one is 0, the slope stays 0; this keeps a peak or a
        // flat stretch from overshooting.
        if (!(delta[k] * delta[k + 1] > 0)) continue;
        const double hs = h[k] + h[k + 1];
        // A weighted harmonic mean of the two secants, which leans to the smaller one. Widths of 1
        // make both weights 0.5, and secants 1 and 4 give 1 / (0.5 * 0.25 + 0.5 * 1) = 1.6. The
        // sign comes from the secants in the denominator.
        const double w1 = (h[k] + hs) / (3 * hs);
        const double w2 = (hs + h[k + 1]) / (3 * hs);
        const double dmax = std::max(std::fabs(delta[k]), std::fabs(delta[k + 1]));
        const double dmin = std::min(std::fabs(delta[k]), std::fabs(delta[k + 1]));
        slope[k + 1] = dmin / (w1 * delta[k] / dmax + w2 * delta[k + 1] / dmax);
    }
    slope[0] = endSlope(h[0], h[1], delta[0], delta[1]);
    // The same formula seen from the far end, hence the reversed order of widths and secants.
    slope[n - 1] = endSlope(h[n - 2], h[n - 3], delta[n - 2], delta[n - 3]);
    // The cubic of interval i in t = q - x_i: c3 t^3 + c2 t^2 + c1 t + c0.
    double* c = work.coefficients.data();
    for (size_t i = 0; i + 1 < n; ++i) {
        // Chosen so that the cubic meets y and the slope at both ends of the interval; at t = h
        // the terms add up to y[i] + delta[i] * h[i], the next point.
        const double a = (slope[i + 1] - delta[i]) / h[i];
        const double b = (delta[i] - slope[i]) / h[i];
        c[4 * i] = (a - b) / h[i];
        c[4 * i + 1] = 2 * b - a;
        c[4 * i + 2] = slope[i];
        c[4 * i + 3] = y[i];
    }
    // Interval of a query: the last x_j below it, j at most n - 3, and n - 2 beyond x_{n-2};
    // outside [x_0, x_{n-1}] the first or last cubic extrapolates.
    const auto inner = x.subspan(1, n - 3);
    for (size_t k = 0; k < queries.size(); ++k) {
        const double q = queries[k];
        // With x = 0, 1, 2, 3, 4 the search runs over 1 and 2: a query of 2.5 gives j = 2, and 3.5
        // is moved to j = 3 by the next line. A query on a point uses the interval to its left,
        // where the cubic has the same value.
        size_t j = static_cast<size_t>(std::lower_bound(inner.begin(), inner.end(), q) - inner.begin());
        if (q > x[n - 2]) j = n - 2;
        const double t = q - x[j];
        const double* cj = c + 4 * j;
        out[k] = ((cj[0] * t + cj[1]) * t + cj[2]) * t + cj[3];
    }
    return 0;
}

// Fills the result in order of growing distance from the sonar, with across and depth in the
// grid's frame and a weight from 0 to 1. Missing scratch space is reported as an allocation
// failure.
void illuminateProfile(int channel, std::span<const double> grid, std::span<const double> depths,
                       double incidenceOffset, double maxAngle, VirtualSonar sonar, ProfileResult& result,
                       KernelWork* work) {
    result.reset(kKernelValid);
    const size_t n = grid.size();
    if (n == 0 || depths.size() != n || (channel != 0 && channel != 1)) return result.reset(kKernelInvalidInput);
    if (!work) return result.reset(kKernelAllocationFailure);
    if (!growAll(n, work->walkDx, work->walkDz, work->lookAngle, work->slope, work->walkIndex))
        return result.reset(kKernelAllocationFailure);

    // Walk away from the virtual sonar, keeping the points it can see below itself within
    // the maximum look angle.
    size_t kept = 0;
    auto visit = [&](size_t i) {
        const double dx = channel == 1 ? grid[i] - sonar.across : sonar.across - grid[i];
        const double dz = depths[i] - sonar.depth;
        const double angle = std::atan(dx / dz) * kRadiansToDegrees;
        // The angle is 0 straight down and nears 90 at the sonar's own depth. Points above the
        // sonar need the dz test, since their angle is negative. The negated form also drops a
        // point at the sonar itself, where 0 / 0 is NaN.
        if (!(dz >= 0 && angle <= maxAngle)) return;
        work->walkDx[kept] = dx;
        work->walkDz[kept] = dz;
        work->lookAngle[kept] = angle;
        work->walkIndex[kept++] = static_cast<int32_t>(i);
    };
    // Channel 1 looks towards larger across values and channel 0 towards smaller ones, so the grid
    // is walked in opposite directions. The shadow test below depends on the nearest point coming
    // first.
    if (channel == 1) {
        for (size_t i = 0; i < n; ++i)
            if (grid[i] >= sonar.across) visit(i);
    } else {
        for (size_t i = n; i-- > 0;)
            if (grid[i] <= sonar.across) visit(i);
    }
    // A slope takes two points. Seeing fewer is no error, and the status stays valid.
    if (kept < 2) return;

    const double* dx = work->walkDx.data();
    const double* dz = work->walkDz.data();
    double* s = work->slope.data();
    s[0] = slopeDegrees(dx[1] - dx[0], dz[1] - dz[0]);
    s[kept - 1] = slopeDegrees(dx[kept - 1] - dx[kept - 2], dz[kept - 1] - dz[kept - 2]);
    // Inner points take the slope between their two neighbours; the ends above have one neighbour
    // only.
    for (size_t i = 1; i + 1 < kept; ++i) s[i] = slopeDegrees((dx[i + 1] - dx[i - 1]) / 2, (dz[i + 1] - dz[i - 1]) / 2);

    if (!grow(result.across, kept) || !grow(result.depth, kept) || !grow(result.weight, kept)) {
        result.across = {};
        result.depth = {};
        result.weight = {};
        return result.reset(kKernelAllocationFailure);
    }
    // A point is in shadow when a point nearer the sonar is seen at the same or a steeper
    // look angle.
    double steepest = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < kept; ++i) {
        // Look angles 10, 30, 25, 30, 35 leave the third and fourth points in shadow and the fifth
        // visible again.
        const bool shadowed = i > 0 && steepest >= work->lookAngle[i];
        steepest = std::max(steepest, work->lookAngle[i]);
        // With an offset of 45 a flat bottom weighs 0.5, one rising at 45 degrees away from the
        // sonar 1, and one falling at 45 degrees 0. Without the limit of 90 a steeper fall would
        // gain weight again: 60 degrees would give 0.067.
        const double incidence = std::min(std::fabs(incidenceOffset + s[i]), 90.0) * kDegreesToRadians;
        const double cosine = std::cos(incidence);
        result.across[i] = channel == 1 ? sonar.across + dx[i] : sonar.across - dx[i];
        result.depth[i] = sonar.depth + dz[i];
        result.weight[i] = shadowed ? 0.0 : cosine * cosine;
    }
    result.count = kept;
}

// A failure before the illumination puts the same status into both channels, so a caller does not
// find one of them filled from a refused ping.
void buildBottomProfile(const SoundingArrays& port, const SoundingArrays& starboard, const ProfileParameters& p,
                        ProfileResult& channel0, ProfileResult& channel1, KernelWork* work) {
    channel0.reset(kKernelValid);
    channel1.reset(kKernelValid);
    auto fail = [&](int status) {
        channel0.reset(status);
        channel1.reset(status);
    };
    if (port.count() == 0 || starboard.count() == 0 || !port.consistent() || !starboard.consistent())
        return fail(kKernelInvalidInput);
    if (!work) return fail(kKernelAllocationFailure);
    const size_t q = port.count() + starboard.count();
    if (!growAll(q, work->pairX, work->pairZ, work->scratchX, work->mergedX, work->mergedZ, work->order,
                 work->scratchOrder))
        return fail(kKernelAllocationFailure);

    // The usable soundings, port then starboard, rotated by the roll into the level frame.
    const double r = p.roll * kDegreesToRadians;
    // At a roll of 10 degrees a sounding 10 m straight below moves to -1.736 across and 9.848
    // deep.
    const double cr = std::cos(r), sr = std::sin(r);
    size_t kept = 0;
    for (const SoundingArrays* side : {&port, &starboard}) {
        for (size_t i = 0; i < side->count(); ++i) {
            // Range and angle are judged as measured, before the roll is applied. Written as a
            // negation so that a NaN is dropped too.
            if (!(side->range[i] <= p.maxRange && std::fabs(side->angle[i]) <= p.maxAngle)) continue;
            const double x = side->across[i], z = side->depth[i];
            work->pairX[kept] = cr * x - sr * z;
            work->pairZ[kept] = sr * x + cr * z;
            work->order[kept] = static_cast<int32_t>(kept);
            ++kept;
        }
    }
    if (kept == 0) return fail(kKernelInvalidInput);
    // Only pairX is reordered; pairZ stays in place and is reached through order.
    mergeSortIndexed(0, static_cast<int>(kept) - 1, work->pairX, work->scratchX, work->order, work->scratchOrder);

    // Pairs at one across-track position become the shallowest of them.
    size_t merged = 0;
    for (size_t i = 0; i < kept; ++i) {
        const double x = work->pairX[i];
        const double z = work->pairZ[static_cast<size_t>(work->order[i])];
        // Besides choosing a depth, this makes mergedX strictly increasing, as pchipInterpolate
        // requires.
        if (merged > 0 && work->mergedX[merged - 1] == x) {
            work->mergedZ[merged - 1] = std::min(work->mergedZ[merged - 1], z);
            continue;
        }
        work->mergedX[merged] = x;
        work->mergedZ[merged++] = z;
    }
    if (merged < 3) return fail(kKernelInvalidInput);

    // The grid, refused when it is not finite or larger than the kernel makes.
    const double first = work->mergedX[0];
    // From -20 to 20.02 at a step of 0.05 this is 800.4, so 801 points with the last at 20.0. The
    // tests below refuse a NaN or infinite count before it is cast to an integer.
    const double steps = (work->mergedX[merged - 1] - first) / p.gridStep;
    if (!(p.gridStep > 0) || !(steps >= 0) || !(steps < static_cast<double>(kMaxGridPoints)))
        return fail(kKernelInvalidInput);
    const size_t points = static_cast<size_t>(steps) + 1;
    if (!growAll(points, work->grid, work->gridDepth)) return fail(kKernelAllocationFailure);
    for (size_t k = 0; k < points; ++k) work->grid[k] = first + static_cast<double>(k) * p.gridStep;
    const std::span<const double> grid(work->grid.data(), points);
    const std::span<double> depths(work->gridDepth.data(), points);
    const int interpolated = pchipInterpolate(std::span<const double>(work->mergedX.data(), merged),
                                              std::span<const double>(work->mergedZ.data(), merged), grid, depths,
                                              *work);
    if (interpolated != 0) return fail(interpolated);

    // grid and depths point into the same work, which holds because illuminateProfile resizes
    // neither of those two buffers. The second call overwrites the walk of the first, whose
    // outcome is already in channel1.
    illuminateProfile(1, grid, depths, p.incidenceOffset, p.maxAngle, p.channel1, channel1, work);
    illuminateProfile(0, grid, depths, p.incidenceOffset, p.maxAngle, p.channel0, channel0, work);
}

void synthesizeTrace(std::span<const double> across, std::span<const double> depth, std::span<const double> weight,
                     VirtualSonar sonar, double soundSpeed, double sampleRate, double gridStep, TraceResult& trace,
                     KernelWork* work) {
    trace.reset(kKernelValid);
    const size_t n = across.size();
    if (n < 1 || depth.size() != n || weight.size() != n || !(soundSpeed > 0) || !(sampleRate > 0) ||
        !(gridStep > 0))
        return trace.reset(kKernelInvalidInput);
    if (!work) return trace.reset(kKernelAllocationFailure);

    // In these units the bin number of a range is simply range / gridStep: 10 m at 0.05 m is bin
    // 200.
    const double tau = 2 * gridStep / soundSpeed;  // two-way time of one grid step
    auto binOf = [&](size_t i) {
        const double range = std::hypot(depth[i] - sonar.depth, across[i] - sonar.across);
        return std::round((2 * range / soundSpeed) / tau);
    };
    // B bins, bin b at time tau x (b + 1); a trace longer than a header can announce (or a
    // range that is not a number) is refused.
    const double lastBin = binOf(n - 1);
    const double sampleCount = std::trunc(tau * (lastBin + 1) * sampleRate) + 1;
    if (!(lastBin >= 0) || !(lastBin < static_cast<double>(kMaxTraceSamples)) ||
        !(sampleCount <= static_cast<double>(kMaxTraceSamples)))
        return trace.reset(kKernelInvalidInput);
    const auto bins = static_cast<size_t>(lastBin) + 1;
    const auto samples = static_cast<size_t>(sampleCount);
    if (!grow(work->bins, bins) || !grow(trace.samples, samples)) return trace.reset(kKernelAllocationFailure);

    double* v = work->bins.data();
    // The buffer still holds the previous trace, and bins that no point falls into must read 0.
    std::fill(v, v + bins, 0.0);
    for (size_t i = 0; i < n; ++i) {
        // Bin b stands for time tau x (b + 1), hence the 1 taken off. A point less than half a
        // step away rounds to 0 and is dropped, as is one beyond the last bin. When several points
        // share a bin, the last in the walk wins.
        const double b = binOf(i) - 1;
        if (b >= 0 && b < static_cast<double>(bins)) v[static_cast<size_t>(b)] = weight[i];
    }
    // Sample j at time j / fs, in bin units u = t / tau - 1 (bin b at u = b); a sample within
    // a billionth of a bin of a bin time counts as on it.
    constexpr double kOnBin = 1e-9;
    const double last = static_cast<double>(bins - 1);
    for (size_t j = 0; j < samples; ++j) {
        // With a tau of 1/15000 s and 10000 Hz, sample 3 has u = 3.5 and takes the mean of bins 3
        // and 4. Sample 0 has u = -1 and stays 0.
        const double u = (static_cast<double>(j) / sampleRate) / tau - 1;
        double value = 0;
        if (u >= -kOnBin && u <= last + kOnBin) {
            // The tolerance lets u fall slightly outside, and a negative value must not reach the
            // cast to size_t.
            const double clamped = std::clamp(u, 0.0, last);
            const auto b0 = static_cast<size_t>(clamped);
            const double fraction = clamped - static_cast<double>(b0);
            // The last bin has no right neighbour, so its value is taken as it is instead of
            // reading past the end.
            value = b0 + 1 < bins ? v[b0] + (v[b0 + 1] - v[b0]) * fraction : v[b0];
        }
        trace.samples[j] = value;
    }
    trace.count = samples;
}

}  // namespace qv::gapfill

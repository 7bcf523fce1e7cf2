#pragma once
// The numeric kernel of the nadir gap filler: the port and starboard soundings of one ping
// become an evenly gridded across-track seabed profile, each of two virtual side-scan sonars
// looks at it (a backscatter weight with shadowing per profile point), and each view is
// resampled into a side-scan trace in two-way travel time.
//
// Positions are metres relative to the towfish, across-track positive to starboard, depth
// positive downwards; angles in degrees. Buffers live in the work record and the result
// records and are reused from ping to ping (they only grow). Results carry a status instead
// of throwing; nothing here reports to the operator.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::gapfill {

inline constexpr int kKernelValid = 0;
inline constexpr int kKernelAllocationFailure = -1;
inline constexpr int kKernelInvalidInput = -2;

// The largest profile grid and trace the kernel makes: a corrupt input (a tiny grid step, a
// huge range or sample rate) is refused rather than allowed to demand unbounded memory. A
// trace never holds more samples than a ping header's 20-bit count can announce.
inline constexpr size_t kMaxGridPoints = 65536;
inline constexpr size_t kMaxTraceSamples = 0xFFFFF;

struct VirtualSonar {
    double across = 0;
    double depth = 0;
};

// Reusable buffers of the kernel.
struct KernelWork {
    // Profile building: kept pairs, their sort scratch, the merged pairs, the grid.
    std::vector<double> pairX, pairZ, scratchX, mergedX, mergedZ, grid, gridDepth;
    std::vector<int32_t> order, scratchOrder;
    // Interpolation: interval widths, secants, slopes and the cubic of each interval.
    std::vector<double> widths, secants, slopes, coefficients;
    // Illumination: the walked points.
    std::vector<double> walkDx, walkDz, lookAngle, slope;
    std::vector<int32_t> walkIndex;
    // Trace synthesis: bin values.
    std::vector<double> bins;
};

// One virtual sonar's view of the profile: across-track position, depth and backscatter
// weight per kept point, in walking order (away from the virtual sonar).
struct ProfileResult {
    std::vector<double> across, depth, weight;
    size_t count = 0;
    int status = kKernelValid;
    void reset(int newStatus) {
        count = 0;
        status = newStatus;
    }
};

struct TraceResult {
    std::vector<double> samples;
    size_t count = 0;
    int status = kKernelValid;
    void reset(int newStatus) {
        count = 0;
        status = newStatus;
    }
};

// One side's usable soundings: slant range (m), beam angle, across-track and depth, one
// entry each per sounding.
struct SoundingArrays {
    std::span<const double> range, angle, across, depth;
    size_t count() const { return range.size(); }
    bool consistent() const {
        return angle.size() == range.size() && across.size() == range.size() && depth.size() == range.size();
    }
};

struct ProfileParameters {
    double roll = 0;             // degrees, rotates the soundings into the level frame
    double gridStep = 0.05;      // m
    double incidenceOffset = 45; // nominal incidence added to the local slope
    double maxRange = 65;        // soundings with a longer slant range are not used
    double maxAngle = 80;        // nor those at a larger beam angle; nor points seen steeper
    VirtualSonar channel1;       // port-side virtual sonar, looks to starboard
    VirtualSonar channel0;       // starboard-side virtual sonar, looks to port
};

// Grids the soundings of both sides and illuminates the grid from both virtual sonars.
// A ping with fewer than three distinct across-track positions gives no profile (both
// results invalid input): the interpolation's end slopes need two intervals.
void buildBottomProfile(const SoundingArrays& port, const SoundingArrays& starboard, const ProfileParameters& p,
                        ProfileResult& channel0, ProfileResult& channel1, KernelWork* work);

// The profile as virtual sonar `channel` (0 or 1) at `sonar` sees it.
void illuminateProfile(int channel, std::span<const double> grid, std::span<const double> depths,
                       double incidenceOffset, double maxAngle, VirtualSonar sonar, ProfileResult& result,
                       KernelWork* work);

// A trace in two-way time from a profile: one bin per grid step of range, linearly
// resampled at the sample rate.
void synthesizeTrace(std::span<const double> across, std::span<const double> depth, std::span<const double> weight,
                     VirtualSonar sonar, double soundSpeed, double sampleRate, double gridStep, TraceResult& trace,
                     KernelWork* work);

// Monotone piecewise cubic Hermite interpolation (Fritsch-Carlson) of (x, y), x strictly
// increasing, at the query points. 0; -1 when a buffer cannot be had; -2 with fewer than
// three points.
int pchipInterpolate(std::span<const double> x, std::span<const double> y, std::span<const double> queries,
                     std::span<double> out, KernelWork& work);

// Sorts keys[first..last] ascending with the index array moving alongside. Of two equal
// keys the right run's comes first.
void mergeSortIndexed(int first, int last, std::span<double> keys, std::span<double> scratchKeys,
                      std::span<int32_t> index, std::span<int32_t> scratchIndex);

}  // namespace qv::gapfill

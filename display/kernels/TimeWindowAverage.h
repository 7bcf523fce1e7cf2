#pragma once
// The mean of the values that arrived within the last few seconds of their own time stamps.
// Each user owns its own; no lock: one thread at a time.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace qv {

class TimeWindowAverage {
public:
    static constexpr double kDefaultWindowSeconds = 10.0;
    // Time stamps that stop advancing would otherwise keep every sample: beyond this many the
    // oldest goes first.
    static constexpr std::size_t kMaxSamples = 65536;

    // Drops the samples older than one window before the new one (strictly older), appends
    // it and returns the mean of what is kept. A value that is not a finite number is not
    // kept (it would stay in the sum after it left); the mean of what is kept is returned,
    // NaN while nothing is.
    double add(uint32_t seconds, uint32_t nanoseconds, double value);
    // Forgets every sample; the window stays.
    void clear();
    // A window above 0 s replaces the current one; anything else is ignored.
    void setWindow(double seconds);

    double window() const { return window_; }
    std::size_t size() const { return samples_.size(); }

private:
    double mean() const;

    struct Sample {
        uint32_t seconds;
        uint32_t nanoseconds;
        double value;
    };
    std::deque<Sample> samples_;
    double window_ = kDefaultWindowSeconds;
    double sum_ = 0;
};

}  // namespace qv

#pragma once
// The mean of the values that arrived within the last few seconds (10 s unless set). Only
// the oldest sample is compared with the newest time: a sample stamped earlier than the one
// ahead of it stays until that one goes. Each user owns its instance; no lock.

#include <cstdint>
#include <cstddef>
#include <deque>

namespace qv {

class TimeWindowAverage {
public:
    static constexpr double kDefaultWindowSeconds = 10.0;

    // Drops the samples older than the window before the new time, appends the value and
    // returns the mean of what is held (from the running sum).
    double add(uint32_t seconds, uint32_t nanoseconds, double value);
    // Empties the queue; the window stays.
    void clear();
    // Values not above 0 leave the window as it was.
    void setWindow(double seconds);

    double window() const { return window_; }
    size_t size() const { return samples_.size(); }

private:
    struct Sample {
        uint32_t seconds;
        uint32_t nanoseconds;
        double value;
    };
    static double timeOf(uint32_t seconds, uint32_t nanoseconds) { return seconds + nanoseconds / 1e9; }

    std::deque<Sample> samples_;
    double window_ = kDefaultWindowSeconds;
    double sum_ = 0;
};

}  // namespace qv

#include "display/kernels/TimeWindowAverage.h"

#include <cmath>
#include <limits>

namespace qv {

namespace {

double secondsOf(uint32_t seconds, uint32_t nanoseconds) { return seconds + nanoseconds / 1e9; }

}  // namespace

double TimeWindowAverage::add(uint32_t seconds, uint32_t nanoseconds, double value) {
    if (!std::isfinite(value)) return mean();
    const double t = secondsOf(seconds, nanoseconds);
    // Only the front is compared: an older sample behind a newer front waits for it to go.
    while (!samples_.empty() && t > secondsOf(samples_.front().seconds, samples_.front().nanoseconds) + window_) {
        sum_ -= samples_.front().value;
        samples_.pop_front();
    }
    if (samples_.size() >= kMaxSamples) {
        sum_ -= samples_.front().value;
        samples_.pop_front();
    }
    samples_.push_back({seconds, nanoseconds, value});
    sum_ += value;
    // Finite values whose sum overflowed: once the large ones left, the sum is made afresh.
    if (!std::isfinite(sum_)) {
        sum_ = 0;
        for (const Sample& s : samples_) sum_ += s.value;
    }
    return mean();
}

double TimeWindowAverage::mean() const {
    if (samples_.empty()) return std::numeric_limits<double>::quiet_NaN();
    return sum_ / static_cast<double>(samples_.size());
}

void TimeWindowAverage::clear() {
    samples_.clear();
    sum_ = 0;
}

void TimeWindowAverage::setWindow(double seconds) {
    if (seconds > 0) window_ = seconds;
}

}  // namespace qv

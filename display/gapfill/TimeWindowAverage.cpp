/*
 * Keeps timed values in a queue with their running sum, so that a new mean needs only the arriving
 * and expiring values.
 */
#include "display/gapfill/TimeWindowAverage.h"

namespace qv {

double TimeWindowAverage::add(uint32_t seconds, uint32_t nanoseconds, double value) {
    const double t = timeOf(seconds, nanoseconds);
    // A sample exactly one window old stays: with 10 s, time 20 keeps one from 10.
    while (!samples_.empty() && t > timeOf(samples_.front().seconds, samples_.front().nanoseconds) + window_) {
        sum_ -= samples_.front().value;
        samples_.pop_front();
    }
    samples_.push_back({seconds, nanoseconds, value});
    sum_ += value;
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

#pragma once
// What a bench run on a shared machine prints beside its figures: the machine's load, and the
// median and range of a figure measured several times in the one run (the median stands up to
// the other work of the machine better than one measurement or the mean).

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace qv::bench {

// The machine's load average over the last minute, as /proc/loadavg says; -1 unknown.
inline double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

// Median, least and greatest of the values; all 0 when there are none.
inline Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// Prints the median under `name` and the range under "<name> min" and "<name> max".
inline void setSpread(benchmark::State& state, const std::string& name, const std::vector<double>& values) {
    const Spread s = spreadOf(values);
    state.counters[name] = s.median;
    state.counters[name + " min"] = s.min;
    state.counters[name + " max"] = s.max;
}

}  // namespace qv::bench

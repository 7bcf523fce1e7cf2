// Sentences per second of the navigation parser over the logs of real devices (a depth sounder
// with GPS, a fishing sonar's GPS, a heading GNSS receiver, an RTK receiver: the NMEA logs kept
// beside the project in shared/data/nmea, every sentence line of all four, repeated), beside a
// lean C parser that only checks the checksum, cuts the sentence into its fields and converts
// every field with strtod: the speed to beat. Both read the same lines in the same run.
//
// Prints each one's sentences a second, the parser's "accepted" share (sentences it took a
// value from), the ratio "ratio to strtod parser" and the goal "goal ratio" (1.25).

#include "navigation/parser/NavParserState.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace qv::nav;
using Clock = std::chrono::steady_clock;

constexpr double kGoalRatio = 1.25;
constexpr size_t kLines = 20'000;
const char* const kLogs[] = {"sounder.log", "humminbird-M37.log", "hemi.log", "nmea-rtk.log"};

// The folder of the logs: the project's neighbour shared/data/nmea, else the excerpts kept with
// the tests.
std::filesystem::path logFolder() {
    const std::filesystem::path shared = std::filesystem::path(QV_SOURCE_DIR) / ".." / "shared" / "data" / "nmea";
    if (std::filesystem::exists(shared / kLogs[0])) return shared;
    return std::filesystem::path(QV_SOURCE_DIR) / "tests" / "data" / "nmea";
}

// Every sentence line of the logs, each ending in CR LF as a serial reader hands it on, the
// whole repeated up to kLines lines.
const std::vector<std::string>& lines() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> once;
        const auto folder = logFolder();
        std::printf("logs: %s\n", folder.string().c_str());
        for (const char* name : kLogs) {
            std::ifstream in(folder / name);
            for (std::string line; std::getline(in, line);) {
                while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
                if (line.empty() || line[0] == '#') continue;
                once.push_back(line + "\r\n");
            }
        }
        std::printf("%zu sentences in the logs\n", once.size());
        std::fflush(stdout);
        std::vector<std::string> repeated;
        repeated.reserve(kLines);
        while (!once.empty() && repeated.size() < kLines) repeated.push_back(once[repeated.size() % once.size()]);
        return repeated;
    }();
    return all;
}

// The baseline: checksum, cut at commas, strtod every field into an array.
int leanParse(const char* line, double* out, int capacity) {
    if (line[0] != '$') return -1;
    unsigned sum = 0;
    const char* p = line + 1;
    while (*p && *p != '*') sum ^= static_cast<unsigned char>(*p++);
    if (*p != '*' || std::strtoul(p + 1, nullptr, 16) != sum) return -1;
    int n = 0;
    const char* f = std::strchr(line, ',');
    while (f && n < capacity) {
        ++f;
        char* end = nullptr;
        const double v = std::strtod(f, &end);
        if (end != f) out[n++] = v;
        f = std::strchr(f, ',');
    }
    return n;
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void BM_NavParserBesideStrtod(benchmark::State& state) {
    const auto& log = lines();
    NavParserState st;
    st.setOptions(kOptionTimeFromPositions);
    int32_t seconds = 1000;
    int64_t accepted = 0, converted = 0;
    double parserSeconds = 0, leanSeconds = 0;
    double fields[32];
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const std::string& l : log) {
            accepted += st.parseSentence(NavSourceDescriptor{0, 3, 1, 0, 0}, l, seconds, 0) != 0;
        }
        const double parsed = secondsSince(t0);
        parserSeconds += parsed;
        ++seconds;
        t0 = Clock::now();
        for (const std::string& l : log) converted += leanParse(l.c_str(), fields, 32);
        benchmark::DoNotOptimize(fields);
        leanSeconds += secondsSince(t0);
        state.SetIterationTime(parsed);
    }
    benchmark::DoNotOptimize(converted);
    const double sentences = static_cast<double>(state.iterations()) * static_cast<double>(log.size());
    state.counters["parser sentences/s"] = sentences / parserSeconds;
    state.counters["strtod parser sentences/s"] = sentences / leanSeconds;
    state.counters["accepted"] = static_cast<double>(accepted) / sentences;
    state.counters["ratio to strtod parser"] = leanSeconds / parserSeconds;
    state.counters["goal ratio"] = kGoalRatio;
}
BENCHMARK(BM_NavParserBesideStrtod)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

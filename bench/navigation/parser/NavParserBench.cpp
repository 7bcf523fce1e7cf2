// Sentences per second of the navigation parser over the logs of real devices (every *.log in
// bench/navigation/parser/logs: a depth sounder with GPS, a fishing sonar's GPS, a heading GNSS
// receiver, an RTK receiver; without them the bench ends with an error), each log on its own
// and all of them together, beside
// a lean splitter that only checks the checksum, cuts the sentence into its fields and converts
// every field with std::from_chars (no locale, no allocation): the speed to beat. A parser at
// 1.4 times that splitter is at or above a well-known C NMEA parser on the sentences both accept.
// Both read the same lines in the same run.
//
// Prints each one's sentences a second, the parser's "accepted" share (sentences it took a
// value from), the ratio "ratio on accepted lines" (both over only the lines the parser takes a
// value from: the goal's ratio, since a line refused at its checksum or id costs the parser
// little and says nothing of its speed), the goal "goal ratio" (1.4), and beside them
// "ratio on all lines".

#include "navigation/parser/NavParserState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qv::nav;
using Clock = std::chrono::steady_clock;

constexpr double kGoalRatio = 1.4;
constexpr size_t kLines = 20'000;

// The folder of the logs, kept with the bench.
std::filesystem::path logFolder() { return std::filesystem::path(QV_SOURCE_DIR) / "bench" / "navigation" / "parser" / "logs"; }

// The names of every log in the folder, in order.
std::vector<std::string> logNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(logFolder())) {
        if (e.path().extension() == ".log") names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every sentence line of the named logs, each ending in CR LF as a serial reader hands it on,
// the whole repeated up to kLines lines.
std::vector<std::string> lines(const std::vector<std::string>& names) {
    std::vector<std::string> once;
    const auto folder = logFolder();
    for (const std::string& name : names) {
        std::ifstream in(folder / name);
        for (std::string line; std::getline(in, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            once.push_back(line + "\r\n");
        }
    }
    std::vector<std::string> repeated;
    repeated.reserve(kLines);
    while (!once.empty() && repeated.size() < kLines) repeated.push_back(once[repeated.size() % once.size()]);
    return repeated;
}

// The baseline: checksum, cut at commas, std::from_chars every field into an array.
int leanParse(std::string_view line, double* out, int capacity) {
    if (line.empty() || line[0] != '$') return -1;
    const size_t star = line.find('*', 1);
    if (star == std::string_view::npos) return -1;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
    unsigned given = 0;
    const char* end = line.data() + line.size();
    if (std::from_chars(line.data() + star + 1, end, given, 16).ec != std::errc() || given != sum) return -1;
    int n = 0;
    const char* f = static_cast<const char*>(std::memchr(line.data(), ',', star));
    const char* const fieldsEnd = line.data() + star;
    while (f != nullptr && n < capacity) {
        ++f;
        double v;
        if (std::from_chars(f, fieldsEnd, v).ec == std::errc()) out[n++] = v;
        f = static_cast<const char*>(std::memchr(f, ',', static_cast<size_t>(fieldsEnd - f)));
    }
    return n;
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Seconds of the parser and of the splitter over the lines, each once.
struct PassSeconds {
    double parser = 0;
    double splitter = 0;
};

PassSeconds timePasses(NavParserState& st, const std::vector<std::string>& log, int32_t seconds, int64_t& accepted,
                       int64_t& converted) {
    PassSeconds t;
    double fields[32];
    auto t0 = Clock::now();
    for (const std::string& l : log) accepted += st.parseSentence(NavSourceDescriptor{0, 3, 1, 0, 0}, l, seconds, 0) != 0;
    t.parser = secondsSince(t0);
    t0 = Clock::now();
    for (const std::string& l : log) converted += leanParse(l, fields, 32);
    benchmark::DoNotOptimize(fields);
    t.splitter = secondsSince(t0);
    return t;
}

void BM_NavParserBesideFromChars(benchmark::State& state, const std::vector<std::string>& names) {
    const std::vector<std::string> log = lines(names);
    if (log.empty()) {
        state.SkipWithError("no sentences");
        return;
    }
    NavParserState st;
    st.setOptions(kOptionTimeFromPositions);
    // The lines the parser takes a value from, found once by a parser of their own.
    std::vector<std::string> taken;
    {
        NavParserState first;
        first.setOptions(kOptionTimeFromPositions);
        for (const std::string& l : log)
            if (first.parseSentence(NavSourceDescriptor{0, 3, 1, 0, 0}, l, 999, 0) != 0) taken.push_back(l);
    }
    if (taken.empty()) {
        state.SkipWithError("the parser took no sentence");
        return;
    }
    int32_t seconds = 1000;
    int64_t accepted = 0, acceptedOfTaken = 0, converted = 0;
    PassSeconds all, onTaken;
    for (auto _ : state) {
        const PassSeconds a = timePasses(st, log, seconds++, accepted, converted);
        const PassSeconds t = timePasses(st, taken, seconds++, acceptedOfTaken, converted);
        all.parser += a.parser;
        all.splitter += a.splitter;
        onTaken.parser += t.parser;
        onTaken.splitter += t.splitter;
        state.SetIterationTime(a.parser);
    }
    benchmark::DoNotOptimize(converted);
    const double sentences = static_cast<double>(state.iterations()) * static_cast<double>(log.size());
    state.counters["parser sentences/s"] = sentences / all.parser;
    state.counters["from_chars splitter sentences/s"] = sentences / all.splitter;
    state.counters["accepted"] = static_cast<double>(accepted) / sentences;
    state.counters["ratio on accepted lines"] = onTaken.splitter / onTaken.parser;
    state.counters["goal ratio"] = kGoalRatio;
    state.counters["ratio on all lines"] = all.splitter / all.parser;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("logs: %s\n", logFolder().string().c_str());
    if (!std::filesystem::exists(logFolder() / "sounder.log")) {
        std::fprintf(stderr, "navigation_parser_bench: the logs are not in %s\n", logFolder().string().c_str());
        return 1;
    }
    const std::vector<std::string> names = logNames();
    for (const std::string& name : names) {
        benchmark::RegisterBenchmark(("NavParser/" + name).c_str(), BM_NavParserBesideFromChars,
                                     std::vector<std::string>{name})
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    }
    benchmark::RegisterBenchmark("NavParser/all logs", BM_NavParserBesideFromChars, names)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

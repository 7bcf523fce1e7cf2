// Sentences per second of the navigation parser over a mixed log of GGA, RMC, VTG, HDT, ZDA
// and DBT lines, beside a lean C parser that only checks the checksum, cuts the line at its
// commas and converts every field with strtod: the speed to beat.

#include "navigation/parser/NavParserState.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qv::nav;

std::string withChecksum(const char* body) {
    unsigned sum = 0;
    for (const char* p = body; *p; ++p) sum ^= static_cast<unsigned char>(*p);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return std::string("$") + body + tail;
}

const char* const kSentences[] = {
    "GPGGA,123519.00,4807.0381,N,01131.0002,E,1,08,0.9,545.4,M,46.9,M,,",
    "GPRMC,123519.00,A,4807.0381,N,01131.0002,E,5.25,054.75,140326,003.1,W",
    "GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A",
    "GPHDT,274.07,T",
    "GPZDA,123519.00,14,03,2026,00,00",
    "SDDBT,41.0,f,12.5,M,6.8,F",
};

// A log of the six sentences in turn, with small changes so no two lines are alike.
std::vector<std::string> mixedLog(size_t count) {
    std::vector<std::string> lines;
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string body = kSentences[i % 6];
        // The last character of the first field is a digit in every kind.
        body[body.find(',', body.find(',') + 1) - 1] = static_cast<char>('0' + (i / 6) % 10);
        lines.push_back(withChecksum(body.c_str()));
    }
    return lines;
}

const std::vector<std::string>& log() {
    static const std::vector<std::string> lines = mixedLog(6 * 1000);
    return lines;
}

// What each sentence fills: its result code, the value slots it set, and the fields the line
// holds.
void describe() {
    static bool done = false;
    if (done) return;
    done = true;
    std::printf("%-6s %6s %13s %15s\n", "kind", "result", "slots filled", "fields in line");
    for (const char* s : kSentences) {
        NavParserState st;
        st.setOptions(kOptionTimeFromPositions);
        const std::string line = withChecksum(s);
        const int r = st.parseSentence(NavSourceDescriptor{0, 3, 1, 0, 0}, line, 1000, 0);
        int slots = 0;
        for (int b = 0; b < kNavSlotCount; ++b) slots += (st.record().validMask() >> b) & 1;
        int fields = 0;
        for (char c : line) fields += c == ',';
        std::printf("%-6.3s %6d %13d %15d\n", s + 2, r, slots, fields);
    }
    std::fflush(stdout);
}

void NavParser_MixedLog(benchmark::State& state) {
    describe();
    const auto& lines = log();
    NavParserState st;
    st.setOptions(kOptionTimeFromPositions);
    int32_t seconds = 1000;
    int64_t taken = 0;
    for (auto _ : state) {
        for (const std::string& l : lines)
            taken += st.parseSentence(NavSourceDescriptor{0, 3, 1, 0, 0}, l, seconds, 0) != 0;
        ++seconds;
    }
    benchmark::DoNotOptimize(taken);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
    state.counters["understood"] =
        benchmark::Counter(static_cast<double>(taken) / (state.iterations() * lines.size()));
}
BENCHMARK(NavParser_MixedLog);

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

void LeanCParser_MixedLog(benchmark::State& state) {
    const auto& lines = log();
    double fields[32];
    int64_t converted = 0;
    for (auto _ : state) {
        for (const std::string& l : lines) converted += leanParse(l.c_str(), fields, 32);
        benchmark::DoNotOptimize(fields);
    }
    benchmark::DoNotOptimize(converted);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
    state.counters["fields/sentence"] =
        benchmark::Counter(static_cast<double>(converted) / (state.iterations() * lines.size()));
}
BENCHMARK(LeanCParser_MixedLog);

}  // namespace

BENCHMARK_MAIN();

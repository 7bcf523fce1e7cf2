// Sentences per second of the navigation parser over the logs of real devices (every *.log in
// bench/navigation/parser/logs: a depth sounder with GPS, a fishing sonar's GPS, a heading GNSS
// receiver, an RTK receiver; without them the bench ends with an error), each log on its own
// and all of them together, beside a plain parser that does the same work: the speed to beat.
//
// The plain parser is written as a small C NMEA library is: it checks the '$' and the
// checksum, cuts the sentence at its commas, picks the sentence by its three-letter id and
// converts the fields the navigation parser reads for that sentence into numbers with the same
// checks (time of day in range; latitude and longitude in range with their hemisphere letters,
// turned into minutes of arc x 10000; the unit letters of VTG; a date's day and month), storing
// them into a struct per sentence, and refuses a line where the navigation parser does. Its
// numbers go through std::from_chars (no locale, no allocation), the quickest conversion the
// library offers. It knows the sentences the logs hold (GGA, GLL, RMC, VTG, ZDA, HDT, DPT, MTW,
// DBT). What it leaves out is the navigation parser's own duty: the record of values by source,
// the kept fields and the log of sentences. A splitter that only cut and converted every field
// did less than either and made a goal of 1.4 that two logs failed while the navigation parser
// ran 2.3 to 3.1 times as fast as a well-known C parser on them.
//
// Prints each one's sentences a second, the parser's "accepted" share (sentences it took a
// value from) and the plain parser's share of those it took too ("plain parser agrees": 1 when
// both take the same lines), the ratio "ratio on accepted lines" (the plain parser's time over
// the navigation parser's on only the lines the parser takes a value from: the goal's ratio,
// since a line refused at its checksum or id costs the parser little and says nothing of its
// speed), the goal "goal ratio" (1: no slower than the plain parser), and beside them
// "ratio on all lines".

#include "navigation/parser/NavParserState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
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

constexpr double kGoalRatio = 1.0;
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

// The plain parser (see the top): what it keeps of each sentence.
struct PlainTime {
    int hour = 0, minute = 0;
    double second = 0;
};
struct PlainPosition {
    double latitude = 0, longitude = 0;  // minutes of arc x 10000, south and west negative
};
struct PlainStore {
    struct {
        PlainTime time;
        PlainPosition position;
        int quality = -1;
    } gga;
    struct {
        PlainPosition position;
        PlainTime time;
        bool timePresent = false;
    } gll;
    struct {
        PlainTime time;
        char status = 0;
        PlainPosition position;
        double knots = 0, course = 0, variation = 0;
        int day = 0, month = 0, year = 0;
    } rmc;
    struct {
        double trueCourse = 0, magnetic = 0, knots = 0, kmh = 0;
    } vtg;
    struct {
        PlainTime time;
        int day = 0, month = 0, year = 0, zoneHours = 0, zoneMinutes = 0;
    } zda;
    double heading = 0, depth = 0, offset = 0, temperature = 0, feet = 0, metres = 0, fathoms = 0;
};

constexpr int kPlainFields = 24;

template <typename T>
bool plainNumber(std::string_view f, T& v) {
    return !f.empty() && std::from_chars(f.data(), f.data() + f.size(), v).ec == std::errc();
}

bool twoDigits(std::string_view f, size_t at, int& v) {
    if (f.size() < at + 2 || f[at] < '0' || f[at] > '9' || f[at + 1] < '0' || f[at + 1] > '9') return false;
    v = (f[at] - '0') * 10 + (f[at + 1] - '0');
    return true;
}

bool plainTime(std::string_view f, PlainTime& t) {
    return twoDigits(f, 0, t.hour) && twoDigits(f, 2, t.minute) && plainNumber(f.substr(4), t.second) &&
           t.hour <= 24 && t.minute <= 60 && t.second >= 0 && t.second < 60;
}

double plainUnits(double ddmm, bool negative) {
    const double degrees = std::floor(ddmm / 100);
    const double units = std::round((degrees * 60 + (ddmm - degrees * 100)) * 10000);
    return negative ? -units : units;
}

bool plainPosition(const std::string_view* f, PlainPosition& p) {
    double lat = 0, lon = 0;
    if (!plainNumber(f[0], lat) || lat < 0 || lat > 9000 || f[1].size() != 1 || !plainNumber(f[2], lon) || lon < 0 ||
        lon > 18000 || f[3].size() != 1)
        return false;
    const char ns = f[1][0], ew = f[3][0];
    if (ns != 'N' && ns != 'S' && ns != 'n' && ns != 's') return false;
    if (ew != 'E' && ew != 'W' && ew != 'e' && ew != 'w') return false;
    p.latitude = plainUnits(lat, ns == 'S' || ns == 's');
    p.longitude = plainUnits(lon, ew == 'W' || ew == 'w');
    return true;
}

// A value and its unit letter, as VTG gives them; an empty value may stand beside its letter
// when it is not required.
bool plainValueWithUnit(std::string_view value, std::string_view unit, char letter, bool required, double& v) {
    if (unit.empty() || unit[0] != letter) return false;
    if (value.empty()) return !required;
    return plainNumber(value, v);
}

// 0 when the line is refused, else the sentence's code (as the navigation parser's result).
int plainParse(std::string_view line, PlainStore& st) {
    if (line.size() < 9 || line[0] != '$') return 0;
    const size_t star = line.find('*');
    if (star == std::string_view::npos || star + 2 >= line.size()) return 0;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
    unsigned given = 0;
    const char* const digits = line.data() + star + 1;
    if (std::from_chars(digits, digits + 2, given, 16).ptr != digits + 2 || given != sum) return 0;
    std::string_view f[kPlainFields + 1];  // f[n] empty past the last field
    int n = 0;
    for (size_t from = 1; n < kPlainFields;) {
        const size_t comma = line.find(',', from);
        const size_t end = comma == std::string_view::npos || comma > star ? star : comma;
        f[n++] = line.substr(from, end - from);
        if (end == star) break;
        from = end + 1;
    }
    if (f[0].size() != 5) return 0;
    const std::string_view id = f[0].substr(2);
    if (id == "GGA") {
        auto& g = st.gga;
        if (!plainTime(f[1], g.time) || !plainPosition(f + 2, g.position)) return 0;
        if (!plainNumber(f[6], g.quality)) g.quality = -1;
        return 4;
    }
    if (id == "GLL") {
        auto& g = st.gll;
        if (!plainPosition(f + 1, g.position)) return 0;
        g.timePresent = plainTime(f[5], g.time);
        return 4;
    }
    if (id == "RMC") {
        auto& r = st.rmc;
        if (!plainTime(f[1], r.time) || f[2].empty() || !plainPosition(f + 3, r.position)) return 0;
        r.status = f[2][0];
        plainNumber(f[7], r.knots);
        plainNumber(f[8], r.course);
        if (!(twoDigits(f[9], 0, r.day) && twoDigits(f[9], 2, r.month) && twoDigits(f[9], 4, r.year)))
            r.day = r.month = r.year = 0;
        if (!plainNumber(f[10], r.variation)) r.variation = 0;
        return 4;
    }
    if (id == "VTG") {
        auto& v = st.vtg;
        if (!plainValueWithUnit(f[1], f[2], 'T', true, v.trueCourse) || !plainValueWithUnit(f[3], f[4], 'M', false, v.magnetic) ||
            !plainValueWithUnit(f[5], f[6], 'N', true, v.knots) || !plainValueWithUnit(f[7], f[8], 'K', false, v.kmh))
            return 0;
        return 7;
    }
    if (id == "ZDA") {
        auto& z = st.zda;
        if (!plainTime(f[1], z.time)) return 0;
        if (plainNumber(f[2], z.day) && z.day >= 1 && z.day <= 31 && plainNumber(f[3], z.month) && z.month >= 1 &&
            z.month <= 12 && plainNumber(f[4], z.year)) {
            if (!plainNumber(f[5], z.zoneHours)) z.zoneHours = 0;
            if (!plainNumber(f[6], z.zoneMinutes)) z.zoneMinutes = 0;
        }
        return 5;
    }
    if (id == "HDT") return plainNumber(f[1], st.heading) ? 7 : 0;
    if (id == "DPT") return plainNumber(f[1], st.depth) && plainNumber(f[2], st.offset) ? 9 : 0;
    if (id == "MTW") return plainNumber(f[1], st.temperature) ? 8 : 0;
    if (id == "DBT") return plainNumber(f[1], st.feet) && plainNumber(f[3], st.metres) && plainNumber(f[5], st.fathoms) ? 9 : 0;
    return 0;
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Seconds of the navigation parser and of the plain parser over the lines, each once.
struct PassSeconds {
    double parser = 0;
    double plain = 0;
};

PassSeconds timePasses(NavParserState& st, PlainStore& plain, const std::vector<std::string>& log, int32_t seconds,
                       int64_t& accepted, int64_t& plainAccepted) {
    PassSeconds t;
    auto t0 = Clock::now();
    for (const std::string& l : log) accepted += st.parseSentence(NavSourceDescriptor{0, 3, 1, 0, 0}, l, seconds, 0) != 0;
    t.parser = secondsSince(t0);
    t0 = Clock::now();
    for (const std::string& l : log) plainAccepted += plainParse(l, plain) != 0;
    benchmark::ClobberMemory();
    t.plain = secondsSince(t0);
    return t;
}

void BM_NavParserBesidePlainParser(benchmark::State& state, const std::vector<std::string>& names) {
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
    int64_t accepted = 0, acceptedOfTaken = 0, plainAccepted = 0, plainAcceptedOfTaken = 0;
    PlainStore plain;
    PassSeconds all, onTaken;
    for (auto _ : state) {
        const PassSeconds a = timePasses(st, plain, log, seconds++, accepted, plainAccepted);
        const PassSeconds t = timePasses(st, plain, taken, seconds++, acceptedOfTaken, plainAcceptedOfTaken);
        all.parser += a.parser;
        all.plain += a.plain;
        onTaken.parser += t.parser;
        onTaken.plain += t.plain;
        state.SetIterationTime(a.parser);
    }
    benchmark::DoNotOptimize(plain);
    const double sentences = static_cast<double>(state.iterations()) * static_cast<double>(log.size());
    state.counters["parser sentences/s"] = sentences / all.parser;
    state.counters["plain parser sentences/s"] = sentences / all.plain;
    state.counters["accepted"] = static_cast<double>(accepted) / sentences;
    // Of the lines the navigation parser takes, the share the plain parser takes too.
    state.counters["plain parser agrees"] = static_cast<double>(plainAcceptedOfTaken) /
                                            (static_cast<double>(state.iterations()) * static_cast<double>(taken.size()));
    state.counters["plain parser accepted"] = static_cast<double>(plainAccepted) / sentences;
    state.counters["ratio on accepted lines"] = onTaken.plain / onTaken.parser;
    state.counters["goal ratio"] = kGoalRatio;
    state.counters["ratio on all lines"] = all.plain / all.parser;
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
        benchmark::RegisterBenchmark(("NavParser/" + name).c_str(), BM_NavParserBesidePlainParser,
                                     std::vector<std::string>{name})
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    }
    benchmark::RegisterBenchmark("NavParser/all logs", BM_NavParserBesidePlainParser, names)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

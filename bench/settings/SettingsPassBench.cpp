// A whole Save Configuration beside its plain equivalent: the same keys and values, section by
// section, formatted as plainly as can be ("[Section]", "Key=Value" lines appended to one
// string) and the text then written the way the pass writes its file (temporary file, data
// sync, rename). The goal: the pass at least half as fast as that, printed by name as
// plain_over_pass (the plain side's time over the pass's time) beside goal_ratio (0.5). The
// plain side does what any pass must do (make the text, put it durably on disk), so the ratio
// says what the pass's own bookkeeping costs against the least a save can cost on this disk.
// Beside it, for reference: one_write_us and write_over_pass (the write alone, without the
// formatting: that ratio follows the disk's sync time, about 0.5 on a fast disk and near 1 on a
// busy one), and pass_beyond_write_us, the pass's own cost in microseconds beyond one write.
//
// Two cases: a synthetic configuration the size of the program's own (about two thousand keys
// in a few dozen sections, every value changed each round), and the program's real Save
// Configuration of system type 75 (the file removed before each save, so every key is written
// and the file replaced). Each runs five times ("_median" is the goal's figure) and prints the
// machine's load ("load 1 min"). A third case times the program's start on a settings file of
// megabytes beside its start on an ordinary one.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/quorvane/Program.h"
#include "common/settings/IniStore.h"
#include "platform/NativePath.h"
#include "tests/apps/quorvane/ProgramStart.h"

namespace {

using qv::settings::IniDocument;
using qv::settings::IniStore;
using Clock = std::chrono::steady_clock;

constexpr int kSections = 40;
constexpr int kKeysPerSection = 52;

std::string makeFolder(const char* name) {
    std::string folder = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    return ::mkdtemp(folder.data()) ? folder : std::string();
}

// The machine's load average over the last minute; -1 unknown.
double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}

constexpr double kGoalRatio = 0.5;

// The keys and values of a settings text, section by section, in the order they stand.
struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};
struct Entries {
    std::vector<Section> sections;
    std::string eol = "\n";
};

Entries entriesOf(const std::string& text) {
    Entries out;
    if (text.find("\r\n") != std::string::npos) out.eol = "\r\n";
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            out.sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
        } else if (const size_t eq = line.find('='); eq != std::string_view::npos && !out.sections.empty()) {
            out.sections.back().entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return out;
}

// The plain formatting: a header line per section, a line per key, a blank line between
// sections, appended to one string.
std::string formatPlainly(const Entries& entries) {
    std::string text;
    for (const Section& section : entries.sections) {
        if (!text.empty()) text += entries.eol;
        text += '[';
        text += section.name;
        text += ']';
        text += entries.eol;
        for (const auto& [key, value] : section.entries) {
            text += key;
            text += '=';
            text += value;
            text += entries.eol;
        }
    }
    return text;
}

// Times the plain side: the keys and values the pass left in path formatted plainly, then
// written beside it with the pass's durability. The entries are read outside the timing.
Clock::duration timePlainFormatAndWrite(IniStore& store, const std::string& path, const std::string& beside,
                                        bool& ok, size_t& bytes) {
    const std::optional<IniDocument> document = store.readDocument(path);
    ok = ok && document.has_value();
    const Entries entries = entriesOf(document ? document->text() : std::string());
    const auto start = Clock::now();
    const std::string text = formatPlainly(entries);
    ok = store.writeWhole(beside, text) && ok;
    const auto took = Clock::now() - start;
    bytes = text.size();
    return took;
}

// Adds the figures of one case: microseconds per pass, per plain format and write and per
// write alone, and the goal's ratio.
void report(benchmark::State& state, Clock::duration passTime, Clock::duration plainTime, size_t plainBytes,
            Clock::duration writeTime, int rounds, size_t bytes) {
    auto usPerRound = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(rounds);
    };
    const double pass = usPerRound(passTime);
    const double write = usPerRound(writeTime);
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["save_pass_us"] = pass;
    state.counters["one_write_us"] = write;
    const double plain = usPerRound(plainTime);
    state.counters["plain_bytes"] = static_cast<double>(plainBytes);
    state.counters["plain_format_and_write_us"] = plain;
    state.counters["plain_over_pass"] = plain / pass;
    state.counters["goal_ratio"] = kGoalRatio;
    state.counters["write_over_pass"] = write / pass;
    // What the pass costs beyond its one write: the ratio rises and falls with the disk's
    // sync time, this does not.
    state.counters["pass_beyond_write_us"] = pass - write;
    state.counters["load 1 min"] = loadAverage();
}

// Times one write of the bytes the pass left in path, with the pass's durability.
Clock::duration timeOneWrite(IniStore& store, const std::string& path, const std::string& beside, bool& ok,
                             size_t& bytes) {
    const std::optional<IniDocument> document = store.readDocument(path);
    ok = ok && document.has_value();
    const std::string text = document ? document->text() : std::string();
    bytes = text.size();
    const auto start = Clock::now();
    ok = store.writeWhole(beside, text) && ok;
    return Clock::now() - start;
}

void savePass(IniStore& store, const std::string& path, int round) {
    IniStore::Batch pass(store);
    for (int s = 0; s < kSections; ++s) {
        const std::string section = "Section" + std::to_string(s);
        for (int k = 0; k < kKeysPerSection; ++k)
            store.write(path, section, "Key" + std::to_string(k), std::to_string(round * 7 + k));
    }
}

void BM_SyntheticSavePassBesidePlainFormatAndWrite(benchmark::State& state) {
    const std::string folder = makeFolder("settings-bench");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string passFile = folder + "/pass.ini";
    IniStore store;
    Clock::duration passTime{}, plainTime{}, writeTime{};
    int round = 0;
    bool ok = true;
    size_t bytes = 0, plainBytes = 0;
    for (auto _ : state) {
        ++round;
        const auto start = Clock::now();
        savePass(store, passFile, round);
        passTime += Clock::now() - start;
        plainTime += timePlainFormatAndWrite(store, passFile, folder + "/plain.ini", ok, plainBytes);
        writeTime += timeOneWrite(store, passFile, folder + "/whole.ini", ok, bytes);
    }
    std::filesystem::remove_all(folder);
    if (!ok) {
        state.SkipWithError("a settings file could not be written");
        return;
    }
    state.counters["keys_per_pass"] = kSections * kKeysPerSection;
    report(state, passTime, plainTime, plainBytes, writeTime, round, bytes);
}
BENCHMARK(BM_SyntheticSavePassBesidePlainFormatAndWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The program's own Save Configuration: every subsystem and display channel of type 75 saves
// its sections into the last-used file in one pass.
void BM_Type75SaveConfigurationBesidePlainFormatAndWrite(benchmark::State& state) {
    const std::string folder = makeFolder("settings-save-bench");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    constexpr int kType = 75;
    qv::test::writeProgramFiles(folder, kType, "[Message]\nEnableNetworkIO=0\n");
    bool ok = true;
    size_t bytes = 0, plainBytes = 0;
    Clock::duration passTime{}, plainTime{}, writeTime{};
    int round = 0;
    {
        qv::Program program(qv::ProgramOptions{.startupFile = folder + "/PelworthQuorvane.ini"});
        qv::test::startWithoutWindows(program, kType, folder);
        const std::string lastUsed = qv::platform::toNativePath(program.app().lastUsedFile());
        for (auto _ : state) {
            ++round;
            state.PauseTiming();
            std::filesystem::remove(lastUsed);
            state.ResumeTiming();
            const auto start = Clock::now();
            program.saveConfiguration();
            passTime += Clock::now() - start;
            plainTime += timePlainFormatAndWrite(IniStore::global(), lastUsed, folder + "/plain.ini", ok, plainBytes);
            writeTime += timeOneWrite(IniStore::global(), lastUsed, folder + "/whole.ini", ok, bytes);
        }
        program.exit(qv::startup::ExitKind::DontSaveSettings);
    }
    std::filesystem::remove_all(folder);
    if (!ok || bytes == 0) {
        state.SkipWithError("the configuration was not saved");
        return;
    }
    report(state, passTime, plainTime, plainBytes, writeTime, round, bytes);
}
BENCHMARK(BM_Type75SaveConfigurationBesidePlainFormatAndWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The program's start on a settings file of 5.8 MB (its own keys, then keys of 300-letter
// values) beside the same start on the file with its own keys only. The goal: the large file
// starts in under 5 s (start_large_s); large_over_plain is the large start's time over the
// plain one's.
std::string paddedSettings(size_t bytes) {
    std::string text = "[Filler]\n";
    const std::string value(300, 'v');
    for (int i = 0; text.size() < bytes; ++i) text += "Key" + std::to_string(i) + "=" + value + "\n";
    return text;
}

// Seconds of one start of the program of type 75 on the settings, or a negative number when
// it did not start.
double timedStart(const std::string& settings) {
    const std::string folder = makeFolder("settings-start-bench");
    if (folder.empty()) return -1;
    constexpr int kType = 75;
    const std::string startupFile = qv::test::writeProgramFiles(folder, kType, "[Message]\nEnableNetworkIO=0\n" + settings);
    double seconds = -1;
    {
        qv::Program program(qv::ProgramOptions{.startupFile = startupFile});
        program.setShutdownWait([](int64_t) {});
        const auto start = Clock::now();
        const qv::startup::StartupOutcome outcome = program.start({});
        if (outcome.result == qv::startup::StartupResult::Run)
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        program.exit(qv::startup::ExitKind::DontSaveSettings);
    }
    std::filesystem::remove_all(folder);
    return seconds;
}

void BM_StartUpOnALargeSettingsFileBesideAPlainOne(benchmark::State& state) {
    const std::string large = paddedSettings(5'800'000);
    double largeSeconds = 0, plainSeconds = 0;
    int rounds = 0;
    for (auto _ : state) {
        const double l = timedStart(large);
        const double p = timedStart("");
        if (l < 0 || p < 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        largeSeconds += l;
        plainSeconds += p;
        ++rounds;
    }
    state.counters["file_bytes"] = static_cast<double>(large.size());
    state.counters["start_large_s"] = largeSeconds / rounds;
    state.counters["start_plain_s"] = plainSeconds / rounds;
    state.counters["large_over_plain"] = largeSeconds / plainSeconds;
    state.counters["load 1 min"] = loadAverage();
}
BENCHMARK(BM_StartUpOnALargeSettingsFileBesideAPlainOne)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QV_PRESENCE_SCOPE", QByteArray("settings-bench-") + QByteArray::number(::getpid()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

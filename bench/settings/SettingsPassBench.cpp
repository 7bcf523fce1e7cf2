// A whole Save Configuration beside one durable write of the same bytes (temporary file, data
// sync, rename). The goal: the pass at least half as fast as that one write, printed by name
// as write_over_pass (one write's time over the pass's time; 1 means the pass costs no more
// than writing its bytes once).
//
// Two cases: a synthetic configuration the size of the program's own (about two thousand keys
// in a few dozen sections, every value changed each round), and the program's real Save
// Configuration of system type 75 (the file removed before each save, so every key is written
// and the file replaced). Each runs five times ("_median" is the goal's figure) and prints the
// machine's load ("load 1 min").

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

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

// Adds the figures of one case: microseconds per pass and per write, and the goal's ratio.
void report(benchmark::State& state, Clock::duration passTime, Clock::duration writeTime, int rounds,
            size_t bytes) {
    auto usPerRound = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(rounds);
    };
    const double pass = usPerRound(passTime);
    const double write = usPerRound(writeTime);
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["save_pass_us"] = pass;
    state.counters["one_write_us"] = write;
    state.counters["write_over_pass"] = write / pass;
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

void BM_SyntheticSavePassBesideOneWrite(benchmark::State& state) {
    const std::string folder = makeFolder("settings-bench");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string passFile = folder + "/pass.ini";
    IniStore store;
    Clock::duration passTime{}, writeTime{};
    int round = 0;
    bool ok = true;
    size_t bytes = 0;
    for (auto _ : state) {
        ++round;
        const auto start = Clock::now();
        savePass(store, passFile, round);
        passTime += Clock::now() - start;
        writeTime += timeOneWrite(store, passFile, folder + "/whole.ini", ok, bytes);
    }
    std::filesystem::remove_all(folder);
    if (!ok) {
        state.SkipWithError("a settings file could not be written");
        return;
    }
    state.counters["keys_per_pass"] = kSections * kKeysPerSection;
    report(state, passTime, writeTime, round, bytes);
}
BENCHMARK(BM_SyntheticSavePassBesideOneWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// The program's own Save Configuration: every subsystem and display channel of type 75 saves
// its sections into the last-used file in one pass.
void BM_Type75SaveConfigurationBesideOneWrite(benchmark::State& state) {
    const std::string folder = makeFolder("settings-save-bench");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    constexpr int kType = 75;
    qv::test::writeProgramFiles(folder, kType, "[Message]\nEnableNetworkIO=0\n");
    bool ok = true;
    size_t bytes = 0;
    Clock::duration passTime{}, writeTime{};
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
            writeTime += timeOneWrite(IniStore::global(), lastUsed, folder + "/whole.ini", ok, bytes);
        }
        program.exit(qv::startup::ExitKind::DontSaveSettings);
    }
    std::filesystem::remove_all(folder);
    if (!ok || bytes == 0) {
        state.SkipWithError("the configuration was not saved");
        return;
    }
    report(state, passTime, writeTime, round, bytes);
}
BENCHMARK(BM_Type75SaveConfigurationBesideOneWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5);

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

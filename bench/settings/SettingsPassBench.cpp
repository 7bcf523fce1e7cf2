// A save pass of a configuration the size of the program's own (about two thousand keys in a
// few dozen sections) through an IniStore batch, beside one replacement of the file with the
// same bytes and the same durability (temporary file, data sync, rename). The pass should
// cost little more than that one write: prints microseconds per pass for both and their ratio.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/settings/IniStore.h"

namespace {

using qv::settings::IniStore;
using Clock = std::chrono::steady_clock;

constexpr int kSections = 40;
constexpr int kKeysPerSection = 52;

void savePass(IniStore& store, const std::string& path, int round) {
    IniStore::Batch pass(store);
    for (int s = 0; s < kSections; ++s) {
        const std::string section = "Section" + std::to_string(s);
        for (int k = 0; k < kKeysPerSection; ++k)
            store.write(path, section, "Key" + std::to_string(k), std::to_string(round * 7 + k));
    }
}

void BM_SavePassBesideOneWrite(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "settings-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string passFile = folder + "/pass.ini";
    const std::string wholeFile = folder + "/whole.ini";
    IniStore store;
    Clock::duration passTime{}, wholeTime{};
    int round = 0;
    bool ok = true;
    for (auto _ : state) {
        ++round;
        auto start = Clock::now();
        savePass(store, passFile, round);
        passTime += Clock::now() - start;
        // The same bytes the pass left, written once with the same durability.
        const std::optional<qv::settings::IniDocument> document = store.readDocument(passFile);
        ok = ok && document.has_value();
        const std::string text = document ? document->text() : std::string();
        start = Clock::now();
        ok = store.writeWhole(wholeFile, text) && ok;
        wholeTime += Clock::now() - start;
    }
    std::filesystem::remove_all(folder);
    if (!ok) {
        state.SkipWithError("a settings file could not be written");
        return;
    }
    auto usPerRound = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(round);
    };
    const double pass = usPerRound(passTime);
    const double whole = usPerRound(wholeTime);
    state.counters["keys_per_pass"] = kSections * kKeysPerSection;
    state.counters["save_pass_us"] = pass;
    state.counters["one_write_us"] = whole;
    state.counters["save_pass_over_one_write"] = pass / whole;
}
BENCHMARK(BM_SavePassBesideOneWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

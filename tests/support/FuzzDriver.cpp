// Stand-in for libFuzzer's main when the compiler has no libFuzzer: runs every seed file
// given on the command line (files or folders), then a fixed number of deterministic
// mutations of each, so the target still runs in every build.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void runOne(const std::vector<uint8_t>& input) { LLVMFuzzerTestOneInput(input.data(), input.size()); }

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::directory_iterator(p)) {
                if (e.is_regular_file()) seeds.push_back(readFile(e.path()));
            }
        } else if (std::filesystem::is_regular_file(p)) {
            seeds.push_back(readFile(p));
        }
    }
    seeds.emplace_back();
    std::mt19937 rng(1);
    for (const auto& seed : seeds) {
        runOne(seed);
        for (int n = 0; n < 2000; ++n) {
            std::vector<uint8_t> m = seed;
            int edits = 1 + static_cast<int>(rng() % 8);
            for (int e = 0; e < edits; ++e) {
                switch (rng() % 4) {
                    case 0: if (!m.empty()) m[rng() % m.size()] = static_cast<uint8_t>(rng()); break;
                    case 1: m.insert(m.begin() + static_cast<long>(m.empty() ? 0 : rng() % m.size()), static_cast<uint8_t>(rng())); break;
                    case 2: if (!m.empty()) m.erase(m.begin() + static_cast<long>(rng() % m.size())); break;
                    case 3: if (!m.empty()) m.resize(rng() % m.size()); break;
                }
            }
            runOne(m);
        }
    }
    std::printf("fuzz driver: %zu seeds replayed with mutations\n", seeds.size());
    return 0;
}

#pragma once
// What the recording benchmarks share: a temporary folder of their own, timing, the recorder's
// context on a model of the benchmark's choice, and the baseline that writes the same bytes
// with write() into one new file, with or without the recorder's durability (a flush to disk
// every 5,000,000 bytes, run as the recorder runs it: on a thread of its own, the writes going
// on meanwhile, the file's time taken once every flush has run).

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "common/messages/SonarMessage.h"
#include "recording/processor/FlushWorker.h"
#include "recording/processor/RecordingContext.h"

namespace qv::bench {

using Clock = std::chrono::steady_clock;

inline constexpr int64_t kFlushIntervalBytes = 5'000'000;

inline std::filesystem::path benchFolder(const std::string& name) {
    auto p = std::filesystem::temp_directory_path() / ("qv-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
}

// Removes what a run wrote and lets the disk settle (sync), so that no run pays for the
// write-back its predecessor left behind.
inline void clearFolder(const std::filesystem::path& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove(e.path());
    ::sync();
}

inline double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

inline std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A model whose sonar pings, without bathymetry.
class PingingModel final : public RecordingContext {
public:
    explicit PingingModel(int systemType) : type_(systemType) {}
    SystemType systemType() const override { return SystemType{type_}; }
    int bathyFrequency() const override { return 0; }
    bool subsystemPings(int) const override { return true; }
    int bathyProcessingMode() const override { return 1; }
    int motionTolerantMode() const override { return MotionTolerantKeepBoth; }

private:
    int type_;
};

// How a baseline's file reaches the disk: not at all (the page cache), with one fdatasync at
// the end, or as the recorder flushes.
enum class Durability { None, OneSyncAtEnd, LikeTheRecorder };

// The chunks with write() into one new file, one call a chunk; false when a write failed.
inline bool plainWrite(const std::string& path, const std::vector<std::span<const uint8_t>>& chunks,
                       Durability durability, double* syncSeconds = nullptr) {
    const bool flushLikeTheRecorder = durability == Durability::LikeTheRecorder;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    int64_t written = 0;
    int64_t flushed = 0;
    bool ok = true;
    double synced = 0;  // the flush thread's, read once it has ended
    {
        // The recorder's policy: fdatasync on a thread of its own, at most one batch waiting.
        qv::FlushWorker flusher([&synced](int f) {
            const auto t0 = Clock::now();
            ::fdatasync(f);
            synced += secondsSince(t0);
        });
        for (const std::span<const uint8_t> bytes : chunks) {
            ok = ok && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            written += static_cast<int64_t>(bytes.size());
            if (flushLikeTheRecorder && flushed + kFlushIntervalBytes < written) {
                flushed = written;
                flusher.handFlushOf(fd);
            }
        }
    }
    if (durability == Durability::OneSyncAtEnd) ::fdatasync(fd);
    if (syncSeconds != nullptr) *syncSeconds += synced;
    ::close(fd);
    return ok;
}

// The two baselines, each run once per iteration into a new file of the folder (removed again
// outside the timing), their seconds summed.
struct WriteBaselines {
    double plainSeconds = 0;
    double durableSeconds = 0;
    double syncSeconds = 0;  // of durableSeconds, in fdatasync

    // False when a write failed.
    bool run(const std::filesystem::path& folder, const std::string& fileName,
             const std::vector<std::span<const uint8_t>>& chunks) {
        const std::string path = (folder / fileName).string();
        auto t0 = Clock::now();
        bool ok = plainWrite(path, chunks, Durability::None);
        plainSeconds += secondsSince(t0);
        clearFolder(folder);
        t0 = Clock::now();
        ok = plainWrite(path, chunks, Durability::LikeTheRecorder, &syncSeconds) && ok;
        durableSeconds += secondsSince(t0);
        clearFolder(folder);
        return ok;
    }
};

// A file's bytes cut where its records end: a header of headerSize, then records of
// recordSize (the last one may be shorter).
inline std::vector<std::span<const uint8_t>> chunksOf(const std::vector<uint8_t>& file, size_t headerSize,
                                                      size_t recordSize) {
    std::vector<std::span<const uint8_t>> chunks;
    const std::span<const uint8_t> all(file);
    size_t at = std::min(headerSize, all.size());
    chunks.push_back(all.first(at));
    while (at < all.size()) {
        const size_t n = std::min(recordSize, all.size() - at);
        chunks.push_back(all.subspan(at, n));
        at += n;
    }
    return chunks;
}

}  // namespace qv::bench

#pragma once
// The engine's counters, one entry per processing channel and worker 0..6, plus worker 7's
// queue words. Worker, link and dispatcher threads write them while the main window reads
// them, so every field is atomic: a reader sees each value whole.

#include <array>
#include <atomic>
#include <cstdint>

namespace qv::engine {

inline constexpr int kChannelCount = 7;
inline constexpr int kWorkerCount = 8;
inline constexpr int kNavigationWorker = 7;
inline constexpr uint32_t kWorkerQueueCapacity = 512;

// What a queue's producers count: posts refused because the queue was full or missing, and
// the fill (entries / capacity) last published.
struct QueueCounters {
    std::atomic<uint32_t> queueFull{0};
    std::atomic<uint32_t> noQueue{0};
    std::atomic<float> fill{0.0f};
};

struct ChannelStatistics {
    QueueCounters queue;
    std::atomic<uint32_t> partialPings{0};
    std::atomic<uint32_t> processedPings{0};
    std::atomic<uint32_t> portAngleSets{0};
    std::atomic<uint32_t> starboardAngleSets{0};
    std::atomic<uint32_t> detectedAltitudes{0};
    std::atomic<float> currentAltitude{0.0f};  // metres
    std::atomic<float> lastAltitude{0.0f};     // metres
    std::atomic<uint32_t> autoThresholdEvents{0};
    std::atomic<uint32_t> soundSpeedAgePings{0};  // pings more than 20 s from the last sound speed
    std::atomic<uint32_t> attitudeAgePings{0};    // pings more than 5 s from the last attitude
    // Pings with a side refused because its band cannot be the array's (engine/core/ArrayBand.h):
    // counted by worker 0 for the pings it drops, by the angle workers for the others.
    std::atomic<uint32_t> bandRefusedPings{0};
};

using ChannelStatisticsTable = std::array<ChannelStatistics, kChannelCount>;

}  // namespace qv::engine

#pragma once
// The engine's shared records, made at start-up and freed at shutdown: the seven channel
// record pairs, the counters, the block in force, the close request and what the control
// dispatcher tells each ping assembler. One object per engine; the program owns it and hands
// references to the threads that use it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "engine/core/ChannelRecords.h"
#include "engine/core/ChannelStatistics.h"
#include "engine/core/LockedValue.h"

namespace qv::engine {

// What the control dispatcher writes into ping assembler k and the assembler reads.
struct AssemblerControl {
    LockedValue<ProcessingParameterBlock> parameters;
    std::atomic<bool> parametersReceived{false};
    // Pings completed by worker 0, counted up to 25 (the sensor-age checks wait for them).
    std::atomic<int32_t> pingsSinceReset{0};

    void setParameters(const ProcessingParameterBlock& block) {
        parameters.set(block);
        parametersReceived.store(true);
    }
};

class EngineRecords {
public:
    // Makes the fourteen channel records with their defaults; a record that cannot be
    // allocated stays null and everything that uses it skips it.
    EngineRecords();
    EngineRecords(const EngineRecords&) = delete;
    EngineRecords& operator=(const EngineRecords&) = delete;

    // Null for a channel outside 0..6 or whose record is not there.
    ChannelParameters* channelParameters(int channel);
    ChannelState* channelState(int channel);
    // Frees the channel records (the last step of the shutdown).
    void freeChannelRecords();

    ChannelStatisticsTable statistics;
    QueueCounters navigationQueue;  // worker 7's words
    AssemblerControl& assembler(int worker) { return assemblers_.at(static_cast<size_t>(worker)); }

    // The body of the last parameter message, with the element spacings of accepted
    // calibrations written into it.
    LockedValue<ProcessingParameterBlock> currentBlock;
    std::atomic<uint32_t> calibrationsReceived{0};
    // Set by a shutdown request; the main window closes on its next tick.
    std::atomic<bool> closeRequested{false};

    // The queue counters of worker 0..7.
    QueueCounters& queueCounters(int worker);

private:
    std::array<std::unique_ptr<ChannelParameters>, kChannelCount> parameters_;
    std::array<std::unique_ptr<ChannelState>, kChannelCount> states_;
    std::array<AssemblerControl, kChannelCount> assemblers_;
};

}  // namespace qv::engine

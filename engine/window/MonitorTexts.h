#pragma once
// What the engine's four monitoring dialogs show, without the dialogs: per dialog a table of
// its fields (label and control id) and one function from a snapshot of what it reads to its
// texts by control id. Counters are shown as unsigned decimals of the value modulo a bound, so
// the fixed-width fields never overflow. The snapshots are taken from the engine's records,
// which other threads write: every value is read whole (atomics or a locked copy).

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/engineresults/EngineStatusBodies.h"
#include "engine/core/EngineRecords.h"
#include "engine/links/SocketStates.h"
#include "engine/sensors/SensorSources.h"
#include "engine/sensors/SituationState.h"

namespace qv::engine {

using MonitorTexts = std::map<int, std::string>;

struct MonitorField {
    int control;
    const char* label;
};

// --- Connection status: the three links and the output queue ---

struct LinkSnapshot {
    uint64_t connects = 0;
    uint64_t disconnects = 0;
    uint64_t messagesIn = 0;
    uint64_t messagesOut = 0;
    uint64_t bytesIn = 0;
    uint64_t bytesOut = 0;
    uint16_t port = 0;
    uint32_t dropped = 0;
};
struct ConnectionSnapshot {
    std::array<LinkSnapshot, kEngineLinkCount> links;  // by EngineLinkKind
    float outputFill = 0;  // output queue entries / 2048
};
struct ConnectionGroup {
    const char* caption;
    EngineLinkKind link;
    std::array<int, 8> controls;  // in the order of connectionLabels()
};
inline constexpr int kOutputQueueControl = 1024;
// "Connections:" .. "Dropped:", the fields of every group.
std::span<const char* const> connectionLabels();
std::span<const ConnectionGroup> connectionGroups();
ConnectionSnapshot connectionSnapshot(const SocketStates& states);
MonitorTexts connectionTexts(const ConnectionSnapshot& s);

// --- Processing parameters: the block in force ---

std::span<const MonitorField> parameterFields();
MonitorTexts parameterTexts(const ProcessingParameterBlock& block, uint32_t calibrationsReceived);

// --- Processing details: the per-worker statistics ---

struct ChannelSnapshot {
    uint32_t processedPings = 0;
    uint32_t partialPings = 0;
    uint32_t detectedAltitudes = 0;
    uint32_t portAngleSets = 0;
    uint32_t starboardAngleSets = 0;
    float lastAltitude = 0;
    float currentAltitude = 0;
    float queueFill = 0;
    uint32_t bandRefusedPings = 0;
};
struct StatisticsSnapshot {
    std::array<ChannelSnapshot, kChannelCount> channels;
    float navigationFill = 0;  // worker 7's queue
};
inline constexpr int kStatisticsLastAltitude = 1056;
// Pings with a side refused because its band cannot be the array's.
inline constexpr int kStatisticsBandRefused = 1044;
inline constexpr size_t kStatisticsCounters = 7;
// The single fields (the counters first), then per processor 1..6 its queue and angle-sets
// controls.
std::span<const MonitorField> statisticsFields();
struct ProcessorControls {
    int queue;
    int angleSets;
};
std::span<const ProcessorControls> processorControls();  // processors 1..6
StatisticsSnapshot statisticsSnapshot(const EngineRecords& records);
MonitorTexts statisticsTexts(const StatisticsSnapshot& s);
// The last altitude is drawn in red while it differs from channel 0's current one.
inline bool lastAltitudeChanged(const StatisticsSnapshot& s) {
    return s.channels[0].lastAltitude != s.channels[0].currentAltitude;
}

// --- Auxiliary sensors: sources and their statistics ---

// The dialog's own copy of the switches and sentence sources, made as 1 and ANY.
struct SituationSources {
    std::array<int32_t, kSourceSwitchCount> switches;
    std::array<int32_t, kSentenceKindCount> sentences;
    SituationSources() {
        switches.fill(1);
        sentences.fill(kAnySource);
    }
};
struct SituationRow {
    const char* label;
    int slot;  // of EngineSensorStatistics
    enum Kind : uint8_t { Switch, Sentence, Empty } kind;
    int source;  // the SourceSwitch or SentenceKind, as the kind says
    std::array<int, 4> controls;  // source, total, not processed, rate
};
std::span<const SituationRow> situationRows();
void readSources(const SituationState& situation, SituationSources& sources);
// "OFF", "ANY", "COM<n>" or "INVALID".
std::string sentenceSourceText(int32_t source);
MonitorTexts situationTexts(const SituationSources& sources, const EngineSensorStatistics& statistics);

}  // namespace qv::engine

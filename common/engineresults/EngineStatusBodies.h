#pragma once
// The bodies of the bathymetry engine's three status messages, as the engine writes them and
// Quorvane reads them (little-endian, laid out as they travel):
//   EngineStatusMessage (3060): EngineStatus, 24 bytes;
//   EngineSensorStatusMessage (3061): EngineSensorStatistics, 384 bytes;
//   EngineCheckStatusMessage (3062): EngineCheckStatus, 32 bytes.

#include <array>
#include <cstdint>

#include "common/messages/MessageTypes.h"

namespace qv {

struct EngineStatus {
    uint32_t processedPings = 0;      // channel 0
    uint32_t partialPings = 0;        // summed over channels 0..6
    uint32_t detectedAltitudes = 0;   // summed
    uint32_t portAngleSets = 0;       // summed
    uint32_t starboardAngleSets = 0;  // summed
    float lastAltitude = 0;           // channel 0, metres
    bool operator==(const EngineStatus&) const = default;
};
static_assert(sizeof(EngineStatus) == kEngineStatusBodySize);

struct EngineCheckStatus {
    uint32_t autoThresholdEvents = 0;  // summed over channels 0..6
    uint32_t soundSpeedAgePings = 0;   // channel 0: pings more than 20 s from the last sound speed
    uint32_t attitudeAgePings = 0;     // channel 0: pings more than 5 s from the last attitude
    uint32_t reserved[5] = {};
    bool operator==(const EngineCheckStatus&) const = default;
};
static_assert(sizeof(EngineCheckStatus) == kEngineCheckStatusBodySize);

// One auxiliary source: slot 0 pitch/roll, 1 pressure, 2 altitude, 3 sound speed, 4 NMEA,
// 5..18 the sentences GGA, GLL, RMA, RMC, HDG, HDT, DPT, DBT, VTG, RKC, GGK, HYDRO, PASHR,
// HEAVEA, 19 the combined record, 20 GXY, 21 GGU; 22..31 unused.
struct SensorSlotStatistics {
    uint32_t received = 0;      // modulo 10^9
    uint32_t notProcessed = 0;  // modulo 10^9
    float rate = 0;             // Hz, 0 while none was measured
    bool operator==(const SensorSlotStatistics&) const = default;
};

struct EngineSensorStatistics {
    static constexpr int kSlots = 32;
    std::array<SensorSlotStatistics, kSlots> sources{};
    bool operator==(const EngineSensorStatistics&) const = default;
};
static_assert(sizeof(EngineSensorStatistics) == kEngineSensorStatusBodySize);

}  // namespace qv

/*
 * Holds one sonar target as plain data: its pings with both headers and their samples, a record of
 * navigation and bottom values, and the measurements taken on it. Nothing here checks a value, and
 * counts and indexes may still hold their default of -1, so readers must range-check them first.
 */
#pragma once
// INTERIM: the least of the target model that geometry and image building read, until the
// target model library lands; replaced by it (not kept beside it).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessageHeader.h"

namespace qv::targets {

inline constexpr int kMaxTargetPings = 1000;

struct PingRecord {
    SonarMessageHeader message{};
    SonarDataHeader header{};
    std::vector<uint16_t> samples;
};

struct PointGroup {
    int32_t startSample = -1;
    int32_t startPing = -1;
    int32_t endSample = -1;
    int32_t endPing = -1;
};

struct TargetMeasurement {
    double xDistance = 0, yDistance = 0, totalDistance = 0, shadowRange = 0, shadowLength = 0;
    double length = 0, width = 0, area = 0, height = 0;
    PointGroup heightPoints;
    PointGroup lengthPoints;
    double lengthYDistance = -1;
    PointGroup widthPoints;
    double widthYDistance = -1;
    PointGroup areaPoints;
    double areaYDistance = -1;
};

struct TargetRecord {
    uint32_t state = 0;
    int32_t pingCount = -1;
    int32_t centreSample = -1;
    int32_t centrePing = -1;
    int32_t soundSpeed = 1500;
    uint8_t bottomConfirmed = 0;
    double confirmedAltitude = 0;
    int32_t bottomSample = 0;
    double targetX = 0, targetY = 0, groundRange = 0, slantRange = 0, pixelSize = 0;
    std::array<uint8_t, 768> palette{};
    int32_t systemType = 0;
    std::array<float, 10> navOffsets{};
};

class target {
public:
    TargetRecord record;
    TargetMeasurement measurement;
    // Each slot owns its ping and may be null; the unique_ptr elements make a target movable but
    // not copyable.
    std::array<std::unique_ptr<PingRecord>, kMaxTargetPings> pings;
    // Owns nothing: resetting the slot that holds this ping leaves the pointer dangling.
    PingRecord* mainPing = nullptr;
};

}  // namespace qv::targets

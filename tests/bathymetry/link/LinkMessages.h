#pragma once
// Messages the link tests feed: engine results, interferometric pings and the sonar's array
// calibration records.

#include <cstring>

#include "bathymetry/state/ArrayRecords.h"
#include "common/engineresults/BathySensorMessages.h"
#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"

namespace qv::test {

// One side of one ping as the engine returns it, with a few soundings.
inline SonarMessagePtr bathymetryResult(uint32_t ping, uint8_t side, uint16_t soundings = 4) {
    BathymetryHead head;
    head.pingNumber = ping;
    head.secondsPerSampleIndex = 1e-5f;
    head.degreesPerAngleUnit = 0.01f;
    std::vector<BathymetrySounding> s(soundings);
    for (uint16_t i = 0; i < soundings; ++i) s[i] = {static_cast<uint16_t>(100 + i), static_cast<int16_t>(1000 + i * 100), 50, 3, 0, 7};
    SonarMessagePtr m = makeBathymetryMessage(head, s, SubsystemElements0, side);
    m->header.version = kEngineMessageVersion;
    return m;
}

// One element message of an interferometric ping of subsystem 40 at a centre frequency.
inline SonarMessagePtr elementPing(double kHz, uint8_t subsystem = SubsystemElements0, uint32_t samples = 16) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + samples * 4, CommandReply);
    m->header.subsystem = subsystem;
    SonarDataHeader h{};
    h.setFullSampleCount(samples);
    const auto tens = static_cast<uint32_t>(kHz * 100.0);
    h.setFullStartFrequency(tens);
    h.setFullEndFrequency(tens);
    h.writeTo(m->body());
    return m;
}

inline SonarMessagePtr sideScanPing(uint8_t subsystem, uint32_t samples, uint32_t intervalNs) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + samples * 2, CommandReply);
    m->header.subsystem = subsystem;
    SonarDataHeader h{};
    h.setFullSampleCount(samples);
    h.setSampleIntervalNs(intervalNs);
    h.writeTo(m->body());
    return m;
}

inline SonarMessagePtr altitudeResult(uint32_t seconds, float metres) {
    BathyAltitudeBody body;
    body.seconds = seconds;
    body.flags = kBathyAltitudeValid;
    body.altitude = metres;
    return makeEngineResult(BathyAltitudeMessage, body, 0);
}

// One side's calibration record as the sonar sends it: one table of two entries.
inline SonarMessagePtr sonarCalibration(uint8_t subsystem, uint8_t side, float kHz) {
    SonarMessagePtr m = makeMessage(ArrayCalibrationMessage, static_cast<uint32_t>(calibrationBodySize(1, 2)), CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = side;
    CalibrationBlock block{};
    block.frequency = kHz;
    block.tables = 1;
    block.entries = 2;
    std::memcpy(m->body().data(), &block, sizeof block);
    return m;
}

}  // namespace qv::test

#pragma once
// The sensor value messages that the program's own inputs build for the navigation merge:
//   AuxSensorValueMessage (2100): cable out and two more counter values (cable-counter reader,
//     survey sentences);
//   KpValueMessage (2101): a kilometre point (KP reader);
//   PressureSensorMessage (2060) with its 76-byte network form (multicast sensor receiver).
// Each body starts with the time it was taken (seconds since 1970 UTC, milliseconds) and the
// source class of the input. The structs are the little-endian wire layout.

#include <cstdint>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"

namespace qv {

inline constexpr uint8_t kSensorSourceClass = 3;       // a local serial or network sensor
inline constexpr uint8_t kNetworkSensorSubClass = 5;   // built from a network input

struct AuxSensorValueBody {  // 2100
    int32_t seconds = 0;
    int32_t milliseconds = 0;
    uint8_t sourceClass = kSensorSourceClass;
    uint8_t sourceSubClass = 0;
    uint16_t reserved10 = 0;
    float cableOut = 0;        // metres
    float secondValue = 0;
    int16_t cableOutValid = 0;
    int16_t secondValueValid = 0;
    int16_t reserved24 = 0;
    int16_t thirdValueValid = 0;
    float thirdValue = 0;
};
static_assert(sizeof(AuxSensorValueBody) == kAuxSensorValueBodySize);

struct KpValueBody {  // 2101
    int32_t seconds = 0;
    int32_t milliseconds = 0;
    uint8_t sourceClass = kSensorSourceClass;
    uint8_t reserved9[3] = {};
    float kilometrePoint = 0;
    int16_t valid = 1;
    int16_t reserved18 = 0;
};
static_assert(sizeof(KpValueBody) == kKpValueBodySize);

inline constexpr int32_t kPressureValid = 0x01, kWaterTemperatureValid = 0x02, kSoundSpeedValid = 0x10,
                         kSensorDepthValid = 0x20;

struct PressureSensorUdpBody {  // 2060 as the network sensor receiver builds it
    int32_t seconds = 0;
    int32_t milliseconds = 0;
    uint8_t sourceClass = kSensorSourceClass;
    uint8_t sourceSubClass = kNetworkSensorSubClass;
    uint8_t reserved10[2] = {};
    int32_t pressure = 0;           // 1/1000 psi
    int32_t waterTemperature = 0;   // 1/1000 degree Celsius
    int32_t reserved20 = 0;
    int32_t flags = 0;              // validity bits above
    int32_t reserved28 = 0;
    int32_t soundSpeed = 0;         // mm/s
    int32_t sensorDepth = 0;        // mm
    uint8_t reserved40[36] = {};
};
static_assert(sizeof(PressureSensorUdpBody) == kPressureSensorUdpBodySize);

// A message with version 16, session 0, command type 2 (data), the given type, subsystem,
// channel and sequence, and a copy of the body. Null when memory is short.
SonarMessagePtr makeSensorValueMessage(uint16_t type, const void* body, uint32_t bodySize, uint8_t subsystem,
                                       uint8_t channel, uint8_t sequence);
template <class Body>
SonarMessagePtr makeSensorValueMessage(uint16_t type, const Body& body, uint8_t subsystem, uint8_t channel,
                                       uint8_t sequence) {
    return makeSensorValueMessage(type, &body, sizeof body, subsystem, channel, sequence);
}

}  // namespace qv

#pragma once
// The values of the last traces shown, which the pages and the status readouts show. Each
// keeps the value of the last trace that brought one.

#include <array>
#include <cstdint>

namespace qv {

struct LatestValues {
    static constexpr int kDisplayKinds = 10;

    int32_t pingTime = 0;  // seconds
    uint32_t millisecondsToday = 0;
    int32_t positionY = 0;
    int32_t positionX = 0;
    uint8_t positionValid = 0;
    int32_t coordinateUnits = 0;
    uint16_t heading = 0;  // hundredths of a degree
    int16_t pitch = 0;
    int16_t roll = 0;
    int16_t waterTemperature = 0;
    std::array<int16_t, 5> dateTime{};  // year, day, hour, minute, second
    // How dates are shown: 1 "Jan. 05, 2026", 2 month/day/year, 3 year/month/day,
    // 4 day/month/year.
    int32_t dateFormat = 1;
    float course = 0;                   // degrees
    uint8_t courseValid = 0;            // the last trace carried a course
    float speed = 0;                    // knots
    uint8_t speedValid = 0;
    // Transmit level of display kinds 0, 1, 2, 4, 6 and 8, in that order.
    std::array<int16_t, 6> transmitLevel{};
    std::array<uint32_t, kDisplayKinds> kindTime{};  // milliseconds of the day of the last trace
    float distance = 0;  // metres since the previous trace of the same kind
    int32_t pressure = 0;
    uint8_t pressureValid = 0;
    int32_t altitude = 0;  // mm
    float depth = 0;       // m
    float soundSpeed = 0;  // m/s, of the last trace (its own, else the loaded one)
    uint8_t soundSpeedFromSonar = 0;  // the last trace carried its own sound speed
    uint8_t depthOrPressureValid = 0;
    // The depth was measured (depthMeasured), not stamped in by hand: what the depth readouts,
    // the status line's depth item and the depth alarm go by.
    uint8_t depthMeasured = 0;
    std::array<int32_t, kDisplayKinds> signalLevel{};
    float kilometrePoint = 0;
    uint8_t kilometrePointValid = 0;
    float heave = 0;                         // header float at offset 48, 0 when not valid
    std::array<float, 2> reflectionLevel{};  // sub-bottom channels 0 and 1
    float pulseLength = 0;                   // ms, of the last trace shown
};

// Transmit values of the sub-bottom channels.
struct SubBottomTransmitValues {
    struct Channel {
        float startFrequency = 0;  // kHz
        float endFrequency = 0;    // kHz
        float pulseLength = 0;     // ms
        uint16_t pulseNumber = 0;
    };
    std::array<Channel, 2> channels{};
    uint16_t channel0Traces = 0;
    uint16_t channel0TracesAtChannel1 = 0;
};

}  // namespace qv

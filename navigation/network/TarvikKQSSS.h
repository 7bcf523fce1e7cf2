#pragma once
// The survey status record the outside survey system sends as a "$KQSSS," sentence, as the
// survey sentence receiver parses it: the sentence time, the ship's and the towed sensor's
// positions, heading, speeds, cable out, event number, a validity flag and the trailing word.
// Observers get it by reference and copy what they keep.

#include <cstdint>
#include <string>

namespace qv {

struct TarvikKQSSS {
    int32_t time = 0;          // seconds since 1970, UTC
    int32_t milliseconds = 0;  // of the time's second
    double sensorY = 0;        // number 1
    double sensorX = 0;        // number 2
    double shipY = 0;          // number 3
    double shipX = 0;          // number 4
    double shipGyro = 0;       // number 5
    double bearingToSensor = 0;  // number 7 (6 and 7 are stored swapped)
    double rangeToSensor = 0;    // number 6
    double sensorSpeed = 0;      // number 8
    uint32_t eventNumber = 0;    // number 9: the survey system's mark number
    double shipSpeed = 0;        // number 10
    double cableOut = 0;         // number 11
    double number12 = 0;         // number 12
    double shipDepth = 0;        // number 13
    uint8_t valid = 0;           // 1 when number 14 is not 0
    std::string text;            // the trailing word

    bool operator==(const TarvikKQSSS&) const = default;
};

}  // namespace qv

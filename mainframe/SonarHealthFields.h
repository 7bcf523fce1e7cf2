#pragma once
// The fields of the sonar's 100-byte health reply that the health evaluation and the
// diagnostic windows read, decoded once from the little-endian block.

#include <array>
#include <cstdint>
#include <cstring>

#include "common/messages/MessageTypes.h"

namespace qv {

using SonarHealthBytes = std::array<uint8_t, kSonarHealthReplyBodySize>;

// The sonar's fault flag bits.
namespace health {
inline constexpr uint32_t kNoAcquisitionDevice = 1u << 0;
inline constexpr uint32_t kAboveMinimumDepth = 1u << 6;
// Faults of every group: no acquisition device, record fault, no time sync, PPS, message
// time, power amplifier, CRC, too hot and the two array wiring faults.
inline constexpr uint32_t kCommonFaults = (1u << 0) | (1u << 3) | (1u << 5) | (0x7Fu << 7);
// The bathymetric sonars also count network and serial-port faults, the depth and a missing
// array calibration.
inline constexpr uint32_t kBathymetricFaults = kCommonFaults | (1u << 1) | (1u << 4) | (1u << 6) | (1u << 14);
inline constexpr int32_t kHighestHealthyTemperature = 70000;  // thousandths of a degree
inline constexpr uint32_t kUnknownOverflowCount = 0xFFFFFFFFu;
}  // namespace health

struct SonarHealthFields {
    uint32_t overflowCount = 0;   // 0
    uint32_t word4 = 0;           // 4, watched for change only
    uint32_t activityCount = 0;   // 32
    uint8_t flagsA = 0;           // 36 service flags A
    uint8_t flagsB = 0;           // 39 service flags B
    uint8_t temperatureState = 0; // 40
    uint8_t timeStatus = 0;       // 41: bits 0-3 source, 4-6 sync status, 7 PPS error
    int32_t word44 = 0;           // 44, watched for change only
    int32_t temperature = 0;      // 48, thousandths of a degree Celsius
    int32_t supplyVoltage = 0;    // 52, millivolts
    std::array<uint8_t, 16> portStates{};  // 68..75, port 2k in the low nibble of byte k
    uint32_t faultFlags = 0;      // 76

    static SonarHealthFields decode(const SonarHealthBytes& b) {
        SonarHealthFields f;
        auto u32 = [&b](size_t at) {
            return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                   static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
        };
        f.overflowCount = u32(0);
        f.word4 = u32(4);
        f.activityCount = u32(32);
        f.flagsA = b[36];
        f.flagsB = b[39];
        f.temperatureState = b[40];
        f.timeStatus = b[41];
        f.word44 = static_cast<int32_t>(u32(44));
        f.temperature = static_cast<int32_t>(u32(48));
        f.supplyVoltage = static_cast<int32_t>(u32(52));
        for (size_t k = 0; k < 8; ++k) {
            f.portStates[2 * k] = b[68 + k] & 0x0F;
            f.portStates[2 * k + 1] = static_cast<uint8_t>(b[68 + k] >> 4);
        }
        f.faultFlags = u32(76);
        return f;
    }
};

}  // namespace qv

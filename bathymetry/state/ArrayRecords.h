#pragma once
// The two array records a bathymetric sonar (or the array information files) describes its
// interferometric arrays with, laid out as they travel (little-endian; the static asserts pin
// the offsets):
//   ArrayInformationBlock, the 128-byte body of the ArrayInfoMessage (1009), both sides;
//   CalibrationBlock, the first 136 bytes of the body of an ArrayCalibrationMessage (1011),
//   one side; N int16 angles (degrees x 100) follow it, then N int16 values per table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "common/messages/MessageTypes.h"

namespace qv {

inline constexpr size_t kArrayInformationBlockSize = 128;
inline constexpr size_t kCalibrationBlockSize = 136;
inline constexpr size_t kArrayTextChars = 16;  // part and serial numbers, NUL included
inline constexpr int kMaxCalibrationTables = 12;
inline constexpr int kMinCalibrationEntries = 2;
inline constexpr int kMaxCalibrationEntries = 400;

struct ArrayInformationBlock {
    int32_t elements[2];          // 0   per side (0 port, 1 starboard)
    float spacing[2];             // 8   metres
    char partNumber[2][16];       // 16
    char serialNumber[2][16];     // 48
    float frequency[2];           // 80  kHz
    float installAngle[2];        // 88  degrees
    uint8_t mountingDirection[2]; // 96
    uint8_t zero98[2];            // 98
    float horizontalOffset[2];    // 100 metres
    uint8_t zero108[20];          // 108

    static ArrayInformationBlock fromBytes(std::span<const uint8_t> raw) {
        ArrayInformationBlock b{};
        std::memcpy(&b, raw.data(), raw.size() < sizeof b ? raw.size() : sizeof b);
        return b;
    }
    std::array<uint8_t, kArrayInformationBlockSize> bytes() const {
        std::array<uint8_t, kArrayInformationBlockSize> out;
        std::memcpy(out.data(), this, sizeof *this);
        return out;
    }
};
static_assert(sizeof(ArrayInformationBlock) == kArrayInformationBlockSize);
static_assert(offsetof(ArrayInformationBlock, partNumber) == 16);
static_assert(offsetof(ArrayInformationBlock, serialNumber) == 48);
static_assert(offsetof(ArrayInformationBlock, frequency) == 80);
static_assert(offsetof(ArrayInformationBlock, installAngle) == 88);
static_assert(offsetof(ArrayInformationBlock, mountingDirection) == 96);
static_assert(offsetof(ArrayInformationBlock, horizontalOffset) == 100);

struct CalibrationBlock {
    char partNumber[16];           // 0
    char serialNumber[16];         // 16
    float frequency;               // 32  kHz
    float elementSpacing;          // 36  metres
    int32_t tables;                // 40  T, 1..12
    int32_t entries;               // 44  N, 2..400
    uint16_t sections[12];         // 48  per table the number of its file section
    float factors[12];             // 72  per table: stored integer x factor = value
    uint8_t zero120[16];           // 120
};
static_assert(sizeof(CalibrationBlock) == kCalibrationBlockSize);
static_assert(offsetof(CalibrationBlock, frequency) == 32);
static_assert(offsetof(CalibrationBlock, elementSpacing) == 36);
static_assert(offsetof(CalibrationBlock, tables) == 40);
static_assert(offsetof(CalibrationBlock, sections) == 48);
static_assert(offsetof(CalibrationBlock, factors) == 72);

// The body size of an ArrayCalibrationMessage with T tables of N entries.
constexpr size_t calibrationBodySize(int tables, int entries) {
    return kCalibrationBlockSize + 2 * static_cast<size_t>(entries) * static_cast<size_t>(tables + 1);
}

// A text of a fixed 16-byte field up to its first NUL (all 16 bytes when there is none).
inline std::string_view fieldText(const char (&field)[16]) {
    size_t n = 0;
    while (n < sizeof field && field[n] != '\0') ++n;
    return std::string_view(field, n);
}

}  // namespace qv

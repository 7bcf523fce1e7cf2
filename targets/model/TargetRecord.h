#pragma once
// The blocks of a target as they are kept in memory and stored in a target file: the
// target record, the measurement, the serial block and the tag block, and one ping record.
// encode/decode move each block to and from its little-endian file form field by field.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessageHeader.h"

namespace qv::glimmark {

// The system type a record carries for a sub-bottom target (any other: side-scan).
inline constexpr int32_t kSubBottomSystemType = 5;

inline constexpr uint32_t kTargetMagicA = 0xBEEF411A;  // neither tag nor serial block
inline constexpr uint32_t kTargetMagicB = 0xBEEF411B;  // serial block
inline constexpr uint32_t kTargetMagicC = 0xBEEF411C;  // tag and serial block; what is written
inline constexpr int kMaxTargetPings = 1000;

inline constexpr size_t kTargetRecordSize = 1560;
inline constexpr size_t kTagBlockSize = 64;
inline constexpr size_t kMeasurementSize = 160;
inline constexpr size_t kSerialBlockSize = 40;
inline constexpr size_t kRemarksSize = 128;      // 127 characters and the NUL
inline constexpr size_t kSourceTextSize = 512;
inline constexpr size_t kPaletteSize = 768;      // R plane, G plane, B plane
inline constexpr size_t kTidNameSize = 24;
inline constexpr size_t kTidNameMaxChars = 22;   // what a new target copies of the current name
inline constexpr int kNavOffsetCount = 10;

// Target states.
enum TargetState : uint32_t {
    StateNew = 0,
    StateReceiving = 1,
    StateReceivedIncomplete = 2,
    StateReceivedComplete = 3,
    StateStoredIncomplete = 6,
    StateStoredComplete = 7,
    StateSaved = 8,
    StateSavedOther = 9,
};

// The state a target has after a successful save or load: 0-2 become 6, 3 becomes 7,
// 4 becomes 8 and 5 becomes 9; other values stay.
uint32_t storedState(uint32_t state);

// Indices into navOffsets.
enum NavOffset {
    XOffset = 0, YOffset, LatOffset, LonOffset, DepthOffset, HeadingOffset, PitchOffset, RollOffset,
    AftOffset, StarboardOffset,
};

struct TargetRecord {
    uint32_t state = StateNew;
    int32_t announcedPings = -1;
    int32_t pingCount = -1;
    int32_t targetNumber = 0;
    int32_t resaveCount = 0;
    int32_t markedSample = -1;
    int32_t markedPing = -1;
    int32_t centreSample = -1;
    int32_t centrePing = -1;
    int32_t soundSpeed = 1500;
    uint8_t bottomConfirmed = 0;
    double confirmedAltitude = 0.0;
    int32_t bottomSample = 0;
    double targetX = 0.0;
    double targetY = 0.0;
    double groundRange = 0.0;
    double slantRange = 0.0;
    double pixelSize = 0.0;
    std::array<char, kRemarksSize> remarks{};
    std::array<uint8_t, kPaletteSize> palette{};
    std::array<char, kSourceTextSize> sourceText{};
    int32_t systemType = 0;
    std::array<float, kNavOffsetCount> navOffsets{};

    // Texts up to their NUL, never past the field.
    std::string remarksText() const;
    void setRemarks(std::string_view text);  // at most 127 characters
    std::string sourceTextString() const;
    bool isSubBottom() const { return systemType == kSubBottomSystemType; }
    // Palette entry i as R, G, B.
    uint8_t red(int i) const { return palette[static_cast<size_t>(i)]; }
    uint8_t green(int i) const { return palette[256 + static_cast<size_t>(i)]; }
    uint8_t blue(int i) const { return palette[512 + static_cast<size_t>(i)]; }
};

// A ping number of -1 and a yDistance of -1.0 mean "not measured".
struct MeasurePoints {
    int32_t startSample = -1;
    int32_t startPing = -1;
    int32_t endSample = -1;
    int32_t endPing = -1;
};

struct TargetMeasurement {
    double xDistance = 0.0;
    double yDistance = 0.0;
    double totalDistance = 0.0;
    double shadowRange = 0.0;
    double shadowLength = 0.0;
    double length = 0.0;
    double width = 0.0;
    double area = 0.0;
    double height = 0.0;
    MeasurePoints heightPoints;
    MeasurePoints lengthPoints;
    double lengthYDistance = -1.0;
    MeasurePoints widthPoints;
    double widthYDistance = -1.0;
    MeasurePoints areaPoints;
    double areaYDistance = -1.0;
};

struct SerialBlock {
    uint32_t serialValid = 0;
    std::array<float, 3> peeValues{};
    std::array<char, kTidNameSize> tidName{};

    std::string tidNameText() const;
};

struct TagBlock {
    uint16_t reserved = 0;
    uint8_t tagIndex = 0;
};

// The serial values a new target starts with (the last TID name and PEE values).
struct SerialValues {
    std::string tidName = "Target";
    std::array<float, 3> peeValues{};
};

// One stored ping: the message header and data header as received, then one 16-bit value
// per sample (the 8-bit display value the sender widened). samples.size() is the sample
// count the file layout announces in data.sampleCount.
struct PingRecord {
    SonarMessageHeader header{};
    SonarDataHeader data{};
    std::vector<uint16_t> samples;

    uint32_t pingNumber() const { return data.pingNumber; }
    bool isPort() const { return header.channel == 0; }
    size_t fileSize() const { return kMessageHeaderSize + sizeof(SonarDataHeader) + 2 * samples.size(); }
};

void encode(const TargetRecord& r, std::span<uint8_t, kTargetRecordSize> out);
TargetRecord decodeTargetRecord(std::span<const uint8_t, kTargetRecordSize> in);
void encode(const TargetMeasurement& m, std::span<uint8_t, kMeasurementSize> out);
TargetMeasurement decodeMeasurement(std::span<const uint8_t, kMeasurementSize> in);
void encode(const SerialBlock& s, std::span<uint8_t, kSerialBlockSize> out);
SerialBlock decodeSerialBlock(std::span<const uint8_t, kSerialBlockSize> in);
void encode(const TagBlock& t, std::span<uint8_t, kTagBlockSize> out);
TagBlock decodeTagBlock(std::span<const uint8_t, kTagBlockSize> in);

// Copies text into a fixed char field, cut so that a NUL always ends it.
template <size_t N>
void copyText(std::array<char, N>& field, std::string_view text, size_t maxChars = N - 1) {
    field.fill('\0');
    const size_t n = std::min<size_t>({text.size(), maxChars, N - 1});
    for (size_t i = 0; i < n; ++i) field[i] = text[i];
}

template <size_t N>
std::string fieldText(const std::array<char, N>& field) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string(field.data(), n);
}

}  // namespace qv::glimmark

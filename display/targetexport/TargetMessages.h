#pragma once
// The three messages of a target sent to the target logger: the start message (type 1261)
// whose 1392-byte body describes the target and the view it was marked on, one data message
// (type 80) per ping with the ping's header and its display values widened to 16 bits, and
// the end message (type 1262) with the number of pings processed. All three carry the same
// message header: session 240, a reply, the subsystem and channel of the first ping.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"
#include "navigation/settings/NavSettings.h"
#include "core/settings/StorageControl.h"

namespace qv {

inline constexpr uint32_t kTargetFileTextSize = 512;

// Body offsets of the start message.
namespace target_offset {
inline constexpr size_t kPingCount = 0;
inline constexpr size_t kPingNumber = 4;
inline constexpr size_t kSampleIndex = 8;
inline constexpr size_t kZoom = 12;
inline constexpr size_t kSoundSpeed = 16;
inline constexpr size_t kGroundScale = 24;
inline constexpr size_t kSystemType = 32;
inline constexpr size_t kSubBottom = 36;
inline constexpr size_t kNavOffsets = 68;  // ten floats
inline constexpr size_t kRed = 108;
inline constexpr size_t kGreen = 364;
inline constexpr size_t kBlue = 620;
inline constexpr size_t kFileText = 876;
}  // namespace target_offset

struct TargetStartFields {
    uint32_t pingCount = 0;
    uint32_t pingNumber = 0;  // of the clicked line
    int32_t sampleIndex = 0;  // under the cursor
    int32_t zoom = 0;
    int32_t soundSpeed = 0;  // m/s, truncated
    double groundScale = 0;  // metres per pixel, ground display only
    int32_t systemType = 0;
    bool subBottom = false;
    float layback = 0;  // header offset 228 of the clicked line, added to the aft offset
    NavSettings navigation{};
    const std::array<uint32_t, 256>* palette = nullptr;  // 0xFFRRGGBB entries
    std::string fileText;
};

// Header shared by the three messages of a target.
SonarMessageHeader targetMessageHeader(uint8_t subsystem, uint8_t channel);

// The data file a target comes from: while recording, the name the recorder chose when the
// recording started (the operator's record file name, else the date-and-time or matched name
// it made, which the record file name leaves empty), else the playback file name while
// playing or paused, else empty.
std::string targetFileText(const StorageControl& control);

// Null when the memory cannot be had.
SonarMessagePtr buildTargetStart(const SonarMessageHeader& base, const TargetStartFields& fields);

struct TargetPing {
    const SonarDataHeader* header = nullptr;  // as the view keeps it
    std::span<const uint8_t> values;          // 8-bit display values
    std::optional<uint32_t> traceChannel;     // rewritten at header offset 12 when set
    int32_t bottomSample = 0;                 // header offset 232
};
SonarMessagePtr buildTargetPing(const SonarMessageHeader& base, const TargetPing& ping);
SonarMessagePtr buildTargetEnd(const SonarMessageHeader& base, uint32_t processed);

}  // namespace qv

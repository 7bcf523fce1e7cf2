#pragma once
// Values of a ping's header as the programs take them where they enter: a value with no
// number, or an absurd one, would otherwise become pixels, sample counts, indexes and whole
// numbers sent on.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "common/messages/SonarDataHeader.h"
#include "common/settings/SettingRanges.h"

namespace qv {

// Sound speeds, m/s: those the settings take for water.
inline constexpr float kMinUsableSoundSpeed = settings::kWaterSoundSpeed.lo;
inline constexpr float kMaxUsableSoundSpeed = settings::kWaterSoundSpeed.hi;

inline bool isUsableSoundSpeed(double metresPerSecond) {
    return metresPerSecond >= kMinUsableSoundSpeed && metresPerSecond <= kMaxUsableSoundSpeed;
}

// The header's sound speed when its validity bit is set and it is usable; otherwise none, and
// the caller keeps its own.
inline std::optional<float> usableSoundSpeed(const SonarDataHeader& header) {
    if ((header.validityFlags & ValidSoundSpeed) == 0 || !isUsableSoundSpeed(header.soundSpeed)) return std::nullopt;
    return header.soundSpeed;
}

// The first sample of the window as a signed count: a start beyond 2^31 samples is no start a
// ping can have, and is held to the int's end rather than wrapped to a negative one.
inline int32_t startSampleOf(const SonarDataHeader& header) {
    return static_cast<int32_t>(std::min<uint32_t>(header.startDepth, std::numeric_limits<int32_t>::max()));
}

}  // namespace qv

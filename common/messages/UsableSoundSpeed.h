#pragma once
// The sound speeds the programs take from a ping or a peer, m/s: those the settings take for
// water. A ping's value with no number, or an absurd one, would otherwise become pixels,
// sample counts and whole numbers sent on.

#include <optional>

#include "common/messages/SonarDataHeader.h"

namespace qv {

inline constexpr float kMinUsableSoundSpeed = 1400.0f;
inline constexpr float kMaxUsableSoundSpeed = 1700.0f;

inline bool isUsableSoundSpeed(double metresPerSecond) {
    return metresPerSecond >= kMinUsableSoundSpeed && metresPerSecond <= kMaxUsableSoundSpeed;
}

// The header's sound speed when its validity bit is set and it is usable; otherwise none, and
// the caller keeps its own.
inline std::optional<float> usableSoundSpeed(const SonarDataHeader& header) {
    if ((header.validityFlags & ValidSoundSpeed) == 0 || !isUsableSoundSpeed(header.soundSpeed)) return std::nullopt;
    return header.soundSpeed;
}

}  // namespace qv

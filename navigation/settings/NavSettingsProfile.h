#pragma once
// Reading and writing the navigation settings in the settings profile: section "Nav" for the
// offsets and options, "Nav0".."Nav2" and "NavTime" for the ports. Profile is any settings
// section accessor with setSection(name), readInt(key, default), readFloat(key, default),
// writeInt(key, value) and writeFloat(key, value).

#include <string>

#include "common/serial/SerialBaudRates.h"
#include "navigation/settings/NavSettings.h"

namespace qv {

struct NavOffsetKey {
    const char* key;
    int offset;
};

// The "Nav" offset keys in the order they are written.
inline constexpr NavOffsetKey kNavOffsetKeys[] = {
    {"XOffset", kOffsetX},          {"YOffset", kOffsetY},
    {"LatOffset", kOffsetLatitude}, {"LonOffset", kOffsetLongitude},
    {"DepthOffset", kOffsetDepth},  {"HeadingOffset", kOffsetHeading},
    {"PitchOffset", kOffsetPitch},  {"RollOffset", kOffsetRoll},
    {"YawOffset", kOffsetYaw},      {"AftOffset", kOffsetAft},
    {"StarboardOffset", kOffsetStarboard}, {"HeightOffset", kOffsetHeight},
};

inline std::string navPortSection(int index) {
    return index == kNavTimePortIndex ? std::string("NavTime") : "Nav" + std::to_string(index);
}

// Loads the block: configured offsets (copied into the active ones), options and ports, with
// invalid ports and baud rates replaced; counts the change counters.
template <class Profile>
void loadNavSettings(Profile& profile, NavSettings& s) {
    profile.setSection("Nav");
    for (const auto& k : kNavOffsetKeys) s.configuredOffsets[k.offset] = profile.readFloat(k.key, 0.0f);
    s.GXYasGGU = profile.readInt("GXYasGGU", 0);
    s.activeOffsets = s.configuredOffsets;

    bool any = false;
    for (int i = 0; i < kNavPortEntryCount; ++i) {
        NavPortEntry& e = s.ports[i];
        profile.setSection(navPortSection(i));
        e.baud = normalizeSerialBaudRate(profile.readInt("Baud", 4800));
        if (i == kNavTimePortIndex) {
            e.port = profile.readInt("Port", 0);
            if (!isValidNavPort(e.port)) e.port = 0;
            e.enable = e.port != 0 ? 1 : 0;
        } else {
            e.enable = profile.readInt("Enable", 0);
            e.port = 0;
            if (e.enable != 0) {
                e.port = profile.readInt("Port", 0);
                if (!isValidNavPort(e.port)) {
                    e.port = 0;
                    e.enable = 0;
                }
            }
        }
        any = any || (e.enable != 0 && e.port != 0);
    }
    s.anyPortEnabled = any ? 1 : 0;
    ++s.changeCount;
    ++s.configuredChangeCount;
    ++s.blockChangeCount;
}

template <class Profile>
void saveNavSettings(Profile& profile, const NavSettings& s) {
    profile.setSection("Nav");
    for (const auto& k : kNavOffsetKeys) profile.writeFloat(k.key, s.configuredOffsets[k.offset]);
    profile.writeInt("GXYasGGU", s.GXYasGGU);
    for (int i = 0; i < kNavPortEntryCount; ++i) {
        const NavPortEntry& e = s.ports[i];
        profile.setSection(navPortSection(i));
        profile.writeInt("Baud", e.baud);
        profile.writeInt("Port", e.port);
        if (i != kNavTimePortIndex) profile.writeInt("Enable", e.enable);
    }
}

}  // namespace qv

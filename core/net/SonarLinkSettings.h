#pragma once
// What the sonar links take from the settings: the alive time-out ("AliveTimeout" of
// section "Network") and the interval after which a failed link connects again.

#include <cstdint>

namespace qv::settings {
class ProfileSection;
}

namespace qv::net {

struct SonarLinkSettings {
    static constexpr const char* kSection = "Network";
    static constexpr const char* kAliveTimeoutKey = "AliveTimeout";

    std::int32_t aliveTimeoutMs = 16000;       // silence before a keep-alive, then before the link is dead
    std::int32_t reconnectIntervalMs = 10000;  // after a failure

    // Reads the alive time-out from the given section (the program passes "Network").
    static SonarLinkSettings load(settings::ProfileSection& section);
};

}  // namespace qv::net

/*
 * Supplies the connection settings of the three links by starting from built-in defaults and
 * overlaying what the profile section of each link holds. Values are passed on unchecked;
 * EngineLink::connect() applies the port and buffer limits.
 */
#include "engine/links/EngineLinkSettings.h"

#include "common/settings/ProfileSection.h"

namespace qv::engine {

const char* sectionOf(EngineLinkKind kind) {
    switch (kind) {
        case EngineLinkKind::DataInput: return "dataInput";
        case EngineLinkKind::Control: return "controlStatus";
        case EngineLinkKind::DataOutput: return "dataOutput";
    }
    return "";
}

EngineLinkSettings defaultLinkSettings(EngineLinkKind kind) {
    EngineLinkSettings s;
    s.hostName = "127.0.0.1";
    // Control has the lowest port although it is second in the enum, so the port cannot be derived
    // from the index.
    s.port = kind == EngineLinkKind::Control ? 2050 : kind == EngineLinkKind::DataInput ? 2051 : 2052;
    s.listen = false;
    s.xmitSize = 500000;
    s.recvSize = 500000;
    s.noDelay = false;
    s.queueSize = 200;
    s.timeout = -1;
    return s;
}

std::array<EngineLinkSettings, kEngineLinkCount> loadEngineLinkSettings(const settings::Profile& profile) {
    std::array<EngineLinkSettings, kEngineLinkCount> all;
    for (int i = 0; i < kEngineLinkCount; ++i) {
        // The index doubles as the enum value, so the enum must stay numbered from 0 without gaps.
        const auto kind = static_cast<EngineLinkKind>(i);
        EngineLinkSettings s = defaultLinkSettings(kind);
        // Each default is the fallback for its own key. listen and noDelay are not read, so they
        // stay false.
        settings::ProfileSection section(profile, sectionOf(kind));
        s.hostName = section.readString("HostName", s.hostName);
        s.port = section.readInt("Port", s.port);
        s.xmitSize = section.readInt("XmitSize", s.xmitSize);
        s.recvSize = section.readInt("RecvSize", s.recvSize);
        s.queueSize = section.readInt("QueueSize", s.queueSize);
        s.timeout = section.readInt("Timeout", s.timeout);
        all[static_cast<size_t>(i)] = s;
    }
    return all;
}

}  // namespace qv::engine

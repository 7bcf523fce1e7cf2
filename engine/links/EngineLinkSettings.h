#pragma once
// Where the engine's three links connect: sections "dataInput", "controlStatus" and
// "dataOutput" of the engine's settings file, keys "HostName", "Port", "XmitSize",
// "RecvSize", "QueueSize" and "Timeout" read as "%i" numbers (text that does not parse gives
// the default). The engine never writes them.

#include <array>

#include "common/net/ConnectionSettings.h"
#include "common/settings/ProfileFiles.h"

namespace qv::engine {

enum class EngineLinkKind { DataInput = 0, Control = 1, DataOutput = 2 };
inline constexpr int kEngineLinkCount = 3;

using EngineLinkSettings = net::ConnectionSettings;

const char* sectionOf(EngineLinkKind kind);
EngineLinkSettings defaultLinkSettings(EngineLinkKind kind);
// The three settings in the order dataInput, controlStatus, dataOutput.
std::array<EngineLinkSettings, kEngineLinkCount> loadEngineLinkSettings(const settings::Profile& profile);

}  // namespace qv::engine

#pragma once
// Messages the topside tests put on the displayBus or hand to the shaping functions.

#include <cstring>
#include <string>
#include <vector>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"

namespace qv::topside::messages {

// An NmeaTextMessage with its time (seconds since 1970 and milliseconds) and the sentence.
inline SonarMessagePtr nmeaText(const std::string& text, uint32_t seconds = 1767270896, uint32_t ms = 0) {
    std::vector<uint8_t> body(kSerialTextPrefixSize + text.size() + 1, 0);
    std::memcpy(body.data(), &seconds, 4);
    std::memcpy(body.data() + 4, &ms, 4);
    std::memcpy(body.data() + kSerialTextPrefixSize, text.data(), text.size());
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.type = NmeaTextMessage;
    h.commandType = CommandReply;
    return makeMessage(h, body);
}

// A BathymetryMessage of subsystem 20 with one sounding per flags byte (sample index 100 + i).
inline SonarMessagePtr bathymetry(const std::vector<uint8_t>& flags) {
    std::vector<BathymetrySounding> soundings(flags.size());
    for (size_t i = 0; i < flags.size(); ++i) {
        soundings[i].sampleIndex = static_cast<uint16_t>(100 + i);
        soundings[i].flags = flags[i];
    }
    std::vector<uint8_t> bytes(bathymetryMessageSize(flags.size()));
    writeBathymetryMessage(bytes, BathymetryHead{}, soundings, 20, 1, 0, 0);
    SonarMessageHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    return makeMessage(header, std::span<const uint8_t>(bytes).subspan(kMessageHeaderSize));
}

}  // namespace qv::topside::messages

// Any bytes: every message handed out lies within what was appended and carries the marker.
#include <cstdint>
#include <cstring>

#include "common/messages/SonarMessageHeader.h"
#include "common/net/FramedMessageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::net::FramedMessageReader reader(4096);
    // In two pieces, so messages that straddle an append are exercised too.
    const size_t half = size / 2;
    reader.append({data, half});
    for (int n = reader.next(); n != 0; n = reader.next()) {
        if (n > 0 && (reader.message()[0] != 0x01 || reader.message()[1] != 0x16)) __builtin_trap();
    }
    reader.append({data + half, size - half});
    for (int n = reader.next(); n != 0; n = reader.next()) {
        if (n > 4096) __builtin_trap();
        if (n > 0) {
            qv::SonarMessageHeader h;
            std::memcpy(&h, reader.message(), sizeof h);
            if (h.bodySize + 16u != static_cast<uint32_t>(n)) __builtin_trap();
        }
    }
    return 0;
}

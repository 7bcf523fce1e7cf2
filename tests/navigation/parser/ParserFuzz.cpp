// Random lines and bodies for the navigation parser: every line of the input goes through
// the sentence parser, and the whole input is offered as the body of every message type the
// parser reads, in a block of exactly its size. The header fill then runs on what the
// record took.

#include "navigation/parser/NavParserState.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessageHeader.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv;
    nav::NavParserState st;
    if (size > 0) {
        st.setOptions(data[0] & 3u);
        st.setEventsEnabled((data[0] & 4u) == 0);
    }

    // Lines, each in its own block so a read past its end is caught.
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    int32_t seconds = 1000;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        end = end == std::string_view::npos ? all.size() : end + 1;
        const size_t n = end - start;
        auto line = std::make_unique<char[]>(n);
        std::memcpy(line.get(), all.data() + start, n);
        st.parseSentence(nav::NavSourceDescriptor{0, 3, 1, 0, 0}, std::string_view(line.get(), n),
                         seconds++, 0);
        start = end;
    }

    // The whole input as a body of every type.
    auto body = std::make_unique<uint8_t[]>(size);
    if (size) std::memcpy(body.get(), data, size);
    const std::span<const uint8_t> bytes(body.get(), size);
    const uint16_t types[] = {SonarDataMessage,        NmeaTextMessage,        AttitudeMessage,
                              PressureSensorMessage,   AltimeterMessage,       AuxSensorValueMessage,
                              KpValueMessage,          BathyAttitudeMessage,   BathyEnvironmentMessage,
                              BathyAltitudeMessage,    BathyPositionMessage,   SensorMessage8060};
    for (uint16_t type : types) {
        SonarMessageHeader h;
        initMessageHeader(&h);
        h.type = type;
        h.channel = size > 1 ? data[1] : 0;
        h.version = size > 2 ? data[2] : 16;
        h.bodySize = static_cast<uint32_t>(size);
        st.parseMessage(h, bytes);
    }

    // A header with whatever the input holds, filled for a few kinds and channels.
    SonarDataHeader header;
    std::memset(&header, 0, sizeof header);
    header.readFrom(bytes);
    for (int kind : {0, 5, 31, 40})
        for (int channel : {-1, 0, 31})
            st.fillPingHeader(header, kind, channel);
    return 0;
}

#pragma once
// Sonar data messages with the fields the file writers take from them and samples given by a
// function, for the XTF and SEG-Y tests.

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"

namespace qv::test {

// A SonarDataMessage of the subsystem and channel with `count` samples of the format (one
// int16 each, two for format 1), given by value(i) for sample word i.
template <class Value>
SonarMessagePtr samplePing(uint8_t subsystem, uint8_t channel, uint32_t count, uint16_t format, Value value,
                        uint32_t pingNumber = 1) {
    const uint32_t words = format == 1 ? 2 * count : count;
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 2 * words, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    SonarDataHeader& h = *sonarDataHeader(*m);
    h.setFullSampleCount(count);
    h.dataFormat = format;
    h.pingNumber = pingNumber;
    h.sampleInterval = 20'000;
    h.year = 2023;
    h.dayOfYear = 60;  // 1 March
    h.hour = 5;
    h.minute = 6;
    h.second = 7;
    h.millisecondsToday = 18'367'890;
    for (uint32_t i = 0; i < words; ++i) {
        const int16_t v = static_cast<int16_t>(value(i));
        std::memcpy(m->body().data() + kSonarDataHeaderSize + 2 * i, &v, 2);
    }
    return m;
}

inline SonarMessagePtr samplePing(uint8_t subsystem, uint8_t channel, uint32_t count, uint32_t pingNumber = 1) {
    return samplePing(subsystem, channel, count, 0, [](uint32_t i) { return static_cast<int>(i % 1000); }, pingNumber);
}

}  // namespace qv::test

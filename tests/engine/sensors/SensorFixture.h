/*
 * Builds sensor messages from raw bytes or sentence text, passes them straight to the situation
 * and gives the resulting engine messages back as typed bodies. In the fixture, results comes
 * before situation because the situation is constructed with it.
 */
#pragma once
// The situation with an output that keeps what it is sent, and the forwarded sensor messages
// Quorvane sends the engine.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/engineresults/BathySensorMessages.h"
#include "common/messages/MessageTypes.h"
#include "engine/sensors/SituationState.h"

namespace qv::engine::test {

class KeptResults final : public EngineOutput {
public:
    int postEngineOutput(SonarMessagePtr message) override {
        std::lock_guard lock(mutex);
        messages.push_back(std::move(message));
        return 0;
    }
    // The pointers are borrowed: they stay good while more messages arrive, but not after messages
    // is cleared.
    std::vector<const SonarMessage*> ofType(uint16_t type) const {
        std::vector<const SonarMessage*> out;
        for (const auto& m : messages)
            if (m->header.type == type) out.push_back(m.get());
        return out;
    }
    std::mutex mutex;
    std::vector<SonarMessagePtr> messages;
};

// 2026-01-01 00:00:00 UTC.
inline constexpr uint32_t kDaySeconds = 1'767'225'600;

// "$...*hh": the sentence with its checksum.
inline std::string withChecksum(const std::string& line) {
    // The XOR starts after the '$', and the line must not have a '*' yet. "$AB" gives 0x41 ^ 0x42
    // = 0x03, so "$AB*03".
    uint8_t sum = 0;
    for (size_t i = 1; i < line.size(); ++i) sum ^= static_cast<uint8_t>(line[i]);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return line + tail;
}

inline SonarMessagePtr sensorMessage(uint16_t type, std::vector<uint8_t> body, uint32_t seconds, uint32_t ms,
                                     uint8_t channel = 0, uint8_t sequence = 0) {
    // A body under 8 bytes has no room for the time and is sent as it is.
    if (body.size() >= 8) {
        std::memcpy(body.data(), &seconds, 4);
        std::memcpy(body.data() + 4, &ms, 4);
    }
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.type = type;
    h.commandType = CommandReply;
    h.channel = channel;
    h.sequence = sequence;
    return makeMessage(h, body);
}

// A 2002 carrying one sentence from serial port `port`.
inline SonarMessagePtr nmeaMessage(const std::string& text, uint8_t port = 1, uint32_t seconds = kDaySeconds,
                                   uint32_t ms = 250, uint8_t timeBits = 0) {
    std::vector<uint8_t> body(12 + text.size() + 1, 0);
    body[8] = 3;
    body[9] = timeBits;
    std::memcpy(body.data() + 12, text.data(), text.size());
    return sensorMessage(NmeaTextMessage, std::move(body), seconds, ms, port, 7);
}

template <class T>
void put(std::vector<uint8_t>& body, size_t at, T v) {
    // There is no bounds check, and T sets how many bytes are written, so callers spell out the
    // type, as in int32_t{7}.
    std::memcpy(body.data() + at, &v, sizeof v);
}

template <class Body>
Body bodyOf(const SonarMessage& m) {
    Body b;
    EXPECT_EQ(m.bodySize(), sizeof b);
    // A wrong size fails the expectation above; the minimum keeps the copy inside both buffers.
    std::memcpy(&b, m.body().data(), std::min<size_t>(sizeof b, m.bodySize()));
    return b;
}

class SensorFixture : public ::testing::Test {
protected:
    int32_t process(const SonarMessagePtr& m) { return situation.processSensorMessage(m.get()); }

    KeptResults results;
    SituationState situation{results};
};

}  // namespace qv::engine::test

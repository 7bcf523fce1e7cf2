/*
 * Builds the message that carries one ping's bottom reflection level: it copies the ping's
 * identifying fields into a new message's header, fills a body structure from the data header and
 * the measured values, and copies that structure in whole.
 */
#include "display/processing/ReflectionCoefficientMessage.h"

#include <cstring>

#include "common/messages/MessageTypes.h"

namespace qv {

SonarMessagePtr makeReflectionCoefficientMessage(const SonarMessageHeader& ping,
                                                 const SonarDataHeader& header, float levelDb,
                                                 float timeMs, float calibrationDb) {
    SonarMessagePtr m = makeMessage(ReflectionCoefficientMessage, kReflectionCoefficientBodySize,
                                    ping.commandType);
    if (!m) return m;
    m->header.session = ping.session;
    m->header.subsystem = ping.subsystem;
    m->header.channel = ping.channel;
    m->header.sequence = ping.sequence;
    // The empty braces zero the two reserved fields, which nothing below sets.
    ReflectionCoefficientBody body{};
    body.pingSeconds = header.pingTime;
    // 45,296,789 ms of the day gives 789.
    body.milliseconds = static_cast<int32_t>(header.millisecondsToday % 1000);
    body.recordTag = 259;
    body.pingNumber = static_cast<int32_t>(header.pingNumber);
    body.levelDb = levelDb;
    body.timeMs = timeMs;
    body.headerValue = static_cast<float>(header.reflectionTenths / 10.0);
    body.calibrationDb = calibrationDb;
    std::memcpy(m->body().data(), &body, sizeof body);
    return m;
}

}  // namespace qv

/*
 * Stamps the bodies gathered from one input with a common time and sequence byte and posts each as
 * a message of its own. SensorOutputs::send runs sendOne over the five optional bodies and adds up
 * the results. The time is written only at that point, so callers may change it until they send.
 */
#include "engine/sensors/SensorOutputs.h"

#include "common/messages/MessageTypes.h"

namespace qv::engine {

namespace {

template <class Body>
int sendOne(EngineOutput& output, uint16_t type, std::optional<Body>& body, uint32_t seconds, uint32_t nanoseconds,
            uint8_t sequence, bool onlyWithBits) {
    // Gives 0 for nothing to send, 1 for a message posted and -1 when none could be made.
    if (!body || (onlyWithBits && body->flags == 0)) return 0;
    body->seconds = seconds;
    body->nanoseconds = nanoseconds;
    SonarMessagePtr m = makeEngineResult(type, *body, sequence);
    if (!m) return -1;
    output.postEngineOutput(std::move(m));
    return 1;
}

}  // namespace

bool SensorBodies::anyBits() const {
    return (attitudeBody && attitudeBody->flags) || (environmentBody && environmentBody->flags) ||
           (altitudeBody && altitudeBody->flags) || (positionBody && positionBody->flags) ||
           (fixQualityBody && fixQualityBody->flags);
}

int SensorOutputs::send(EngineOutput& output, bool onlyWithBits) {
    int sent = 0;
    // A braced list is evaluated from left to right, which fixes the order of posting. All five
    // are tried before a result is looked at, so -1 can come back after other messages have gone
    // out.
    const int results[] = {
        sendOne(output, BathyAttitudeMessage, attitudeBody, seconds_, nanoseconds_, sequence_, onlyWithBits),
        sendOne(output, BathyEnvironmentMessage, environmentBody, seconds_, nanoseconds_, sequence_, onlyWithBits),
        sendOne(output, BathyAltitudeMessage, altitudeBody, seconds_, nanoseconds_, sequence_, onlyWithBits),
        sendOne(output, BathyPositionMessage, positionBody, seconds_, nanoseconds_, sequence_, onlyWithBits),
        sendOne(output, BathyFixQualityMessage, fixQualityBody, seconds_, nanoseconds_, sequence_, onlyWithBits),
    };
    for (int r : results) {
        if (r < 0) return -1;
        sent += r;
    }
    return sent;
}

}  // namespace qv::engine

/*
 * Sorts each sonar data message by source, counts it, and lets a tally decide whether it begins a
 * new ping. Only a message that begins one goes on to the gap check and the position count. The
 * counters are atomics, so other threads can read them while the bus worker counts; the tallies
 * and last ping numbers have no such protection and belong to that worker.
 */
#include "apps/quorvane/PingCounter.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"

namespace qv {

void PingCounter::process(const SonarMessage* message, int32_t source, int32_t) {
    if (!message || source == MessageSourceIdle) return;
    const uint16_t type = message->header.type;
    if (type != SonarDataMessage && type != ShortSonarDataMessage) return;
    // A played ping is no ping received from the sonar: each is counted apart.
    if (source == MessageSourcePlayback) {
        playedMessages_.fetch_add(1, std::memory_order_relaxed);
        // Returning here also keeps the other side of a side-scan ping from being counted again as
        // a ping with position.
        if (!playedTally_.startsPing(*message)) return;
        playedPings_.fetch_add(1, std::memory_order_relaxed);
    } else {
        messages_.fetch_add(1, std::memory_order_relaxed);
        if (!tally_.startsPing(*message)) return;
        pings_.fetch_add(1, std::memory_order_relaxed);
        perSubsystem_[message->header.subsystem].fetch_add(1, std::memory_order_relaxed);
        // Short data numbers its pings in a byte: too few to tell a gap from a wrap.
        if (source == MessageSourceSonarData && type == SonarDataMessage) countGap(*message);
    }
    // Short data gets no header here, so it never adds to the positions.
    const SonarDataHeader* h = type == SonarDataMessage ? sonarDataHeader(*message) : nullptr;
    if (!h || !(h->validityFlags & ValidPosition) || h->coordinateUnits != CoordinatesGeographic) return;
    withPosition_.fetch_add(1, std::memory_order_relaxed);
    // Latitude and longitude are written together under the lock, so lastPosition() cannot return
    // a mix of two pings.
    std::lock_guard lock(positionMutex_);
    lastPosition_ = Position{h->decodedY(), h->decodedX()};
}

void PingCounter::countGap(const SonarMessage& message) {
    uint32_t ping = 0;
    // A message without a usable number leaves the last one standing, so the next gap is measured
    // from there.
    if (!PingTally::pingNumber(message, ping)) return;
    const uint8_t subsystem = message.header.subsystem;
    const uint32_t last = lastNumber_[subsystem];
    // Last 100 and now 104 gives 3 missing pings. Testing ping > last first keeps the unsigned
    // subtraction from wrapping on a step back. A step of exactly 1,000,000 still counts, as
    // 999,999 missing; one more counts none.
    if (numbered_[subsystem] && ping > last && ping - last - 1 > 0 && ping - last <= kNewNumbering) {
        undelivered_.fetch_add(ping - last - 1, std::memory_order_relaxed);
        undeliveredBy_[subsystem].fetch_add(ping - last - 1, std::memory_order_relaxed);
    }
    // Stored even when no gap was counted: a first ping or a restarted numbering becomes the base
    // for the next comparison.
    lastNumber_[subsystem] = ping;
    numbered_[subsystem] = true;
}

std::optional<PingCounter::Position> PingCounter::lastPosition() const {
    std::lock_guard lock(positionMutex_);
    return lastPosition_;
}

}  // namespace qv

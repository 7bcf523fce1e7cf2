#pragma once
// Counts the sonar data that reaches the sonarInputBus, for the program's closing report:
// pings (PingTally: a side-scan ping is both its sides) received from the sonar, per
// subsystem, apart from those played back from a file; and the pings of either that carry a
// position once the navigation merge has been at them, with the last such position; and the
// pings the sonar did not deliver: the gaps in each subsystem's ping numbers.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "common/messages/PingTally.h"
#include "core/bus/MessageObserver.h"

namespace qv {

class PingCounter final : public MessageObserver {
public:
    struct Position {
        double latitude = 0.0;   // degrees, north positive
        double longitude = 0.0;  // degrees, east positive
    };

    // The process pass: the merge wrote the navigation in the pre-process pass before it.
    void process(const SonarMessage* message, int32_t source, int32_t extra) override;

    // Received from the sonar (and the program's own links), not played back.
    uint64_t pings() const { return pings_.load(); }
    uint64_t pings(uint8_t subsystem) const { return perSubsystem_[subsystem].load(); }
    uint64_t messages() const { return messages_.load(); }
    // Played back from a file.
    uint64_t playedPings() const { return playedPings_.load(); }
    uint64_t playedMessages() const { return playedMessages_.load(); }
    uint64_t pingsWithPosition() const { return withPosition_.load(); }
    // The pings missing between those received from the sonar link, by the ping numbers of
    // each subsystem: a sonar that cannot send drops pings, and the numbers say so. A step
    // back, or forward by more than kNewNumbering, is a sonar that numbers afresh (restarted),
    // not lost pings.
    static constexpr uint32_t kNewNumbering = 1'000'000;
    uint64_t undelivered() const { return undelivered_.load(); }
    uint64_t undelivered(uint8_t subsystem) const { return undeliveredBy_[subsystem].load(); }
    std::optional<Position> lastPosition() const;

private:
    void countGap(const SonarMessage& message);

    PingTally tally_;        // the bus worker's own
    PingTally playedTally_;  // the same for the played pings
    std::atomic<uint64_t> pings_{0};
    std::atomic<uint64_t> messages_{0};
    std::atomic<uint64_t> playedPings_{0};
    std::atomic<uint64_t> playedMessages_{0};
    std::atomic<uint64_t> withPosition_{0};
    std::array<std::atomic<uint64_t>, 256> perSubsystem_{};
    // The bus worker's own: the last ping number of each subsystem from the sonar link.
    std::array<uint32_t, 256> lastNumber_{};
    std::array<bool, 256> numbered_{};
    std::atomic<uint64_t> undelivered_{0};
    std::array<std::atomic<uint64_t>, 256> undeliveredBy_{};
    mutable std::mutex positionMutex_;
    std::optional<Position> lastPosition_;
};

}  // namespace qv

#pragma once
// Counts the sonar data that reaches the sonarInputBus, for the program's closing report:
// pings (PingTally: a side-scan ping is both its sides) received from the sonar, per
// subsystem, apart from those played back from a file; and the pings of either that carry a
// position once the navigation merge has been at them, with the last such position.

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
    std::optional<Position> lastPosition() const;

private:
    PingTally tally_;        // the bus worker's own
    PingTally playedTally_;  // the same for the played pings
    std::atomic<uint64_t> pings_{0};
    std::atomic<uint64_t> messages_{0};
    std::atomic<uint64_t> playedPings_{0};
    std::atomic<uint64_t> playedMessages_{0};
    std::atomic<uint64_t> withPosition_{0};
    std::array<std::atomic<uint64_t>, 256> perSubsystem_{};
    mutable std::mutex positionMutex_;
    std::optional<Position> lastPosition_;
};

}  // namespace qv

#pragma once
// The 16-byte state of a sonar link that the status displays read: four 32-bit words,
// written by the socket manager thread and read from any thread without a lock.

#include <atomic>
#include <cstdint>

namespace qv::net {

struct LinkStateBlock {
    std::atomic<std::int32_t> transitions{0};       // odd while up, even while down
    std::atomic<std::int32_t> messagesReceived{0};
    std::atomic<std::int32_t> messagesSent{0};      // plus queued messages dropped while down
    std::atomic<std::int32_t> timeSyncWord{0};      // last offset in ms x 8, kind in the low 3 bits

    bool up() const { return (transitions.load() & 1) != 0; }
    void markUp();
    void markDown();
    void reset();  // counts and time word 0, transitions made even
};

}  // namespace qv::net

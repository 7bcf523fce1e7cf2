#pragma once
// A relay between a program's link and the port it would reach, for a test that must see what
// two programs say to each other: it listens on a free loopback port, joins each connection
// taken there to the target port (one pair at a time: a new connection replaces the pair),
// copies the bytes both ways unchanged, and keeps the whole messages of each direction.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "standins/sonar/MessageFramer.h"
#include "standins/sonar/WireMessage.h"

namespace qv::test {

class MessageRelay {
public:
    enum class Direction { ToTarget = 0, FromTarget = 1 };

    explicit MessageRelay(uint16_t targetPort);
    ~MessageRelay();
    MessageRelay(const MessageRelay&) = delete;
    MessageRelay& operator=(const MessageRelay&) = delete;

    uint16_t port() const { return port_; }
    std::vector<standin::ReceivedMessage> messages(Direction direction) const;
    // Pairs joined so far.
    int connections() const { return connections_.load(); }

private:
    void loop();
    void closePair();
    // Reads what waits on from, writes it to to and frames it; false when the pair ended.
    bool pass(int from, int to, Direction direction);

    uint16_t targetPort_;
    uint16_t port_ = 0;
    int listener_ = -1;
    int client_ = -1;
    int target_ = -1;
    standin::MessageFramer framers_[2];
    mutable std::mutex mutex_;
    std::vector<standin::ReceivedMessage> messages_[2];
    std::atomic<int> connections_{0};
    std::atomic<bool> running_{true};
    std::thread thread_;
};

}  // namespace qv::test

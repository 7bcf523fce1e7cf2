#pragma once
// One listening port of a stand-in peer with at most one connection at a time (a new
// connection replaces the old one). It frames incoming bytes into whole messages, finding
// each start by the 0x1601 marker, and sends queued byte blocks in order. Used by one
// thread at a time: the stand-in's loop, under the stand-in's lock.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/messages/SonarMessage.h"
#include "standins/sonar/MessageFramer.h"

namespace qv::standin {

// What a queued block is to the stand-in's counts: a message of a ping of a subsystem (-1: no
// ping) and the ping's number.
struct PortBlockTag {
    int subsystem = -1;
    std::uint32_t ping = 0;
};

class StandinPort {
public:
    // Bodies above this close the connection: nothing we expect from the program is that big.
    static constexpr std::uint32_t kLargestBody = 64u * 1024u * 1024u;

    StandinPort() = default;
    ~StandinPort();
    StandinPort(const StandinPort&) = delete;
    StandinPort& operator=(const StandinPort&) = delete;

    // Binds and listens; port 0 picks a free one. Returns false with error on failure.
    bool listen(const std::string& address, std::uint16_t port, std::string& error);
    std::uint16_t port() const { return port_; }
    int listenerFd() const { return listener_; }
    int connectionFd() const { return conn_; }
    bool connected() const { return conn_ >= 0; }
    int connectionsAccepted() const { return accepted_; }

    // Accepts a waiting connection, replacing the current one.
    bool acceptWaiting();
    void closeConnection();
    // Closes the connection and stops listening; listen() may be called again.
    void close();

    // Reads what is waiting and appends every whole message (header and body) to out.
    // Returns false when the connection ended (it is then closed).
    bool readMessages(std::vector<std::vector<std::uint8_t>>& out);

    using Tag = PortBlockTag;
    void queue(std::vector<std::uint8_t> bytes, Tag tag = {}) {
        push(Block{std::move(bytes), nullptr, tag, nullptr});
    }
    // A block shared with its producer, sent as it is: the producer leaves it unchanged until
    // the port lets go of it (its use count falls back).
    void queue(std::shared_ptr<const std::vector<std::uint8_t>> bytes) { push(Block{{}, std::move(bytes), {}, nullptr}); }
    // A whole message, sent from its own block as it is (no copy of its bytes).
    void queue(SonarMessagePtr message, Tag tag = {}) { push(Block{{}, nullptr, tag, std::move(message)}); }
    // Pings of a subsystem not begun (their first message waits: a receiver counts a ping by
    // its first whole message), and its messages queued and not wholly sent, with their bytes.
    struct Unsent {
        std::uint64_t pings = 0;
        std::uint64_t messages = 0;
        std::uint64_t bytes = 0;
    };
    Unsent unsent(int subsystem) const;
    // Whether the connection has refused more bytes (its buffers full) for this long (wall
    // time), taking none meanwhile.
    bool stalledFor(std::int64_t ms) const;
    bool hasOutput() const { return !outgoing_.empty(); }
    // Bytes queued and not yet sent.
    std::size_t queuedBytes() const { return queuedBytes_ - sentOfFront_; }
    void dropOutput();
    // Sends as much as the socket takes. Returns false when the connection failed.
    bool writeQueued();

private:
    int listener_ = -1;
    int conn_ = -1;
    std::uint16_t port_ = 0;
    int accepted_ = 0;
    MessageFramer framer_{kLargestBody};
    struct Block {
        std::vector<std::uint8_t> own;
        std::shared_ptr<const std::vector<std::uint8_t>> shared;
        Tag tag;
        SonarMessagePtr message;
        std::span<const std::uint8_t> bytes() const {
            if (message) return message->wireBytes();
            return shared ? std::span<const std::uint8_t>(*shared) : std::span<const std::uint8_t>(own);
        }
    };
    void push(Block block);

    std::deque<Block> outgoing_;
    // Per subsystem, the ping of the last of its messages wholly sent (-1: none yet).
    std::array<std::int64_t, 256> lastTaken_ = filledWithNone();
    static std::array<std::int64_t, 256> filledWithNone() {
        std::array<std::int64_t, 256> a;
        a.fill(-1);
        return a;
    }
    // Since when the connection has refused bytes (steady clock); unset while it takes them.
    std::optional<std::chrono::steady_clock::time_point> refusedSince_;
    std::size_t sentOfFront_ = 0;
    std::size_t queuedBytes_ = 0;  // of the blocks in outgoing_
};

}  // namespace qv::standin

#pragma once
// A topside peer program for tests: a client of a command port and, when given, a data port
// of the topside links. It sends requests, and collects what comes back on each connection,
// both as whole messages and as the raw bytes (the NMEA output sends bare text). A thread of
// its own reads; pauseReading makes it stop reading the data connection (a stalled peer).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "standins/sonar/MessageFramer.h"
#include "standins/sonar/WireMessage.h"

namespace qv::test {

enum class PeerPort { Command = 0, Data = 1 };

class TopsidePeer {
public:
    // Ports 0 are not connected.
    TopsidePeer(uint16_t commandPort, uint16_t dataPort, std::string host = "127.0.0.1");
    ~TopsidePeer();
    TopsidePeer(const TopsidePeer&) = delete;
    TopsidePeer& operator=(const TopsidePeer&) = delete;

    // Connects both ports (the listening sockets take the connection at once); false when
    // one cannot be reached.
    bool connect();
    // Closes both connections.
    void close();
    void closePort(PeerPort port);

    // A request: a whole message with the header fields given.
    void send(PeerPort port, uint16_t type, uint8_t commandType, std::span<const uint8_t> body = {},
              standin::WireFields fields = {});
    void sendWord(PeerPort port, uint16_t type, uint8_t commandType, int32_t word, standin::WireFields fields = {});
    void sendRaw(PeerPort port, std::span<const uint8_t> bytes);

    std::vector<standin::ReceivedMessage> received(PeerPort port) const;
    // Messages of the type received on the port; type < 0 counts all.
    size_t receivedCount(PeerPort port, int type = -1) const;
    std::string rawText(PeerPort port) const;
    void clear();
    // The last message of the type on the port (fails the test's expectations when none).
    standin::ReceivedMessage last(PeerPort port, uint16_t type) const;
    // Waits until a message of type arrives beyond `already` of them.
    bool waitFor(PeerPort port, uint16_t type, size_t already = 0, int64_t timeoutMs = 10'000) const;

    // One request on the command port and what the link answered to it: the request is
    // followed by a keep-alive, and what comes back before that keep-alive's answer (a reply
    // with its counter, or a notice of type 41) is the request's answer; none when the
    // keep-alive is answered first. Not for keep-alives themselves.
    std::optional<standin::ReceivedMessage> ask(uint16_t type, uint8_t commandType, std::span<const uint8_t> body = {},
                                                standin::WireFields fields = {});
    std::optional<standin::ReceivedMessage> askWord(uint16_t type, uint8_t commandType, int32_t word,
                                                    standin::WireFields fields = {});

    void pauseReading(PeerPort port, bool paused);
    bool connected(PeerPort port) const;

private:
    struct Side {
        uint16_t port = 0;
        int fd = -1;
        standin::MessageFramer framer;
        std::string raw;
        std::vector<standin::ReceivedMessage> messages;
        std::atomic<bool> paused{false};
    };

    void loop();
    void readSide(Side& side);  // under mutex_

    std::string host_;
    Side sides_[2];
    mutable std::mutex mutex_;
    std::atomic<bool> running_{false};
    int32_t askCounter_ = 0x51000;
    std::thread thread_;
};

}  // namespace qv::test

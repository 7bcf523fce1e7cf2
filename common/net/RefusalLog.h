#pragma once
// What a program says about the bytes, datagrams and connections its ports turn away (and the
// numbers its peers send that it holds back): one line on the standard error per port and kind
// of refusal, at most one a minute (program clock), naming the peer, for example
//   "quorvane: port 1900: bad bytes from 127.0.0.1:40122 (2 more since the last line)".
// A peer that sends garbage or opens connections by the hundred must neither go unseen nor
// flood the log; the lines held back in the minute are counted into the next one.
//
// One object per program (OwnListeners carries it to every link); thread-safe.

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace qv::net {

enum class Refusal {
    BadBytes,            // bytes before a message marker, discarded
    HugeLength,          // a header announcing more than the link takes
    CutMessage,          // a header or body that did not arrive whole
    TooManyConnections,  // a one-client port that took a newcomer in its peer's place
    UnknownDatagram,     // a UDP datagram the port's receiver does not read
};
// A link refused for its peer (the program's own port) has its own line, said once
// (OwnListeners::sayRefused).

class RefusalLog {
public:
    static constexpr int64_t kQuietMs = 60'000;
    using Sink = std::function<void(const std::string& line)>;

    // who: the program's name the lines begin with.
    explicit RefusalLog(std::string who = "quorvane") : who_(std::move(who)) {}

    // The refusal of kind on port from peer: said now unless the same port and kind was said
    // less than a minute ago (then counted into the next line). Returns whether it was said.
    bool say(uint16_t port, Refusal kind, const sockaddr_in& peer);
    // Any other line about what a peer sent that was not taken (numbers held to their ranges):
    // "<who>: <text>", under the same rule per key (one kind of record) as the refusals.
    bool sayAbout(const std::string& key, const std::string& text);

    // Where the lines go; the standard error when none is set (tests record them).
    void setSink(Sink sink);

    static const char* kindText(Refusal kind);
    static std::string peerText(const sockaddr_in& peer);

private:
    struct Said {
        int64_t atMs = 0;
        uint64_t heldBack = 0;
    };

    std::string who_;
    std::mutex mutex_;
    std::map<std::string, Said> said_;  // by port and kind, or by the caller's key
    Sink sink_;
};

}  // namespace qv::net

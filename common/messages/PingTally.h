#pragma once
// Tells the first message of each ping in a stream of sonar data: a ping is all the messages
// of one ping number of one subsystem (both sides of a side-scan ping, every element of an
// interferometric ping, every channel of a sub-bottom ping), so counters count pings, not
// messages. The ping number is the data header's (type 80), or the short header's for short data
// (type 82). A ping has each channel once: a channel seen again with the same ping number is the
// next ping (a sonar that repeats a ping number). Used by one thread.

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

namespace qv {

class SonarMessage;
struct SonarMessageHeader;

class PingTally {
public:
    // True when the message is sonar data whose ping was not the last one seen of its subsystem.
    bool startsPing(const SonarMessage& message);
    // The message's ping number, when it is sonar data that has one.
    static bool pingNumber(const SonarMessage& message, uint32_t& ping);
    // The same of a message given as its header and body.
    static bool pingNumber(const SonarMessageHeader& header, std::span<const uint8_t> body, uint32_t& ping);

private:
    std::array<uint32_t, 256> last_{};
    std::bitset<256> seen_;
    std::array<std::bitset<256>, 256> channels_{};  // of the ping under way, by subsystem
};

}  // namespace qv

#pragma once
// What Glimmark's serial port receives: a ring of received bytes from which whole lines are
// taken, and the two sentences it understands. "TID" names the next target and gives its
// number; "PEE" gives three values stored with each new target. A checksum "*hh" that is
// present must match, and only target numbers of 1 or more are taken.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::glimmark {

class ReceiveRing {
public:
    static constexpr size_t kSize = 4096;
    static constexpr size_t kMaxLine = 127;

    // Stores all n bytes, or none when they do not fit without reaching the read index.
    bool put(const uint8_t* bytes, size_t n);
    // The next line (without its CR or LF); nullopt when no line end has arrived. Lines longer
    // than 127 bytes are dropped (an empty line is returned in their place, at their line end).
    // Such a line is let go as soon as it is too long, so the ring never fills with it, and a
    // "$" in what follows starts the next line.
    std::optional<std::string> takeLine();
    size_t pending() const { return (write_ + kSize - read_) % kSize; }

private:
    std::array<uint8_t, kSize> ring_{};
    size_t read_ = 0;
    size_t write_ = 0;
    bool skipping_ = false;  // the rest of a too-long line is being passed over
};

struct TidSentence {
    std::string name;  // at most 21 characters
    int number = 0;
};

struct PeeSentence {
    std::array<float, 3> values{};
};

// nullopt for a sentence that is not a valid TID (talker, then "TID", a name and a number).
std::optional<TidSentence> parseTidSentence(std::string_view line);
std::optional<PeeSentence> parsePeeSentence(std::string_view line);
// False when a "*hh" is present and does not match the characters between "$" and "*".
bool checksumMatches(std::string_view line);

}  // namespace qv::glimmark

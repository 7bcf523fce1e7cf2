#include "targets/serial/SerialSentences.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace qv::glimmark {

bool ReceiveRing::put(const uint8_t* bytes, size_t n) {
    // One slot stays free, so a full ring is told apart from an empty one.
    if (n == 0 || n > kSize - 1 - pending()) return false;
    for (size_t i = 0; i < n; ++i) {
        ring_[write_] = bytes[i];
        write_ = (write_ + 1) % kSize;
    }
    return true;
}

std::optional<std::string> ReceiveRing::takeLine() {
    size_t i = read_;
    std::string line;
    bool tooLong = skipping_;
    while (i != write_) {
        const uint8_t c = ring_[i];
        if (c == '\r' || c == '\n') {
            read_ = (i + 1) % kSize;
            skipping_ = false;
            if (tooLong) return std::string();
            return line;
        }
        if (tooLong && c == '$') {
            // A sentence start ends a run that is being dropped (zero bytes of a break
            // condition carry no line end): the line begins here.
            read_ = i;
            tooLong = skipping_ = false;
            line.clear();
        }
        if (!tooLong && line.size() < kMaxLine) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
        i = (i + 1) % kSize;
    }
    // A run with no line end that is already too long can never become a sentence: it is
    // dropped now, and what follows up to its line end or the next sentence start with it.
    // Kept, it would fill the ring (a break condition or a wrong baud rate does that in
    // seconds) and no later sentence could ever be taken.
    if (tooLong) {
        read_ = write_;
        skipping_ = true;
    }
    return std::nullopt;
}

namespace {

// The number a field starts with, after blanks, as "%d" and "%f" read it (a sign, then the
// digits; text after them is ignored); none when no digit follows or the number leaves 64 bits.
std::string_view afterBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

std::optional<int64_t> leadingInteger(std::string_view text) {
    text = afterBlanks(text);
    int64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return v;
}

std::optional<double> leadingReal(std::string_view text) {
    text = afterBlanks(text);
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end == text.data() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

bool checksumMatches(std::string_view line) {
    const size_t star = line.find('*');
    if (star == std::string_view::npos) return true;
    if (star + 3 > line.size()) return false;
    uint8_t sum = 0;
    for (size_t i = line.find('$') + 1; i < star; ++i) sum ^= static_cast<uint8_t>(line[i]);
    char* end = nullptr;
    const std::string hex(line.substr(star + 1, 2));
    const long given = std::strtol(hex.c_str(), &end, 16);
    return end == hex.c_str() + 2 && given == sum;
}

std::optional<TidSentence> parseTidSentence(std::string_view line) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos || comma + 1 >= line.size()) return std::nullopt;
    TidSentence tid;
    size_t at = comma + 1;
    for (; at < line.size(); ++at) {
        const auto c = static_cast<unsigned char>(line[at]);
        if (c == ',' || c == '*') break;
        if (c < 32 || c == 127 || c >= 128) continue;
        // A name longer than 21 characters is refused whole: reading the number from inside
        // the name ("...SECTOR-0012,25" as 12) would number the next target wrongly.
        if (tid.name.size() == 21) return std::nullopt;
        tid.name.push_back(static_cast<char>(c));
    }
    // The number is the field after the name's comma; a name ended by the checksum or the
    // line's end has none (the checksum's hex digits are not one).
    if (at + 1 >= line.size() || line[at] != ',') return std::nullopt;
    const std::optional<int64_t> number = leadingInteger(line.substr(at + 1));
    // A number the target counter cannot hold is refused, not taken modulo 2^32.
    if (!number || *number < 1 || *number > std::numeric_limits<int32_t>::max()) return std::nullopt;
    tid.number = static_cast<int32_t>(*number);
    return tid;
}

std::optional<PeeSentence> parsePeeSentence(std::string_view line) {
    PeeSentence pee;
    size_t at = line.find(',');
    static constexpr float kLimits[3] = {999.0f, 999.0f, 360.0f};
    for (int i = 0; i < 3; ++i) {
        if (at == std::string_view::npos) return std::nullopt;
        const std::optional<double> read = leadingReal(line.substr(at + 1));
        const double v = read.value_or(-1.0);
        if (!(v >= 0 && v < kLimits[i])) return std::nullopt;
        pee.values[static_cast<size_t>(i)] = v;
        at = line.find(',', at + 1);
    }
    return pee;
}

}  // namespace qv::glimmark

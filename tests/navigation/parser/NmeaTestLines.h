#pragma once
// Building sentence lines for tests: the checksum is computed here, so a table lists only
// what lies between '$' and '*'.

#include <cstdio>
#include <string>
#include <string_view>

namespace qv::nav::test {

inline unsigned nmeaChecksum(std::string_view body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return sum;
}

// "$" + body + "*hh" + line feed.
inline std::string sentence(std::string_view body) {
    char star[8];
    std::snprintf(star, sizeof star, "*%02X\n", nmeaChecksum(body));
    return "$" + std::string(body) + star;
}

// The same line with a checksum that does not match.
inline std::string withBadChecksum(std::string_view body) {
    char star[8];
    std::snprintf(star, sizeof star, "*%02X\n", nmeaChecksum(body) ^ 0x5A);
    return "$" + std::string(body) + star;
}

}  // namespace qv::nav::test

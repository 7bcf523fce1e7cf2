#pragma once
// The NMEA-style sentences of Glimmark's serial port as a test writes and checks them: the
// checksum is worked out here, apart from the program's own.

#include <cstdio>
#include <string>

namespace qv::test {

// "$" body "*hh" CR LF.
inline std::string withChecksum(const std::string& body) {
    int sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

}  // namespace qv::test

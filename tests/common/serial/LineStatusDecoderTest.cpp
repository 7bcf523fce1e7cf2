#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/serial/LineStatusDecoder.h"

namespace qv {
namespace {

struct Decoded {
    std::string data;
    bool breakSeen = false;
};

// Feeds the chunks through one decoder, as successive reads would.
Decoded decode(const std::vector<std::string>& chunks) {
    LineStatusDecoder d;
    Decoded r;
    for (std::string c : chunks) {
        size_t n = d.decode(reinterpret_cast<uint8_t*>(c.data()), c.size(), r.breakSeen);
        r.data.append(c.data(), n);
    }
    return r;
}

TEST(LineStatusDecoder, MarkedConditionsAreRemovedAndBreaksReported) {
    struct Case { std::vector<std::string> chunks; std::string data; bool brk; };
    const std::string ff(1, '\xFF'), z(1, '\0');
    const Case cases[] = {
        {{"$GPGGA"}, "$GPGGA", false},
        {{"a" + ff + ff + "b"}, "a" + ff + "b", false},                   // doubled data FF
        {{"ab" + ff + z + z + "cd"}, "abcd", true},                        // break among data
        {{"a" + ff + z + "X" + "b"}, "aXb", false},                        // parity error on X
        {{"a" + ff, z + z + "b"}, "ab", true},                             // break split over reads
        {{"a" + ff + z, "Yb"}, "aYb", false},
        {{"a" + ff, ff + "b"}, "a" + ff + "b", false},
        {{ff + "q"}, "q", false},                                          // not from the driver
        {{z + "x"}, z + "x", false},                                       // plain NUL is data
    };
    for (const auto& c : cases) {
        Decoded r = decode(c.chunks);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.breakSeen, c.brk);
    }
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "standins/sonar/MessageFramer.h"
#include "standins/sonar/WireMessage.h"

namespace qv::standin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A stream of one message cut at every place, with junk before it: wherever the read splits it
// (right after the marker's first byte included), the message comes out whole, once.
TEST(MessageFramer, AMessageSplitAnywhereComesOutWhole) {
    const Bytes body = {1, 2, 3, 4, 5};
    const Bytes message = wireMessage(40, 2, body);
    Bytes stream = {0x07, 0x16, 0x00};  // junk, including a lone second marker byte
    const std::size_t start = stream.size();
    stream.insert(stream.end(), message.begin(), message.end());

    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        MessageFramer framer;
        std::vector<Bytes> out;
        ASSERT_TRUE(framer.append(std::span(stream).first(cut), out));
        ASSERT_TRUE(framer.append(std::span(stream).subspan(cut), out));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], message);
    }
    // The case that once lost the message: the first read ends on the marker's first byte.
    MessageFramer framer;
    std::vector<ReceivedMessage> out;
    ASSERT_TRUE(framer.append(std::span(stream).first(start + 1), out));
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(framer.append(std::span(stream).subspan(start + 1), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type(), 40);
    EXPECT_EQ(Bytes(out[0].body().begin(), out[0].body().end()), body);
}

TEST(MessageFramer, MessagesBackToBackAndAfterAGlitchAllComeOut) {
    Bytes stream = wireMessage(10, 1);
    stream.push_back(0x55);  // one odd byte puts the next marker out of step
    const Bytes second = wireMessage(11, 1, Bytes{9, 9});
    stream.insert(stream.end(), second.begin(), second.end());
    MessageFramer framer;
    std::vector<ReceivedMessage> out;
    ASSERT_TRUE(framer.append(stream, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type(), 10);
    EXPECT_EQ(out[1].type(), 11);
}

TEST(MessageFramer, ABodyAboveTheLargestFailsAndDropsWhatWasBuffered) {
    MessageFramer framer(4);
    std::vector<Bytes> out;
    EXPECT_FALSE(framer.append(wireMessage(10, 1, Bytes(5, 0)), out));
    EXPECT_TRUE(out.empty());
    // What follows is framed afresh.
    ASSERT_TRUE(framer.append(wireMessage(11, 1, Bytes(4, 0)), out));
    ASSERT_EQ(out.size(), 1u);
}

}  // namespace
}  // namespace qv::standin

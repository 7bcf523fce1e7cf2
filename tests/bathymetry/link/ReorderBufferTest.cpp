// The engine's per-side results put back into ping order.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bathymetry/link/BathyReorderBuffer.h"

namespace qv {
namespace {

// Feeds side results to a BathyReorderBuffer in chosen orders and checks the order in which it
// hands them on. A helper turns each short ping-and-side entry into a message, and the release
// callback reads both back out of the message, so the recorded strings show what left the buffer
// rather than what was put in.
struct Result {
    int32_t ping;
    char side;  // 'p' or 's'
};

// Feeds the results, in order, and returns the order released ("7p", ...).
std::vector<std::string> released(BathyReorderBuffer& buffer, const std::vector<Result>& results) {
    std::vector<std::string> out;
    for (const Result& r : results) {
        SonarMessagePtr m = makeMessage(3000, 12);
        m->header.channel = r.side == 'p' ? 0 : 1;
        // The ping also travels in the body, because one take can release several stored messages
        // and the callback can't tell them apart by r.
        std::memcpy(m->body().data() + 8, &r.ping, 4);
        buffer.take(r.ping, std::move(m), [&](SonarMessagePtr x) {
            int32_t p = 0;
            std::memcpy(&p, x->body().data() + 8, 4);
            out.push_back(std::to_string(p) + (x->header.channel == 0 ? "p" : "s"));
        });
    }
    return out;
}

std::vector<Result> bothSides(int32_t from, int32_t to) {
    std::vector<Result> r;
    for (int32_t p = from; p <= to; ++p) {
        r.push_back({p, 'p'});
        r.push_back({p, 's'});
    }
    return r;
}

TEST(BathyReorderBuffer, ResultsOutOfOrderLeaveInPingOrder) {
    BathyReorderBuffer b;
    EXPECT_EQ(released(b, bothSides(0, 6)).size(), 14u) << "ping 0 after start-up goes at once, like any other";
    // 7p follows ping 6 and leaves at once. 9p, 8p and 8s wait, with 8s put in front of 8p, until
    // 7s completes ping 7 and frees them; 9s then goes straight through.
    EXPECT_EQ(released(b, {{7, 'p'}, {9, 'p'}, {8, 'p'}, {8, 's'}, {7, 's'}, {9, 's'}}),
              (std::vector<std::string>{"7p", "7s", "8s", "8p", "9p", "9s"}));
    EXPECT_EQ(b.used(), 0);
}

TEST(BathyReorderBuffer, AfterStartUpResultsWaitUntilThirtyOneSlotsAreUsed) {
    BathyReorderBuffer b;
    std::vector<Result> results = bothSides(100, 114);  // 30 results
    EXPECT_TRUE(released(b, results).empty());
    EXPECT_EQ(b.used(), 30);
    // The 31st result ends the wait, although 100 follows no ping released before it.
    const auto out = released(b, {{115, 'p'}});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), "100s") << "of one ping, the later arrival was stored in front";
    EXPECT_EQ(out.size(), 31u) << "once one went, the rest follow in order";
    EXPECT_EQ(out.back(), "115p");
    EXPECT_EQ(b.lastReleased(), 115);

    // A later gap (ping 117 never comes) is skipped the same way.
    results = {{115, 's'}, {116, 'p'}, {116, 's'}};
    EXPECT_EQ(released(b, results).size(), 3u);
    results = bothSides(118, 132);  // 30 waiting behind the missing 117
    results.push_back({133, 'p'});
    const auto skipped = released(b, results);
    ASSERT_EQ(skipped.size(), 31u);
    EXPECT_EQ(skipped.front(), "118s");
}

TEST(BathyReorderBuffer, WaitingResultsAreFreedWithTheBufferOrAClear) {
    const int64_t live = liveMessageCount();
    {
        BathyReorderBuffer b;
        released(b, bothSides(50, 60));
        EXPECT_EQ(b.used(), 22);
        EXPECT_GT(liveMessageCount(), live);
        b.clear();
        EXPECT_EQ(liveMessageCount(), live);
        EXPECT_EQ(b.lastReleased(), -1);
        // Six results are left waiting on purpose, so that the destructor has to free them.
        released(b, bothSides(50, 52));
    }
    EXPECT_EQ(liveMessageCount(), live);
}

}  // namespace
}  // namespace qv

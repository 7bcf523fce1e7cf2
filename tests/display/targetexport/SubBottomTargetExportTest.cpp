// Which columns a right click on the sub-bottom waterfall exports, and the sub-bottom form of
// the target messages.

#include <gtest/gtest.h>

#include "common/messages/MessageTypes.h"
#include "display/targetexport/SubBottomTargetExport.h"
#include "display/views/SubBottomEngine.h"
#include "tests/display/targetexport/TargetTestSupport.h"
#include "tests/display/views/SubBottomRecords.h"

namespace qv {
namespace {

using test::bodyValue;
using test::RecordingSink;

// Image of 100 columns (x 0..99, the newest at 99), `traces` traces of ping 500 + k.
class SubBottomExport : public ::testing::Test {
protected:
    // Trace k lands one column right of trace k - 1, so after fill(100) column x shows ping 500 +
    // x. The ping numbers expected below, 549 for x 49 and 529 for x 29, follow from that.
    void fill(uint32_t traces) {
        for (uint32_t k = 0; k < traces; ++k) {
            test::TraceSpec s;
            s.ping = 500 + k;
            s.side = 1;  // the second sub-bottom channel's trace
            s.bottomSample = 30;
            test::feedTrace(engine, doc, s);
        }
    }
    SubBottomEngine engine;
    // Built from the engine, so it has to be declared after it. Of the 161 pixels, 100 are image
    // columns and the rest is the scale strip.
    test::Canvas canvas{engine, 161, 101};
    DisplayState doc;
};

TEST_F(SubBottomExport, ColumnsAroundTheClick) {
    fill(100);
    struct Case {
        const char* what;
        int x;
        int window;
        int first;
        uint32_t count;
    };
    // The end column is not exported. A window of 41 around x 49 runs from 29 to 69 and gives 69 -
    // 29 = 40 columns; at x 95 the right end is held at 99, giving 99 - 75 = 24.
    const Case cases[] = {
        {"window of 41 around column 50", 49, 41, 29, 40},
        {"image narrower than the window", 49, 200, 0, 98},
        {"near the newest column", 95, 41, 75, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sel = selectSubBottomTarget(engine, c.x, c.window);
        ASSERT_TRUE(sel);
        EXPECT_EQ(sel->clicked, c.x);
        EXPECT_EQ(sel->first, c.first);
        EXPECT_EQ(sel->count, c.count);
    }
    EXPECT_FALSE(selectSubBottomTarget(engine, 120, 41)) << "on the scale strip";
}

TEST_F(SubBottomExport, EndsMoveInwardsToColumnsWithTraces) {
    fill(10);  // columns 0..9 from the right: x 90..99
    const auto sel = selectSubBottomTarget(engine, 94, 41);
    ASSERT_TRUE(sel);
    // The first member is a ring index, not an x. The window would start at x 74, but the first
    // column with a trace is x 90, which holds record 0; the other end is x 99, so 9 columns are
    // exported.
    EXPECT_EQ(sel->first, 0);
    EXPECT_EQ(sel->count, 9u);
    EXPECT_FALSE(selectSubBottomTarget(engine, 50, 41)) << "a column without a trace";
}

TEST_F(SubBottomExport, StartMessageHasTheSubBottomFields) {
    fill(100);
    engine.state().zoom = 3;
    // Two refusals share this sink: logging off with a good window, then logging on with a window
    // of 1000, which is too large.
    RecordingSink off;
    sendSubBottomTarget(engine, 49, 10, off.services(false, 41));
    sendSubBottomTarget(engine, 49, 10, off.services(true, 1000));
    EXPECT_TRUE(off.sent.empty());

    RecordingSink sink;
    sendSubBottomTarget(engine, 49, 10, sink.services(true, 41));
    // One start message, 40 pings and one end message.
    ASSERT_EQ(sink.sent.size(), 42u);
    const SonarMessage& start = *sink.sent.front();
    EXPECT_EQ(start.header.type, TargetStartMessage);
    EXPECT_EQ(start.header.session, 240);
    EXPECT_EQ(start.header.subsystem, 0);
    EXPECT_EQ(start.header.channel, 0);
    const std::vector<uint8_t> b(start.body().begin(), start.body().end());
    ASSERT_EQ(b.size(), 1392u);
    EXPECT_EQ(bodyValue<uint32_t>(b, 0), 40u);
    EXPECT_EQ(bodyValue<uint32_t>(b, 4), 549u);
    EXPECT_EQ(bodyValue<int32_t>(b, 8), 30) << "row 10 at 3 samples a row";
    EXPECT_EQ(bodyValue<int32_t>(b, 12), 3) << "the zoom, always";
    EXPECT_EQ(bodyValue<double>(b, 24), 0.0);
    EXPECT_EQ(b[36], 1) << "a sub-bottom target";
    // Palette entry 0 is 255 here, whereas the side-scan ramp maps an entry to its own value.
    EXPECT_EQ(b[108], 255) << "the inverted grey ramp";

    const SonarMessage& ping = *sink.sent[1];
    EXPECT_EQ(ping.header.type, SonarDataMessage);
    EXPECT_EQ(ping.header.subsystem, 0);
    EXPECT_EQ(ping.header.channel, 0);
    const SonarDataHeader* h = sonarDataHeader(ping);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->pingNumber, 529u);
    EXPECT_EQ(h->traceChannel, 1u) << "the channel word is kept";
    // The bottom sample that fill() set travels in this header word.
    EXPECT_EQ(h->reserved232, 30);
    EXPECT_EQ(ping.bodySize(), 240u + 200u);

    const SonarMessage& end = *sink.sent.back();
    EXPECT_EQ(end.header.type, TargetEndMessage);
    uint32_t processed = 0;
    std::memcpy(&processed, end.body().data(), 4);
    EXPECT_EQ(processed, 40u);
}

}  // namespace
}  // namespace qv

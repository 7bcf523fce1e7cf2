/*
 * Bathymetry messages built by hand are posted one side at a time, and the tests read back what
 * the processor makes of them. The first side of a ping is held; the other side with the same
 * number completes the pair, which is gated, binned if a method is set, and turned into point
 * lists for the open displays. Lists are popped from the display queues and checked word by word,
 * while forwarded messages show up in dispatchedTypes() or the recorder. Display and binning
 * settings are shared fixture state and must be in place before the side that they are to affect
 * is posted.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/engineresults/BathymetryMessage.h"
#include "tests/display/dataproc/DataprocFixture.h"

namespace qv {
namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// One side: soundings of (sample index, angle in units of 0.01 degree, byte 5, flags); the
// sample index counts 10 us, so index i lies at 0.0075 x i m.
SonarMessagePtr side(uint8_t channel, uint32_t pingNumber, std::vector<BathymetrySounding> soundings) {
    BathymetryHead head;
    head.pingNumber = pingNumber;
    head.secondsPerSampleIndex = 1e-5f;
    head.degreesPerAngleUnit = 0.01f;
    head.altitudeTimeNs = 20'000'000;  // 15 m at 1500 m/s
    return makeBathymetryMessage(head, soundings, 40, channel);
}

// Angles are positive on both sides; the port side is mirrored when drawn, so 3000 on channel 0
// appears at -30 degrees.
BathymetrySounding sounding(uint16_t index, int16_t angle, uint8_t byte5 = 0, uint8_t flags = 0) {
    return {index, angle, 0, byte5, flags, 0};
}

// A body by hand: the head announces `count` soundings, the body holds `bytes` bytes.
SonarMessagePtr handMade(uint8_t channel, uint32_t pingNumber, uint16_t count, uint32_t bytes) {
    // The announced count and the real body size are independent here, which is how the tests make
    // bodies whose head contradicts their length.
    SonarMessagePtr m = makeMessage(BathymetryMessage, bytes, CommandReply);
    m->header.channel = channel;
    m->header.version = kEngineMessageVersion;
    // The count ends at byte 14, so shorter bodies get neither field, and nothing is written past
    // their end.
    if (bytes >= 14) {
        std::memcpy(m->body().data() + 8, &pingNumber, 4);
        std::memcpy(m->body().data() + 12, &count, 2);
    }
    if (bytes > 68) m->body()[68] = 5;  // the flags travel with the soundings
    return m;
}

class BathyProcessorTest : public test::DataprocFixture {
protected:
    void SetUp() override {
        DataprocFixture::SetUp();
        // Limits this wide let ordinary soundings through, so a test that wants gating narrows
        // just the one it is about.
        binning.angleLimitPort = 100;
        binning.angleLimitStbd = 100;
        binning.swathLimitPort = 1000;
        binning.swathLimitStbd = 1000;
        binning.maxSwathGate = 4;
        binning.WaterColumnFilter = 1;
        // Comes last, after the settings. A test that replaces a pointer in dp has to call it
        // again to get a processor that uses the new one.
        makeDataProcessor();
    }
    template <class F>
    void displays(F&& write) {
        store.changeBathyDisplay([&](BathyDisplaySettings& d) { write(d); });
    }
    // Expected pixel values derive from this size: 210 is half the width, and 400 and 320 are
    // width and height less 20.
    static constexpr DisplayArea kArea{0, 0, 420, 340};
    OkarnBathyProcessor& bathy() { return processor->bathyProcessor(); }
    void add(const SonarMessagePtr& m, int32_t source = MessageSourceBathyEngine) { post(m, source); }

    // Gives null for an empty queue, so callers assert on the result before reading it. The code
    // belongs to the queue entry and not to the list, so it is peeked before the pop.
    static PointListPtr take(DisplayDataQueues::PointQueue* q, int32_t* code = nullptr) {
        if (queueCount(q) == 0) return nullptr;
        if (code) *code = queuePeek(q)->code;
        return queuePop(q, 0);
    }
    // Twenty words of scales and axes come first, then three words a point: x, y and a third word
    // that the interferometry list uses for the flags.
    static float fx(const PointList& l, uint32_t i) { return l.floatWord(20 + 3 * i); }
    static float fy(const PointList& l, uint32_t i) { return l.floatWord(21 + 3 * i); }
    static uint32_t third(const PointList& l, uint32_t i) { return l.words()[22 + 3 * i]; }
    static int32_t word(const PointList& l, uint32_t i) { return static_cast<int32_t>(l.words()[i]); }
};

TEST_F(BathyProcessorTest, SidesPairByPingNumber) {
    // A display has to be open, or no side would be held while binning is off.
    displays([](BathyDisplaySettings& d) {
        d.uncertaintyMode = 1;
        d.uncertaintyArea = kArea;
    });
    add(side(1, 7, {sounding(100, 100)}));
    EXPECT_EQ(bathy().heldPingNumber(), 7u);
    add(side(0, 6, {sounding(100, 100)}));  // older: ignored
    EXPECT_EQ(bathy().heldPingNumber(), 7u);
    EXPECT_EQ(queueCount(queues.uncertaintyQueue()), 0u);
    // The older side left the held one in place, so this one still finds its partner, and port may
    // arrive second.
    add(side(0, 7, {sounding(100, 100)}));
    EXPECT_FALSE(bathy().holding());
    EXPECT_EQ(queueCount(queues.uncertaintyQueue()), 1u);

    add(side(0, 9, {}));
    add(side(1, 10, {}));  // newer: replaces the lost partner of 9
    EXPECT_EQ(bathy().heldPingNumber(), 10u);
    // Binning off: the raw sides went on as they came.
    EXPECT_EQ(dispatchedTypes().size(), 5u);
}

TEST_F(BathyProcessorTest, NothingIsHeldWithoutAnOpenDisplayOrBinning) {
    add(side(0, 1, {sounding(1, 1)}));
    EXPECT_FALSE(bathy().holding());
    displays([](BathyDisplaySettings& d) {
        d.binningOpen = 1;  // open, but an unusable area
        d.binningArea = {10, 10, 10, 50};
    });
    add(side(0, 1, {sounding(1, 1)}));
    EXPECT_FALSE(bathy().holding());
    // A binning method is reason enough to hold a side, even with no display that could be drawn.
    binning.binningMethod = 1;
    add(side(0, 1, {sounding(1, 1)}));
    EXPECT_TRUE(bathy().holding());
}

TEST_F(BathyProcessorTest, GatesMarkSoundingsAndTheListsTreatThemAsThePartSays) {
    binning.EnableMaxSwathGate = 1;
    binning.swathLimitPort = 8;
    displays([](BathyDisplaySettings& d) {
        d.uncertaintyMode = 1;
        d.uncertaintyArea = kArea;
        d.interferometryOpen = 1;
        d.interferometryArea = kArea;
    });
    // Starboard: 120 degrees beyond the 100-degree limit; 30 degrees at 10 m (x = 5 m) inside
    // every gate. Port: 60 degrees at 15 m, x = 13 m beyond the 8 m swath limit; 45 degrees at
    // 45 m, x = 31.8 m inside the limit but beyond the swath gate 15 m x 4 x 0.5 = 30 m.
    add(side(1, 3, {sounding(1333, 12000, 11), sounding(1333, 3000, 12)}));
    add(side(0, 3, {sounding(2000, 6000, 13), sounding(6000, 4500, 14)}));

    int32_t code = 0;
    PointListPtr u = take(queues.uncertaintyQueue(), &code);
    ASSERT_TRUE(u);
    // The code is 4 while the list holds one point: it tells how many soundings came in, not how
    // many were drawn.
    EXPECT_EQ(code, 4) << "the entry counts every sounding of the pair";
    ASSERT_EQ(word(*u, 4), 1) << "only the ungated sounding is drawn";
    // 400 pixels span the 200 degrees between the two limits, and 320 pixels span the 256 values
    // of byte 5. The sounding at 30 degrees with byte 5 = 12 thus lies at x = 2 x 30 + 210 = 270
    // and y = 340 - 1.25 x 12 = 325.
    const double f = 400.0 / 200, g = 320.0 / 256;
    EXPECT_FLOAT_EQ(fx(*u, 0), static_cast<float>(f * 30.0 + 210));
    EXPECT_FLOAT_EQ(fy(*u, 0), static_cast<float>(340 - g * 12));
    EXPECT_FLOAT_EQ(u->floatWord(5), static_cast<float>(f));
    EXPECT_EQ(word(*u, 7), 210);

    PointListPtr i = take(queues.interferometryQueue(), &code);
    ASSERT_TRUE(i);
    EXPECT_EQ(code, 4);
    // Gating sets bit 0x40 in a sounding's flags and removes nothing. The uncertainty list leaves
    // marked soundings out; this one keeps them and passes the flags on in the third word.
    ASSERT_EQ(word(*i, 4), 4) << "the interferometry list draws every sounding";
    // Port first, then starboard, each with its flags byte.
    EXPECT_EQ(third(*i, 0), 0x40u);
    EXPECT_EQ(third(*i, 1), 0x40u);
    EXPECT_EQ(third(*i, 2), 0x40u);
    EXPECT_EQ(third(*i, 3), 0u);
}

TEST_F(BathyProcessorTest, InterferometryGeometryWithTheParameterScales) {
    displays([](BathyDisplaySettings& d) {
        d.interferometryOpen = 1;
        d.interferometryArea = kArea;
    });
    // Without parameters every scale divides by zero: the integer words come out as 0.
    dp.bathyParameters = nullptr;
    // The parameters pointer has changed, so the processor is built anew. The two sides are then
    // handed to it directly instead of being posted.
    makeDataProcessor();
    processor->bathyProcessor().addBathymetry(*side(0, 4, {sounding(4000, 3000)}), MessageSourceBathyEngine);
    // A side without soundings still completes the pair, which leaves exactly one point in the
    // list.
    processor->bathyProcessor().addBathymetry(*side(1, 4, {}), MessageSourceBathyEngine);
    PointListPtr l = take(queues.interferometryQueue());
    ASSERT_TRUE(l);
    EXPECT_EQ(word(*l, 8), 0) << "an undefined origin is taken as 0, not left undefined";
    EXPECT_EQ(word(*l, 4), 1);

    // 30 m at -30 degrees with Rmax 100, Dmax 150, Amax 60.
    dp.bathyParameters = &parameters;
    makeDataProcessor();
    parameters.lim.maxDepth = 150;
    add(side(0, 5, {sounding(4000, 3000)}));
    add(side(1, 5, {}));
    l = take(queues.interferometryQueue());
    ASSERT_TRUE(l);
    const double rmax = 100, h = 400.0 / (2 * rmax);
    // The scales come to h = 2 and v = 3 pixels a metre, with the depth origin at -170. The
    // sounding at 30 m and -30 degrees is then drawn at x = 210 - 30 = 180 and y = 77.9 - 170 =
    // -92.1, above the visible area.
    const double v = 300.0 / 100, z0 = std::trunc(340 * -50.0 / 100);
    EXPECT_FLOAT_EQ(l->floatWord(5), static_cast<float>(h));
    EXPECT_FLOAT_EQ(l->floatWord(6), static_cast<float>(v));
    EXPECT_EQ(word(*l, 7), 210);
    EXPECT_EQ(word(*l, 8), static_cast<int32_t>(z0));
    EXPECT_FLOAT_EQ(fx(*l, 0), static_cast<float>(h * std::sin(-30 * kRad) * 30 + 210));
    EXPECT_FLOAT_EQ(fy(*l, 0), static_cast<float>(v * std::cos(30 * kRad) * 30 + z0));
    // The altitude line: 20 ms of travel time is 15 m, which at 3 pixels a metre puts it 45 below
    // the origin, at -125.
    EXPECT_EQ(word(*l, 9), static_cast<int32_t>(z0 + std::trunc(20e6 * 7.5e-7 * v)));
    // The port swath limit of 1000 m at 2 pixels a metre gives -1790, far outside the area; the
    // value is stored unclipped.
    EXPECT_EQ(word(*l, 12), static_cast<int32_t>(210 - 1000 * h));
    // End point of the 100-degree limit line, drawn Rmax long. Both coordinates are truncated
    // towards zero: 406.96 becomes 406, and -222.09 becomes -222 where rounding down would give
    // -223.
    EXPECT_EQ(word(*l, 16), static_cast<int32_t>(std::trunc(210 + std::sin(100 * kRad) * rmax * h)));
    EXPECT_EQ(word(*l, 17), static_cast<int32_t>(std::trunc(z0 + std::cos(100 * kRad) * rmax * v)));
    EXPECT_FLOAT_EQ(l->floatWord(18), 2.0f);
}

TEST_F(BathyProcessorTest, AutomaticScalingKeepsAScaleThatStillFits) {
    general.BathyInterferometryDisplayScaling = 1;
    // Soundings straight down at 30 m and out at 30 m: h = 400 / 60, v = 300 / 60.
    const double h = 400.0 / 60, v = 300.0 / 60;
    displays([&](BathyDisplaySettings& d) {
        d.interferometryOpen = 1;
        d.interferometryArea = kArea;
        d.interferometryScales = {static_cast<float>(h / 1.1), static_cast<float>(v)};
    });
    // Read after displays(), so that the test's own write to the store is not counted as a
    // rescale.
    const int32_t before = store.getBathyDisplay().changeCount;
    add(side(0, 6, {sounding(4000, 0)}));
    add(side(1, 6, {sounding(4000, 9000)}));
    EXPECT_EQ(store.getBathyDisplay().changeCount, before) << "10 % above the stored scale: kept";
    PointListPtr l = take(queues.interferometryQueue());
    ASSERT_TRUE(l);
    EXPECT_FLOAT_EQ(l->floatWord(5), static_cast<float>(h / 1.1));

    // Now the stored across-track scale is half of what fits and the depth scale is far too small,
    // so keeping them is no longer acceptable.
    displays([&](BathyDisplaySettings& d) { d.interferometryScales = {static_cast<float>(h / 2), 0.1f}; });
    const int32_t second = store.getBathyDisplay().changeCount;
    add(side(0, 7, {sounding(4000, 0)}));
    add(side(1, 7, {sounding(4000, 9000)}));
    const BathyDisplaySettings now = store.getBathyDisplay();
    // Both scales are written in one change of the settings, not one change each.
    EXPECT_EQ(now.changeCount, second + 1);
    EXPECT_FLOAT_EQ(now.interferometryScales.acrossTrack, static_cast<float>(h));
    EXPECT_FLOAT_EQ(now.interferometryScales.depth, static_cast<float>(v));
}

TEST_F(BathyProcessorTest, BinnedPairIsPostedInsteadOfTheRawSides) {
    binning.binningMethod = 2;
    displays([](BathyDisplaySettings& d) {
        d.binningOpen = 1;
        d.binningArea = kArea;
        d.seafloorOpen = 1;
        d.seafloorArea = kArea;
        d.uncertaintyMode = 2;
        d.uncertaintyArea = kArea;
    });
    parameters.lim.maxDepth = 150;
    // Starboard is posted first on purpose, to show that the binner still receives port as its
    // first side.
    add(side(1, 8, {sounding(100, 100)}));
    add(side(0, 8, {sounding(100, 100)}));
    EXPECT_EQ(binner.angleCalls, 1);
    EXPECT_EQ(binner.portSide, 0) << "port first, whichever side came first";
    drain();
    // Two messages and no more: the raw sides would have made it four.
    ASSERT_EQ(recorder.messages.size(), 2u);
    for (int s = 0; s < 2; ++s) {
        const SonarMessage& m = *recorder.messages[static_cast<size_t>(s)];
        EXPECT_EQ(recorder.sources[static_cast<size_t>(s)], MessageSourceDisplay);
        EXPECT_EQ(m.header.channel, s);
        EXPECT_EQ(m.header.type, BathymetryMessage);
        EXPECT_EQ(m.header.version, kEngineMessageVersion);
        EXPECT_EQ(m.bodySize(), kBinnedBodySize);
        EXPECT_EQ(BathymetryBody::parse(m.body())->count(), 400u);
    }

    int32_t code = 0;
    PointListPtr b = take(queues.binningQueue(), &code);
    ASSERT_TRUE(b);
    // 400 bins a side make 800. Half of them are empty and do not become points.
    EXPECT_EQ(code, 800);
    EXPECT_EQ(word(*b, 4), 400) << "empty bins are skipped";
    // Port bin 2: index 2 (0.015 m) at -0.2 degrees.
    const double h = 400.0 / 200, v = 300.0 / 100, z0 = std::trunc(340 * -50.0 / 100);
    EXPECT_FLOAT_EQ(fx(*b, 1), static_cast<float>(h * std::sin(-0.2 * kRad) * 0.015 + 210));
    EXPECT_FLOAT_EQ(fy(*b, 1), static_cast<float>(v * std::cos(-0.2 * kRad) * 0.015 + z0));
    EXPECT_EQ(word(*b, 8), static_cast<int32_t>(z0));

    PointListPtr f = take(queues.seafloorQueue());
    ASSERT_TRUE(f);
    // The low byte of word 19 signals a new depth scale. The second pair further down has the same
    // scale, and its list carries 0 there.
    EXPECT_EQ(word(*f, 19) & 0xFF, 1) << "the first depth scale is a change";
    EXPECT_FLOAT_EQ(f->floatWord(6), static_cast<float>(340.0 / 400));
    EXPECT_EQ(word(*f, 7), static_cast<int32_t>(0.6 * 420));
    EXPECT_TRUE(take(queues.uncertaintyQueue()));

    add(side(0, 9, {sounding(100, 100)}));
    add(side(1, 9, {sounding(100, 100)}));
    f = take(queues.seafloorQueue());
    ASSERT_TRUE(f);
    EXPECT_EQ(word(*f, 19) & 0xFF, 0);
}

TEST_F(BathyProcessorTest, DistanceBinningTakesTheKeptSoundSpeedAndRoll) {
    binning.binningMethod = 1;
    SonarMessagePtr attitude = makeMessage(BathyAttitudeMessage, kBathyAttitudeBodySize, CommandReply);
    // Each of the two messages sets one flag bit in byte 8 along with its value: 0x08 with the
    // roll at byte 24, and 0x10 here below with the sound speed at byte 28.
    attitude->body()[8] = 0x08;
    const float roll = -2.5f;
    std::memcpy(attitude->body().data() + 24, &roll, 4);
    SonarMessagePtr environment = makeMessage(BathyEnvironmentMessage, kBathyEnvironmentBodySize, CommandReply);
    environment->body()[8] = 0x10;
    const float c = 1490.0f;
    std::memcpy(environment->body().data() + 28, &c, 4);
    // Both go in before the sides, because the binner runs as soon as the second side arrives and
    // takes the values kept by then.
    add(attitude);
    add(environment);
    add(side(0, 1, {}));
    add(side(1, 1, {}));
    EXPECT_EQ(binner.distanceCalls, 1);
    EXPECT_EQ(binner.soundSpeed, 1490.0f);
    EXPECT_EQ(binner.roll, -2.5f);
    // Attitude and environment are passed on as they came, followed by the two binned sides; the
    // raw sides do not appear.
    EXPECT_EQ(dispatchedTypes(), (std::vector<uint16_t>{3001, 3002, 3000, 3000}));
}

TEST_F(BathyProcessorTest, NoBinnedPairWhenBinningFailsOrProcessingIsOff) {
    binning.binningMethod = 2;
    binner.result = -1;
    add(side(0, 1, {sounding(1, 1)}));
    add(side(1, 1, {sounding(1, 1)}));
    // A failed binning loses the ping for later consumers: the raw sides are not sent in place of
    // the binned ones.
    EXPECT_TRUE(dispatchedTypes().empty());

    parameters.mode = 0;
    // With binning off a raw side would normally be forwarded, so its absence below is due to the
    // processing mode alone.
    binning.binningMethod = 0;
    add(side(0, 2, {}));
    EXPECT_FALSE(bathy().holding());
    EXPECT_TRUE(dispatchedTypes().empty()) << "processing off: not passed on either";
}

TEST_F(BathyProcessorTest, WaterColumnFilterOffClearsTheQualityBits) {
    displays([](BathyDisplaySettings& d) {
        d.uncertaintyMode = 1;
        d.uncertaintyArea = kArea;
    });
    // The filter value is added to the ping number, so ping 11 comes before ping 10. The lower
    // number is accepted because the completed first pair leaves nothing held to compare it with.
    for (int32_t filter : {1, 0}) {
        SCOPED_TRACE(filter);
        binning.WaterColumnFilter = filter;
        add(side(0, 10 + static_cast<uint32_t>(filter), {sounding(100, 100, 1, 0x82)}));
        add(side(1, 10 + static_cast<uint32_t>(filter), {sounding(100, 100, 1, 0x02)}));
        PointListPtr u = take(queues.uncertaintyQueue());
        ASSERT_TRUE(u);
        // Both soundings carry flag bit 0x02, which keeps them out of the list while the filter is
        // on. With the filter off the bits are cleared, and both are drawn.
        EXPECT_EQ(word(*u, 4), filter ? 0 : 2);
    }
}

TEST_F(BathyProcessorTest, AFullQueueGetsNoFurtherList) {
    displays([](BathyDisplaySettings& d) {
        d.uncertaintyMode = 1;
        d.uncertaintyArea = kArea;
    });
    for (uint32_t n = 1; n <= 6; ++n) {
        add(side(0, n, {sounding(1, 1)}));
        add(side(1, n, {sounding(1, 1)}));
    }
    // Nothing takes lists out during the loop, so the queue fills with the first four pairs, and
    // the lists of pings 5 and 6 are not added.
    EXPECT_EQ(queueCount(queues.uncertaintyQueue()), 4u);
}

TEST_F(BathyProcessorTest, MalformedBodiesAreDroppedAndGatingStaysInsideTheBody) {
    displays([](BathyDisplaySettings& d) {
        d.interferometryOpen = 1;
        d.interferometryArea = kArea;
        d.uncertaintyMode = 1;
        d.uncertaintyArea = kArea;
    });
    binning.angleLimitPort = -200;  // every sounding is gated: every flags byte is written
    binning.angleLimitStbd = -200;
    // A valid body is an 80-byte head plus 8 bytes for each announced sounding. The rows fall
    // short of that in different ways, two of them by a single byte.
    struct Case {
        const char* name;
        uint16_t count;
        uint32_t bytes;
    } malformed[] = {
        {"no body", 0, 0},
        {"head cut short", 0, 79},
        {"3000 soundings announced, 10 present", 3000, 80 + 80},
        {"one byte short of the last sounding", 3000, 80 + 8 * 3000 - 1},
        {"65535 announced, head only", 0xFFFF, 80},
    };
    for (const Case& c : malformed) {
        SCOPED_TRACE(c.name);
        // Both sides of one ping are sent, so if either were accepted it would show as held or as
        // a forwarded message.
        add(handMade(0, 1, c.count, c.bytes));
        add(handMade(1, 1, c.count, c.bytes));
        EXPECT_FALSE(bathy().holding());
    }
    // Five rows with two sides each, and each body is counted once.
    EXPECT_EQ(processor->droppedCount(), 10u);
    EXPECT_TRUE(dispatchedTypes().empty());

    // The largest well-formed bodies: every sounding gated, every flag written in place.
    add(handMade(0, 2, 3000, 80 + 8 * 3000));
    add(handMade(1, 2, 3000, 80 + 8 * 3000));
    // The counter has not moved, so bodies of exactly 80 + 24000 bytes pass the length check that
    // one byte less fails.
    EXPECT_EQ(processor->droppedCount(), 10u);
    int32_t code = 0;
    PointListPtr l = take(queues.interferometryQueue(), &code);
    ASSERT_TRUE(l);
    EXPECT_EQ(code, 6000);
    EXPECT_EQ(third(*l, 0), 0x40u);
    // The last sounding of the starboard side is marked too, so gating reaches the very end of the
    // body without running beyond it.
    EXPECT_EQ(third(*l, 5999), 0x40u);
    l = take(queues.uncertaintyQueue());
    ASSERT_TRUE(l);
    // The list is queued even though gating has left it without a single point.
    EXPECT_EQ(word(*l, 4), 0);
}

}  // namespace
}  // namespace qv

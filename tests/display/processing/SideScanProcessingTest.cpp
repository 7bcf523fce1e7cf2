#include <gtest/gtest.h>

#include <cmath>

#include "tests/display/processing/ProcessingFixture.h"

namespace qv {
namespace {

using test::makeSide;
using test::pingMessage;
using test::Side;

constexpr int kChannel = 3;

class SideScanProcessingTest : public test::ProcessingFixture {
protected:
    void pairChannel() {
        configure(kChannel, [](DisplayChannelSettings& s) {
            s.pairFlag = 1;
            s.subsystemCode = 21;
            s.sonarChannel = 0;
            s.displayKind = 10;
        });
    }
};

// 50 samples (the least a pair may have) at 2000 Hz, the first eight given.
std::vector<int16_t> fixtureSamples() {
    std::vector<int16_t> v{12850, 6425, 1285, 129, 13, 2, 1, -3};
    v.resize(50, 0);
    return v;
}

TEST_F(SideScanProcessingTest, PairBecomesTwoRecordsMatchingTheHandComputedFixture) {
    // Port: gain 0 dB, reference 0 dB (32767 -> 255), so a sample s gives s x 255 / 32767.
    // TVG 5000 dB/100 m with a sediment speed of 1600 m/s at 2000 Hz is 20 dB (x10) per
    // sample; limit 60 dB: the gain is 1, 1, 10, 100, 1000, then stays at 10^4.
    // Starboard: no TVG, compression 5 (curve 1: ln(1 + 0.0018386 x 4v) x 967.19 / 4).
    general.SedimentSoundSpeed = 1600;
    general.currentAltitude = 3.0f;
    pairChannel();
    configure(kChannel, [](DisplayChannelSettings& s) {
        s.TVG = 5000;
        s.TVG2 = 0;
        s.Compression2 = 5;
        s.byteTraceMode = 2;
    });
    auto p = makeProcessor(kChannel);
    Side port = makeSide(fixtureSamples(), 500000), stbd = makeSide(fixtureSamples(), 500000);
    p->processSideScanChannel(pingMessage(21, 0), port.view(), stbd.view(), MessageSourceSonarData);

    auto out = records();
    ASSERT_EQ(out.size(), 2u);
    const auto& a = *out[0];
    const auto& b = *out[1];
    ASSERT_EQ(a.sampleCount, 50);
    ASSERT_EQ(b.sampleCount, 50);
    const std::vector<uint8_t> portExpected{100, 50, 100, 100, 101, 155, 77, 0};
    const std::vector<uint8_t> stbdExpected{133, 75, 17, 1, 0, 0, 0, 0};
    const std::vector<uint8_t> byteExpected{100, 50, 10, 1, 0, 0, 0, 0};
    EXPECT_EQ(bytesOf(a.trace, 8), portExpected);
    EXPECT_EQ(bytesOf(b.trace, 8), stbdExpected);
    EXPECT_EQ(bytesOf(a.byteTrace, 8), byteExpected);
    EXPECT_EQ(bytesOf(b.byteTrace, 8), byteExpected);
    for (int i = 8; i < 50; ++i) ASSERT_EQ(a.trace[i], 0) << i;

    EXPECT_EQ(a.side, 0);
    EXPECT_EQ(b.side, 1);
    EXPECT_EQ(a.displayKind, 10);
    EXPECT_EQ(b.displayKind, 11);
    EXPECT_EQ(a.displayChannel, kChannel);
    EXPECT_EQ(a.subsystemCode, 21);
    EXPECT_NEAR(a.traceScale, 255.0 / 32767.0, 1e-7);
    EXPECT_FLOAT_EQ(a.bottomRange, 3.0f);
    EXPECT_EQ(a.bottomSample, 8);  // 3 m x 2000 Hz x 2 / 1500 m/s
    EXPECT_EQ(a.source, MessageSourceSonarData);
    // The settings took the header's rate.
    EXPECT_FLOAT_EQ(store.getChannel(kChannel).sampleRate, 2000.0f);
}

TEST_F(SideScanProcessingTest, SmallerCountShapesTheRecordsButNeverTheReceivedSides) {
    pairChannel();
    auto p = makeProcessor(kChannel);
    std::vector<int16_t> longer(3000, 100), shorter(2800, 100);
    Side port = makeSide(longer, 0), stbd = makeSide(shorter, 0);
    const std::vector<uint8_t> portBytes = port.bytes;
    p->processSideScanChannel(pingMessage(21, 0), port.view(), stbd.view(), MessageSourceSonarData);

    auto out = records();
    ASSERT_EQ(out.size(), 2u);
    for (const auto& r : out) {
        EXPECT_EQ(r->sampleCount, 2800);
        EXPECT_EQ(r->header.fullSampleCount(), 2800u);
        EXPECT_EQ(r->header.sampleInterval, 1000u) << "interval 0 is taken as 1 MHz";
    }
    // The received sides keep every sample for the displayBus and recording.
    EXPECT_EQ(port.header.fullSampleCount(), 3000u);
    EXPECT_EQ(stbd.header.fullSampleCount(), 2800u);
    EXPECT_EQ(port.bytes, portBytes);
    EXPECT_EQ(port.header.sampleInterval, 1000u);
    EXPECT_EQ(stbd.header.sampleInterval, 1000u);
}

TEST_F(SideScanProcessingTest, CountsComeFromTheBytesPresentNotTheHeader) {
    pairChannel();
    auto p = makeProcessor(kChannel);
    struct Case {
        uint32_t claimed;  // header count of the port side
        size_t present;    // port samples really there
        size_t records;    // expected records
        int32_t count;     // expected record length
    };
    const Case cases[] = {
        {5000, 300, 2, 300},   // header claims more than the body holds
        {200, 300, 2, 200},    // header claims less: the header holds
        {1000, 49, 0, 0},      // too short to show
    };
    for (const Case& c : cases) {
        Side port = makeSide(std::vector<int16_t>(c.present, 50), 40000);
        port.header.setFullSampleCount(c.claimed);
        Side stbd = makeSide(std::vector<int16_t>(1000, 50), 40000);
        p->processSideScanChannel(pingMessage(21, 0), port.view(), stbd.view(), MessageSourceSonarData);
        auto out = records();
        ASSERT_EQ(out.size(), c.records) << c.claimed;
        for (const auto& r : out) EXPECT_EQ(r->sampleCount, c.count);
    }
}

TEST_F(SideScanProcessingTest, AltitudePrecedence) {
    struct Case {
        const char* name;
        bool override;
        bool headerValid;
        int trackSource;
        float expected;
        int altitudeSource;
        bool headersWritten;
    };
    // Header altitude 7 m, manual 5 m, current 4 m. The tracker gives its first altitude only
    // at the third ping pair (the scene test covers it); on a first pair it has none, so the
    // kept bottom stays and no altitude is written.
    const Case cases[] = {
        {"override wins over a valid header", true, true, 2, 5.0f, 1, true},
        {"header", false, true, 2, 7.0f, 0, false},
        {"tracker without a find", false, false, 2, -1.0f, 0, false},
        {"current altitude", false, false, 0, 4.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        general.AltitudeOverride = c.override ? 1 : 0;
        general.ManualBottom = 5.0f;
        general.currentAltitude = 4.0f;
        general.TrackSource = c.trackSource;
        general.markChanged();
        pairChannel();
        configure(kChannel, [](DisplayChannelSettings& s) { s.TVGStart = -1.0f; });
        auto p = makeProcessor(kChannel);
        Side port = makeSide(std::vector<int16_t>(400, 100), 40000);
        Side stbd = makeSide(std::vector<int16_t>(400, 100), 40000);
        if (c.headerValid) {
            port.header.altitude = 7000;
            port.header.validityFlags |= ValidAltitude;
        }
        p->processSideScanChannel(pingMessage(21, 0), port.view(), stbd.view(), MessageSourceSonarData);
        auto out = records();
        ASSERT_EQ(out.size(), 2u);
        for (const auto& r : out) {
            EXPECT_FLOAT_EQ(r->bottomRange, c.expected);
            EXPECT_EQ(r->altitudeSource, c.altitudeSource);
            if (c.headersWritten) {
                EXPECT_EQ(r->header.altitude, static_cast<int32_t>(c.expected * 1000));
                EXPECT_TRUE(r->header.validityFlags & ValidAltitude);
            }
        }
        if (c.headersWritten) {
            EXPECT_EQ(stbd.header.altitude, static_cast<int32_t>(c.expected * 1000));
            EXPECT_TRUE(stbd.header.validityFlags & ValidAltitude);
        } else {
            EXPECT_FALSE(stbd.header.validityFlags & ValidAltitude);
        }
        if (c.headerValid && !c.override) EXPECT_FLOAT_EQ(general.currentAltitude, 7.0f);
    }
}

TEST_F(SideScanProcessingTest, MarkOfOneSideReachesTheOther) {
    pairChannel();
    auto p = makeProcessor(kChannel);
    Side port = makeSide(std::vector<int16_t>(100, 10), 40000);
    Side stbd = makeSide(std::vector<int16_t>(100, 10), 40000);
    stbd.header.setFullMarkNumber(0x23456);
    p->processSideScanChannel(pingMessage(21, 0), port.view(), stbd.view(), MessageSourceSonarData);
    auto out = records();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(port.header.fullMarkNumber(), 0x23456u);
    EXPECT_EQ(out[0]->markNumber, 0x23456);
    EXPECT_EQ(out[1]->markNumber, 0x23456);
}

TEST_F(SideScanProcessingTest, AutomaticTvgRequestStaysPendingOverSilentLastQuarter) {
    pairChannel();
    configure(kChannel, [](DisplayChannelSettings& s) { s.autoTvgRequest = 1; });
    auto p = makeProcessor(kChannel);
    std::vector<int16_t> v(400, 0);
    for (int i = 0; i < 300; ++i) v[i] = 2000;
    Side port = makeSide(v, 40000), stbd = makeSide(v, 40000);
    p->processSideScanChannel(pingMessage(21, 0), port.view(), stbd.view(), MessageSourceSonarData);
    EXPECT_EQ(store.getChannel(kChannel).autoTvgDone, 0);

    // With echoes in the last quarter the estimate is taken and the request served.
    for (int i = 300; i < 400; ++i) v[i] = 2000;
    Side port2 = makeSide(v, 40000), stbd2 = makeSide(v, 40000);
    p->processSideScanChannel(pingMessage(21, 0), port2.view(), stbd2.view(), MessageSourceSonarData);
    const DisplayChannelSettings s = store.getChannel(kChannel);
    EXPECT_EQ(s.autoTvgDone, 1);
    EXPECT_EQ(s.TVG, s.TVG2);
    EXPECT_NE(s.TVG, 0);
    records();
}

TEST_F(SideScanProcessingTest, NormalisationRequestSetsTheReferenceGainsToThePeak) {
    pairChannel();
    configure(kChannel, [](DisplayChannelSettings& s) { s.normalizeRequest = 1; });
    auto p = makeProcessor(kChannel);
    std::vector<int16_t> v(100, 0);
    v[10] = 3277;  // 20 dB below full scale
    Side port = makeSide(v, 40000);
    v[10] = 328;   // 40 dB below
    Side stbd = makeSide(v, 40000);
    p->processSideScanChannel(pingMessage(21, 0), port.view(), stbd.view(), MessageSourceSonarData);
    const DisplayChannelSettings s = store.getChannel(kChannel);
    EXPECT_EQ(s.normalizeDone, 1);
    // floor(19.9992) for port, floor(39.99) for starboard; both then take the smaller.
    EXPECT_FLOAT_EQ(s.RefGain0, 19.0f);
    EXPECT_FLOAT_EQ(s.RefGain1, 19.0f);
    records();
}

}  // namespace
}  // namespace qv

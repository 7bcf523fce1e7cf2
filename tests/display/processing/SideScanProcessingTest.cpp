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
    // One pair of 25 kHz sides through the processor; the channel's settings afterwards.
    DisplayChannelSettings processPair(DisplayChannelProcessor& p, const std::vector<int16_t>& port,
                                       const std::vector<int16_t>& starboard) {
        Side a = makeSide(port, 40000), b = makeSide(starboard, 40000);
        p.processSideScanChannel(pingMessage(21, 0), a.view(), b.view(), MessageSourceSonarData);
        records();
        return store.getChannel(kChannel);
    }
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
        if (c.headerValid && !c.override) { EXPECT_FLOAT_EQ(general.currentAltitude, 7.0f); }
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

// The pair estimate: in the last quarter of each trace (from sample 300 of 400) the largest
// value and its index; h = the mean of the two peaks, j = the mean index; u = 20 log10(192 / h)
// held to the TVG limit (60 dB); TVG = u / (j x 0.03 m) x 100, truncated. A sample s shows
// as s x 255 / 32767 (gain and reference 0 dB); 25 kHz at 1500 m/s is 0.03 m per sample.
TEST_F(SideScanProcessingTest, AutomaticTvgRequestTakesThePairEstimate) {
    struct Case {
        const char* name;
        int16_t port;      // last quarter of the port trace
        int16_t starboard;
        int portPeakAt;    // a port sample of twice the value, or -1
        int32_t expected;  // kNoTvgEstimate: the request stays pending
    };
    const Case cases[] = {
        // h = 15.564, u = 21.823 dB, j = 300 (9 m): 242.48
        {"echoes from the last quarter on", 2000, 2000, -1, 242},
        // h = 0.1556, u = 61.8 dB held to 60: 666.67
        {"weak echoes: the limit holds", 20, 20, -1, 666},
        // h = 233.46, u = -1.698 dB: -18.87
        {"strong echoes: a negative TVG", 30000, 30000, -1, -18},
        // h = (31.129 + 15.564) / 2, j = (350 + 300) / 2 = 325 (9.75 m), u = 18.30 dB: 187.71
        {"the peaks' mean at their mean index", 2000, 2000, 350, 187},
        {"a silent last quarter leaves the request pending", 0, 0, -1, kNoTvgEstimate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pairChannel();
        configure(kChannel, [](DisplayChannelSettings& s) {
            s.TVG = s.TVG2 = 7;
            s.RefTVG = 7;
            s.autoTvgDone = 0;
            s.autoTvgRequest = 1;
        });
        auto p = makeProcessor(kChannel);
        std::vector<int16_t> port(400, 2000), starboard(400, 2000);
        for (int i = 300; i < 400; ++i) {
            port[i] = c.port;
            starboard[i] = c.starboard;
        }
        if (c.portPeakAt >= 0) port[c.portPeakAt] = static_cast<int16_t>(2 * c.port);
        expectTvgRequest(processPair(*p, port, starboard), c.expected, 7);
    }
}

// Automatic TVG on: every valid estimate (242, as above) is smoothed into RefTVG with weight
// 0.02, and TVG on both sides is its integer part; an invalid estimate changes nothing.
TEST_F(SideScanProcessingTest, AutomaticTvgSmoothsEveryValidEstimate) {
    pairChannel();
    configure(kChannel, [](DisplayChannelSettings& s) {
        s.AutoTvgOn = 1;
        s.TVG = s.TVG2 = 100;
        s.RefTVG = 100;
    });
    auto p = makeProcessor(kChannel);
    struct Ping {
        bool echoes;
        float refTvg;
        int32_t tvg;
    };
    const Ping pings[] = {
        {true, 102.84f, 102},   // 242 x 0.02 + 100 x 0.98
        {true, 105.6232f, 105}, // 242 x 0.02 + 102.84 x 0.98
        {false, 105.6232f, 105},
        {true, 108.35074f, 108},
    };
    for (const Ping& ping : pings) {
        std::vector<int16_t> v(400, 2000);
        if (!ping.echoes) std::fill(v.begin() + 300, v.end(), int16_t{0});
        const DisplayChannelSettings s = processPair(*p, v, v);
        EXPECT_NEAR(s.RefTVG, ping.refTvg, 1e-3);
        EXPECT_EQ(s.TVG, ping.tvg);
        EXPECT_EQ(s.TVG2, ping.tvg);
    }
}

// Automatic normalisation: the gains go to 0, the reference follows the weaker side's peak
// level with weight 0.02 and both reference gains are its floor. A side's level is
// -20 log10(peak / 32767) less the port TVG over the peak's range, peak index x TVG x 1500 /
// (25000 x 400) dB, for both sides.
TEST_F(SideScanProcessingTest, AutomaticNormalisationFollowsTheWeakerSidesLevel) {
    struct Case {
        const char* name;
        int16_t portPeak;
        int portAt;
        int16_t starboardPeak;
        int starboardAt;
        int32_t tvg;
        float level;    // autoGainLevel after one ping, from 10
        float refGain;
    };
    const Case cases[] = {
        // min(19.9992, 39.99) x 0.02 + 10 x 0.98
        {"port weaker", 3277, 10, 328, 10, 0, 10.199985f, 10.0f},
        // port: 19.9992 - 10 x 400 x 1.5e-4 = 19.3992
        {"the port TVG corrects the level", 3277, 10, 328, 10, 400, 10.187984f, 10.0f},
        // starboard: 6.0204 - 100 x 400 x 1.5e-4 = 0.0203
        {"starboard's peak further out", 3277, 10, 16384, 100, 400, 9.800406f, 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pairChannel();
        configure(kChannel, [&](DisplayChannelSettings& s) {
            s.AutoNormalizeOn = 1;
            s.autoGainLevel = 10;
            s.Gain = s.Gain2 = 6;
            s.TVG = c.tvg;
            s.TVG2 = 0;
        });
        auto p = makeProcessor(kChannel);
        std::vector<int16_t> port(400, 0), starboard(400, 0);
        port[c.portAt] = c.portPeak;
        starboard[c.starboardAt] = c.starboardPeak;
        const DisplayChannelSettings s = processPair(*p, port, starboard);
        EXPECT_NEAR(s.autoGainLevel, c.level, 1e-4);
        EXPECT_EQ(s.RefGain0, c.refGain);
        EXPECT_EQ(s.RefGain1, c.refGain);
        EXPECT_EQ(s.Gain, 0);
        EXPECT_EQ(s.Gain2, 0);
    }
}

// Direct-path removal, each side with its own window and average: the port window 0.3 to
// 0.6 m (samples 10..19 at 0.03 m) averages over 3 traces (e = 0.5), the starboard window
// 0.15 to 0.3 m (samples 5..9) over 1 (e = 1, the whole path removed). Every sample shows
// 100 before removal.
TEST_F(SideScanProcessingTest, DirectPathRemovalKeepsARunningAveragePerSide) {
    pairChannel();
    configure(kChannel, [](DisplayChannelSettings& s) {
        s.DirectPathEnable = s.DirectPathEnable2 = 1;
        s.DirectPath0 = 0.3f;
        s.DirectPathn = 0.6f;
        s.DirectPathTraces = 3;
        s.DirectPath02 = 0.15f;
        s.DirectPathn2 = 0.3f;
        s.DirectPathTraces2 = 1;
    });
    auto p = makeProcessor(kChannel);
    struct Ping {
        bool freeze;
        uint8_t port;  // samples 10..19: 100 less the average, which moves half-way each ping
    };
    const Ping pings[] = {{false, 50}, {false, 25}, {true, 25}, {false, 12}};
    for (const Ping& ping : pings) {
        configure(kChannel, [&](DisplayChannelSettings& s) { s.DirectPathFreeze = ping.freeze ? 1 : 0; });
        std::vector<int16_t> v(100, 12850);
        Side a = makeSide(v, 40000), b = makeSide(v, 40000);
        p->processSideScanChannel(pingMessage(21, 0), a.view(), b.view(), MessageSourceSonarData);
        auto out = records();
        ASSERT_EQ(out.size(), 2u);
        const auto port = bytesOf(out[0]->trace, 100), starboard = bytesOf(out[1]->trace, 100);
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(port[i], i >= 10 && i < 20 ? ping.port : 100) << "port " << i;
            EXPECT_EQ(starboard[i], i >= 5 && i < 10 ? 0 : 100) << "starboard " << i;
        }
        EXPECT_EQ(out[0]->byteTrace[15], 100) << "the byte trace is taken before the removal";
    }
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

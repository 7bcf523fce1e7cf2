// Float samples that are no finite number, through the whole channel processing with every
// step that learns from the data switched on (normalisation, automatic gain and TVG, the
// direct-path average): a NaN, +inf or -inf in any sample position is processed exactly as a 0
// there, in the display records and in every setting the processing writes back, and the
// next clean ping is processed alike.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/display/processing/ProcessingFixture.h"

namespace qv {
namespace {

using test::pingMessage;
using test::Side;

constexpr uint32_t kSamples = 64;
constexpr uint32_t kIntervalNs = 40000;  // 0.03 m per sample at 1500 m/s

std::vector<float> cleanTrace(uint32_t ping) {
    std::vector<float> v(kSamples);
    for (uint32_t i = 0; i < kSamples; ++i) v[i] = 400.0f + 300.0f * static_cast<float>((i * 7 + ping) % 5);
    return v;
}

Side floatSide(const std::vector<float>& v, uint32_t ping) {
    Side s;
    s.header.pingNumber = ping;
    s.header.pingTime = 1'800'000'000 + static_cast<int32_t>(ping);
    s.header.dataFormat = 8;
    s.header.setFullSampleCount(static_cast<uint32_t>(v.size()));
    s.header.sampleInterval = kIntervalNs;
    s.header.altitude = 600;  // 0.6 m: sample 20, inside the trace
    s.header.validityFlags = ValidAltitude;
    s.bytes.resize(v.size() * 4);
    std::memcpy(s.bytes.data(), v.data(), s.bytes.size());
    return s;
}

struct Outcome {
    std::vector<std::vector<uint8_t>> records;  // trace and byte trace of each record
    std::vector<float> reflection;
    DisplayChannelSettings settings;
};

class NonFiniteSamplesTest : public test::ProcessingFixture {
protected:
    void setUpChannel(int channel, bool pair) {
        configure(channel, [&](DisplayChannelSettings& s) {
            // What the processing learns from the data, back to its start.
            s.autoTvgDone = s.normalizeDone = 0;
            s.RefTVG = s.RefGain0 = s.RefGain1 = s.autoGainLevel = 0;
            s.pairFlag = pair ? 1 : 0;
            s.subsystemCode = pair ? 21 : 0;
            s.sonarChannel = 0;
            s.Gain = s.Gain2 = 6;
            s.TVG = s.TVG2 = 200;
            s.TVGLimit = s.TVGLimit2 = 40;
            s.Compression = s.Compression2 = 10;
            s.AutoTvgOn = 1;
            s.autoTvgRequest = 1;
            s.AutoNormalizeOn = 1;
            s.normalizeRequest = 1;
            s.TrackEnable = 0;
            s.rcTimeConst = 3;
            for (auto* e : {&s.DirectPathEnable, &s.DirectPathEnable2}) *e = 1;
            s.DirectPath0 = s.DirectPath02 = 0.1f;
            s.DirectPathn = s.DirectPathn2 = 1.2f;
            s.DirectPathTraces = s.DirectPathTraces2 = 4;
        });
    }

    // Two pings on a fresh channel: the first with `first` on every side, then a clean one.
    Outcome run(int channel, bool pair, const std::vector<float>& first) {
        setUpChannel(channel, pair);
        auto p = makeProcessor(channel);
        Outcome o;
        for (uint32_t ping = 1; ping <= 2; ++ping) {
            const std::vector<float> v = ping == 1 ? first : cleanTrace(ping);
            Side a = floatSide(v, ping), b = floatSide(v, ping);
            if (pair) {
                p->processSideScanChannel(pingMessage(21, 0), a.view(), b.view(), MessageSourceSonarData);
            } else {
                p->processSingleChannel(pingMessage(0, 0), a.header, a.bytes, MessageSourceSonarData);
                o.reflection.push_back(p->reflection().level);
                o.reflection.push_back(p->reflection().smoothed);
            }
            for (const auto& r : records()) {
                o.records.push_back(bytesOf(r->trace, static_cast<size_t>(r->sampleCount)));
                o.records.push_back(bytesOf(r->byteTrace, static_cast<size_t>(r->sampleCount)));
                o.reflection.push_back(r->reflectionLevel);
            }
        }
        o.settings = store.getChannel(channel);
        return o;
    }

    static void expectAlike(const Outcome& bad, const Outcome& zero) {
        EXPECT_EQ(bad.records, zero.records);
        EXPECT_EQ(bad.reflection, zero.reflection);
        const DisplayChannelSettings& a = bad.settings;
        const DisplayChannelSettings& b = zero.settings;
        EXPECT_EQ(a.TVG, b.TVG);
        EXPECT_EQ(a.TVG2, b.TVG2);
        EXPECT_EQ(a.RefTVG, b.RefTVG);
        EXPECT_EQ(a.RefGain0, b.RefGain0);
        EXPECT_EQ(a.RefGain1, b.RefGain1);
        EXPECT_EQ(a.autoGainLevel, b.autoGainLevel);
        EXPECT_EQ(a.autoTvgDone, b.autoTvgDone);
        for (float f : {a.RefTVG, a.RefGain0, a.RefGain1, a.autoGainLevel}) EXPECT_TRUE(std::isfinite(f));
    }
};

TEST_F(NonFiniteSamplesTest, EveryPositionOfPairsAndSingleTracesCountsAsZero) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (const bool pair : {true, false}) {
        for (const float value : values) {
            for (uint32_t i = 0; i < kSamples; ++i) {
                SCOPED_TRACE(testing::Message() << (pair ? "pair, " : "single, ") << value << " at " << i);
                std::vector<float> bad = cleanTrace(1), zero = cleanTrace(1);
                bad[i] = value;
                zero[i] = 0.0f;
                const Outcome withBad = run(pair ? 2 : 0, pair, bad);
                const Outcome withZero = run(pair ? 3 : 1, pair, zero);
                expectAlike(withBad, withZero);
                // The steps that learn from the data did run.
                EXPECT_EQ(withZero.settings.autoTvgDone, 1);
                EXPECT_EQ(withZero.settings.normalizeDone, 1);
                EXPECT_NE(withZero.settings.TVG, 200);
                if (!pair) { EXPECT_NE(withZero.reflection[0], 0.0f) << "a reflection was read"; }
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
}  // namespace qv

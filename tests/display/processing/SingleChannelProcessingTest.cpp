#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/bus/MessageProcessor.h"
#include "display/processing/ReflectionCoefficientMessage.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/display/processing/ProcessingFixture.h"

namespace qv {
namespace {

using test::makeSide;
using test::pingMessage;
using test::Side;

constexpr uint32_t k50kHz = 20000;  // ns

struct BusRecorder : MessageObserver {
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m) return;
        auto bytes = m->wireBytes();
        messages.emplace_back(bytes.begin(), bytes.end());
        sources.push_back(source);
    }
    std::vector<std::vector<uint8_t>> messages;
    std::vector<int32_t> sources;
};

struct NavRecorder : NavFileSink {
    int enqueue(std::unique_ptr<NavFileRecord>&& record) override {
        records.push_back(std::move(record));
        return kTaken;
    }
    std::vector<std::unique_ptr<NavFileRecord>> records;
};

class SingleChannelProcessingTest : public test::ProcessingFixture {
protected:
    void SetUp() override {
        ProcessingFixture::SetUp();
        bus.addObserver(&recorder);
        ASSERT_TRUE(bus.start(100, MessageProcessor::WorkerMode::Manual));
        services.displayBus = &bus;
        configure(0, [](DisplayChannelSettings& s) {
            s.subsystemCode = 0;
            s.sonarChannel = 0;
            s.displayKind = 1;
        });
    }
    void drainBus() {
        while (bus.queueLength() > 0) bus.step();
    }
    // Header altitude valid at `metres` (the bottom comes from the header).
    static void withAltitude(Side& s, double metres) {
        s.header.altitude = static_cast<int32_t>(metres * 1000);
        s.header.validityFlags |= ValidAltitude;
    }

    MessageProcessor bus{"displayBus"};
    BusRecorder recorder;
};

TEST_F(SingleChannelProcessingTest, HeaveFromTheHeaderShiftsTheTraceAndTheBottom) {
    // +0.3 m at 50 kHz: 0.3 / 750 x 50000 = 20 samples, whatever the sound speed.
    struct Case {
        float heave;
        int spikeAt;
        int shift;
    };
    const Case cases[] = {{0.3f, 30, 20}, {-0.3f, -10, -20}};
    for (const Case& c : cases) {
        configure(0, [](DisplayChannelSettings& s) { s.HeaveSource = 2; });
        auto p = makeProcessor(0);
        std::vector<int16_t> v(400, 0);
        v[10] = 12850;  // display value 100
        v[50] = 12850;
        Side s = makeSide(v, k50kHz);
        withAltitude(s, 1.5);  // 100 samples at 1500 m/s
        s.header.heave = c.heave;
        p->processSingleChannel(pingMessage(0, 0), s.header, s.bytes, MessageSourceSonarData);
        auto out = records();
        ASSERT_EQ(out.size(), 1u);
        const DisplayMessage& r = *out[0];
        EXPECT_EQ(r.heaveShift, c.shift);
        EXPECT_EQ(r.bottomSample, 100 + c.shift);
        EXPECT_EQ(r.trace[50 + c.shift], 100);
        EXPECT_EQ(r.byteTrace[50 + c.shift], 100);
        if (c.spikeAt >= 0) { EXPECT_EQ(r.trace[c.spikeAt], 100); }
        EXPECT_EQ(r.trace[50], 0);
        if (c.shift > 0) {
            for (int i = 0; i < c.shift; ++i) ASSERT_EQ(r.trace[i], 0) << "freed places are zero";
        } else {
            for (int i = 400 + c.shift; i < 400; ++i) ASSERT_EQ(r.trace[i], 0);
        }
    }
}

TEST_F(SingleChannelProcessingTest, ReflectionMessageCarriesThePingAndTheLevel) {
    configure(0, [](DisplayChannelSettings& s) {
        s.rcCalValue = 2.0f;
        s.navFileEnable = 1;
    });
    NavRecorder nav;
    services.navFile = &nav;
    auto p = makeProcessor(0);
    std::vector<int16_t> v(400, 0);
    // Bottom at sample 100; the window runs from 100 - 6 to 100 + 33 (0.1 m before, 0.5 m
    // after); 40 rising values put the median (position 20) at sample 114, value 1200.
    for (int i = 0; i < 40; ++i) v[94 + i] = static_cast<int16_t>(1000 + 10 * i);
    Side s = makeSide(v, k50kHz, 77);
    withAltitude(s, 1.5);
    s.header.millisecondsToday = 45'296'789;
    s.header.reflectionTenths = -125;
    const SonarMessageHeader m = pingMessage(0, 0);
    p->processSingleChannel(m, s.header, s.bytes, MessageSourceSonarData);
    ASSERT_TRUE(p->postDisplayValues(m, s.header));
    drainBus();

    const double level = 20.0 * std::log10(1200.0 / 32767.0) - 2.0;
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.sources[0], MessageSourceSonarData);
    const std::vector<uint8_t>& w = recorder.messages[0];
    ASSERT_EQ(w.size(), 52u);
    SonarMessageHeader h;
    std::memcpy(&h, w.data(), 16);
    EXPECT_EQ(h.marker, kMessageMarker);
    EXPECT_EQ(h.version, 16);
    EXPECT_EQ(h.session, 7);
    EXPECT_EQ(h.type, ReflectionCoefficientMessage);
    EXPECT_EQ(h.commandType, CommandReply);
    EXPECT_EQ(h.subsystem, 0);
    EXPECT_EQ(h.channel, 0);
    EXPECT_EQ(h.sequence, 42);
    EXPECT_EQ(h.reserved, 0);
    EXPECT_EQ(h.bodySize, 36u);
    ReflectionCoefficientBody b;
    std::memcpy(&b, w.data() + 16, 36);
    EXPECT_EQ(b.pingSeconds, s.header.pingTime);
    EXPECT_EQ(b.milliseconds, 789);
    EXPECT_EQ(b.recordTag, 259);
    EXPECT_EQ(b.reserved10, 0);
    EXPECT_EQ(b.pingNumber, 77);
    EXPECT_NEAR(b.levelDb, level, 1e-4);
    EXPECT_NEAR(b.timeMs, 114 * 20000 / 1e6, 1e-6);
    EXPECT_FLOAT_EQ(b.headerValue, -12.5f);
    EXPECT_FLOAT_EQ(b.calibrationDb, 2.0f);
    EXPECT_EQ(b.reserved32, 0u);

    // Unsmoothed (time constant 0): the record and the navigation record carry the same level.
    auto out = records();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0]->reflectionLevel, level, 1e-4);
    ASSERT_EQ(nav.records.size(), 1u);
    EXPECT_EQ(nav.records[0]->displayChannel, 0);
    EXPECT_EQ(nav.records[0]->header.pingNumber, 77u);
    EXPECT_NEAR(nav.records[0]->value, level, 1e-4);
}

// Heave correction moves the display trace and its bottom, not the received samples: the
// level is read where the bottom lies in those samples, whatever the heave.
TEST_F(SingleChannelProcessingTest, ReflectionIsReadAtTheBottomOfTheReceivedSamplesUnderHeave) {
    struct Case {
        int32_t heaveSource;
        float heave;  // m; 0.3 m is 20 samples at 50 kHz
    };
    const Case cases[] = {{0, 0.0f}, {2, 0.3f}, {2, -0.3f}, {1, -0.3f}, {1, 0.3f}};
    // Bottom at sample 100 (1.5 m); values rising from sample 94 on put the median of the
    // window 94..133 at sample 114, value 1200 (a window 20 samples off has another median).
    std::vector<int16_t> v(400, 0);
    for (int i = 0; i < 200; ++i) v[94 + i] = static_cast<int16_t>(1000 + 10 * i);
    const double level = 20.0 * std::log10(1200.0 / 32767.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heave source " << c.heaveSource << ", " << c.heave << " m");
        configure(0, [&](DisplayChannelSettings& s) {
            s.HeaveSource = c.heaveSource;
            s.HeaveTimeConst = 5;
        });
        auto p = makeProcessor(0);
        Side s = makeSide(v, k50kHz);
        withAltitude(s, 1.5);
        s.header.heave = c.heave;
        p->processSingleChannel(pingMessage(0, 0), s.header, s.bytes, MessageSourceSonarData);
        auto out = records();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->bottomSample, 100 + out[0]->heaveShift);
        EXPECT_NEAR(out[0]->reflectionLevel, level, 1e-4);
        ASSERT_TRUE(p->reflection().valid);
        EXPECT_NEAR(p->reflection().level, level, 1e-4);
        EXPECT_NEAR(p->reflection().timeMs, 114 * 20000 / 1e6, 1e-6);
    }
}

TEST_F(SingleChannelProcessingTest, BottomOutsideTheTraceGivesNoReflection) {
    auto p = makeProcessor(0);
    Side s = makeSide(std::vector<int16_t>(400, 500), k50kHz);
    withAltitude(s, 10.0);  // sample 666 of 400
    const SonarMessageHeader m = pingMessage(0, 0);
    p->processSingleChannel(m, s.header, s.bytes, MessageSourceSonarData);
    EXPECT_FALSE(p->postDisplayValues(m, s.header));
    drainBus();
    EXPECT_TRUE(recorder.messages.empty());
    auto out = records();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->reflectionLevel, 0.0f);
}

TEST_F(SingleChannelProcessingTest, TracesShorterThanTwoSamplesGiveNoRecord) {
    auto p = makeProcessor(0);
    Side s = makeSide(std::vector<int16_t>(1, 500), k50kHz);
    s.header.setFullSampleCount(60000);  // claims far more than the body holds
    p->processSingleChannel(pingMessage(0, 0), s.header, s.bytes, MessageSourceSonarData);
    EXPECT_TRUE(records().empty());
}

TEST_F(SingleChannelProcessingTest, TrackingChannelDetectsTheSceneSeabedAndOthersFollow) {
    standin::SceneSettings scene;
    scene.altitude = 12.0;
    const standin::SeafloorScene seafloor(scene);
    general.TrackSource = 0;
    general.markChanged();
    for (int d : {0, 1}) {
        configure(d, [d](DisplayChannelSettings& s) {
            s.subsystemCode = 0;
            s.sonarChannel = d;
            s.TrackEnable = 1;
            s.TrackThreshold = -10;
        });
    }
    auto tracking = makeProcessor(0);
    auto other = makeProcessor(1);
    for (uint32_t ping = 0; ping < 5; ++ping) {
        SonarMessagePtr m = seafloor.subBottomPing(ping, 0);
        ASSERT_TRUE(m);
        SonarDataHeader* h = sonarDataHeader(*m);
        const auto samples = m->body().subspan(kSonarDataHeaderSize);
        tracking->processSingleChannel(m->header, *h, samples, MessageSourceSonarData);
        EXPECT_NEAR(h->altitude / 1000.0, 12.0, 0.5) << "ping " << ping;
        EXPECT_TRUE(h->validityFlags & ValidAltitude);

        SonarMessagePtr m1 = seafloor.subBottomPing(ping, 1);
        ASSERT_TRUE(m1);
        SonarDataHeader* h1 = sonarDataHeader(*m1);
        other->processSingleChannel(m1->header, *h1, m1->body().subspan(kSonarDataHeaderSize),
                                    MessageSourceSonarData);
        auto out = records();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0]->altitudeSource, 2);
        EXPECT_NEAR(out[0]->bottomRange, 12.0, 0.5);
        EXPECT_EQ(out[1]->altitudeSource, 0);
        EXPECT_FLOAT_EQ(out[1]->bottomRange, general.currentAltitude);
        EXPECT_EQ(h1->altitude, static_cast<int32_t>(general.currentAltitude * 1000));
    }
}


// The single-trace estimate: from i0 = (n - b) x 0.8 + b (b the bottom sample, n = 400) the
// largest value p at index j; u = 20 log10(216 / p) held to the limit (60 dB); TVG =
// u / (j x 0.03 m) x 100, truncated. Every sample shows 15.564 (2000 x 255 / 32767).
TEST_F(SingleChannelProcessingTest, AutomaticTvgFromTheSamplesPastTheBottom) {
    struct Case {
        const char* name;
        double altitude;  // m, from the header
        int silentFrom;   // samples from here on are 0
        int32_t expected;
    };
    const Case cases[] = {
        {"bottom at 1.5 m: i0 = 330, u = 22.846 dB over 9.9 m", 1.5, 400, 230},
        {"bottom at 6 m: i0 = 360, over 10.8 m", 6.0, 400, 211},
        {"silent past i0: the request stays pending", 1.5, 330, kNoTvgEstimate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(0, [](DisplayChannelSettings& s) {
            s.autoTvgDone = 0;
            s.autoTvgRequest = 1;
            s.TVG = s.TVG2 = 7;
        });
        auto p = makeProcessor(0);
        std::vector<int16_t> v(400, 2000);
        std::fill(v.begin() + c.silentFrom, v.end(), int16_t{0});
        Side s = makeSide(v, 40000);
        withAltitude(s, c.altitude);
        p->processSingleChannel(pingMessage(0, 0), s.header, s.bytes, MessageSourceSonarData);
        records();
        expectTvgRequest(store.getChannel(0), c.expected, 7);
    }
}

// A single channel normalises on its own level: -20 log10(3277 / 32767) = 19.9992 dB,
// x 0.02 + 10 x 0.98.
TEST_F(SingleChannelProcessingTest, AutomaticNormalisationFollowsTheTracesLevel) {
    configure(0, [](DisplayChannelSettings& s) {
        s.AutoNormalizeOn = 1;
        s.autoGainLevel = 10;
        s.Gain = 6;
    });
    auto p = makeProcessor(0);
    std::vector<int16_t> v(400, 0);
    v[10] = 3277;
    Side s = makeSide(v, 40000);
    p->processSingleChannel(pingMessage(0, 0), s.header, s.bytes, MessageSourceSonarData);
    records();
    const DisplayChannelSettings settings = store.getChannel(0);
    EXPECT_NEAR(settings.autoGainLevel, 10.199985f, 1e-4);
    EXPECT_EQ(settings.RefGain0, 10.0f);
    EXPECT_EQ(settings.RefGain1, 10.0f);
    EXPECT_EQ(settings.Gain, 0);
}

// The tracking sub-bottom channel with its detector on traces whose seabed is a step at a
// known sample. 25 kHz at 1562.5 m/s is 1/32 m per sample, so ranges and samples convert
// exactly.
class SubBottomDetectionTest : public SingleChannelProcessingTest {
protected:
    static constexpr float kSoundSpeed = 1562.5f;
    void SetUp() override {
        SingleChannelProcessingTest::SetUp();
        general.TrackSource = 0;
        general.markChanged();
        configure(0, [](DisplayChannelSettings& s) {
            s.TrackEnable = 1;
            s.TrackThreshold = -10;
            s.Holdoff = 0;
        });
    }
    // A ping whose trace is 0 up to the step and 20000 from it on.
    static Side stepPing(int step, int32_t seconds, uint32_t milliseconds = 0, uint32_t start = 0) {
        std::vector<int16_t> v(400, 0);
        std::fill(v.begin() + step, v.end(), int16_t{20000});
        Side s = makeSide(v, 40000);
        s.header.pingTime = seconds;
        s.header.millisecondsToday = milliseconds;
        s.header.startDepth = start;
        s.header.soundSpeed = kSoundSpeed;
        s.header.validityFlags |= ValidSoundSpeed;
        return s;
    }
    std::unique_ptr<DisplayMessage> ping(DisplayChannelProcessor& p, Side s) {
        p.processSingleChannel(pingMessage(0, 0), s.header, s.bytes, MessageSourceSonarData);
        auto out = records();
        return out.empty() ? nullptr : std::move(out.back());
    }
};

// Heave from the bottom track: the ring holds the last L = 3 bottoms; until it is full the
// mean is the current bottom and nothing moves, then the trace moves by the bottom less the
// mean, so the seabed shows at the mean of the last three.
TEST_F(SubBottomDetectionTest, HeaveRingMovesTheTraceToTheMeanBottom) {
    configure(0, [](DisplayChannelSettings& s) {
        s.HeaveSource = 1;
        s.HeaveTimeConst = 3;
    });
    auto p = makeProcessor(0);
    struct Ping {
        int bottom;
        int shown;  // first sample of the seabed in the display trace
    };
    const Ping pings[] = {
        {100, 100}, {104, 104}, {96, 96},
        {110, 103},  // (104 + 96 + 110) / 3 = 103: 7 towards the start
        {90, 98},    // (96 + 110 + 90) / 3 = 98: 8 towards the end
    };
    int32_t seconds = 1'800'000'000;
    for (const Ping& ping : pings) {
        SCOPED_TRACE(testing::Message() << "bottom " << ping.bottom);
        auto r = this->ping(*p, stepPing(ping.bottom, ++seconds));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->altitudeSource, 2);
        EXPECT_FLOAT_EQ(r->bottomRange, ping.bottom / 32.0f);
        const auto values = bytesOf(r->trace, static_cast<size_t>(r->sampleCount));
        const auto first = std::find_if(values.begin(), values.end(), [](uint8_t v) { return v != 0; });
        EXPECT_EQ(first - values.begin(), ping.shown);
        EXPECT_EQ(p->heaveRing().mean(), ping.shown);
    }
}

// Once the detector has nine detections at sample 100 it searches only around them (samples
// 94..131); a seabed at 200 is then found only after a reset: a time step of more than 5 s
// either way, another start offset or another hold-off.
TEST_F(SubBottomDetectionTest, DetectorStartsAfreshOnlyOnItsResetRules) {
    struct Case {
        const char* name;
        int32_t seconds;        // after the ninth ping
        uint32_t milliseconds;
        uint32_t start;
        float holdoff;
        bool found;
        float bottom;           // m: the seabed, or the bottom kept
    };
    const Case cases[] = {
        {"next second: no reset, not in the window", 1, 0, 0, 0, false, 100 / 32.0f},
        {"5 s exactly: no reset", 5, 0, 0, 0, false, 100 / 32.0f},
        {"5.001 s: reset", 5, 1, 0, 0, true, 200 / 32.0f},
        {"6 s back: reset", -6, 0, 0, 0, true, 200 / 32.0f},
        {"another start offset: reset", 1, 0, 32, 0, true, (200 + 32) / 32.0f},
        {"another hold-off: reset", 1, 0, 0, 0.5f, true, 200 / 32.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(0, [](DisplayChannelSettings& s) { s.Holdoff = 0; });
        auto p = makeProcessor(0);
        int32_t seconds = 1'800'000'000;
        for (int k = 0; k < 9; ++k) {
            auto r = ping(*p, stepPing(100, ++seconds));
            ASSERT_TRUE(r && r->altitudeSource == 2);
        }
        configure(0, [&](DisplayChannelSettings& s) { s.Holdoff = c.holdoff; });
        auto r = ping(*p, stepPing(200, seconds + c.seconds, c.milliseconds, c.start));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->altitudeSource, c.found ? 2 : 0);
        EXPECT_FLOAT_EQ(r->bottomRange, c.bottom);
    }
}

}  // namespace
}  // namespace qv

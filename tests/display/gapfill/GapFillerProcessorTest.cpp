// The nadir gap filler on a displayBus of the test's own: side-scan pings, the engine's
// altitude and both sides' soundings in, two synthetic side-scan pings out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/engineresults/BathySensorMessages.h"
#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "display/dataproc/DataProcessorServices.h"
#include "display/gapfill/GapFiller.h"
#include "display/gapfill/Geodesy.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

constexpr uint32_t kPing = 4711;
constexpr double kLatitude = 48.1173, kLongitude = 11.5167, kHeading = 30.0;

// The filler gets a pointer to this object when it is built, so a test can switch processing off
// in mid-run by setting `mode` to 0 and the next messages posted are treated accordingly.
struct Parameters : BathyParameterSource {
    uint16_t processingMode() override { return mode; }
    BathyProcessingLimits limits() override { return {}; }
    uint16_t mode = 1;
};

// Input side-scan pings travel over the same bus with the same message type, so the subsystem is
// what tells the filler's output apart. Matching messages are copied, because the observer is
// handed a raw pointer and takes no ownership. `synthetic` and `sources` grow together: entry i of
// one belongs to entry i of the other.
struct Recorder : MessageObserver {
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m || m->header.type != SonarDataMessage || m->header.subsystem != SubsystemGapFiller) return;
        synthetic.push_back(copyMessage(*m));
        sources.push_back(source);
    }
    std::vector<SonarMessagePtr> synthetic;
    std::vector<int32_t> sources;
};

// The sample count and interval fix the slant range of the trace: 400 samples of 50000 ns last 20
// ms, which is 15 m at 1500 m/s there and back. `units` and `channel` let a test send a position
// that the filler must not use.
struct PingOptions {
    uint32_t samples = 1600;
    double intervalNs = 50000;
    int16_t units = CoordinatesGeographic;
    uint32_t channel = 0;
};

SonarMessagePtr sideScanPing(uint32_t ping, PingOptions o = {}) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 2 * o.samples, CommandReply);
    m->header.subsystem = SubsystemSideScan0;
    m->header.channel = static_cast<uint8_t>(o.channel);
    SonarDataHeader h{};
    h.pingNumber = ping;
    h.traceChannel = o.channel;
    h.setFullSampleCount(o.samples);
    h.setSampleIntervalNs(o.intervalNs);
    h.coordinateUnits = o.units;
    // Degrees go in as ten-thousandths of an arc minute, 600000 to the degree, truncated by the
    // cast. Expected positions must be converted with the same cast to compare equal.
    h.latitudeOrY = static_cast<int32_t>(kLatitude * 600000);
    h.longitudeOrX = static_cast<int32_t>(kLongitude * 600000);
    h.heading = static_cast<uint16_t>(kHeading * 100);
    h.validityFlags = ValidPosition | ValidHeading;
    h.writeTo(m->body());
    return m;
}

SonarMessagePtr altitude(float metres, uint32_t seconds = 1000) {
    BathyAltitudeBody body;
    body.seconds = seconds;
    body.flags = kBathyAltitudeValid;
    body.altitude = metres;
    return makeEngineResult(BathyAltitudeMessage, body, 0);
}

// One side of a level seabed 10 m down: soundings every 2 degrees out to 70.
SonarMessagePtr soundings(uint32_t ping, uint8_t side, uint8_t flags = 0) {
    BathymetryHead head;
    head.pingSeconds = 1'700'000'000;
    // A quarter of a second, which must come back as 250 in the milliseconds of the synthetic
    // ping's time of day.
    head.nanoseconds = 250'000'000;
    head.pingNumber = ping;
    head.side = side;
    head.startFrequency = 300000;
    head.endFrequency = 320000;
    head.centreFrequency = 310000;
    head.sampleRate = 30000;
    head.secondsPerSampleIndex = 1e-5f;
    head.degreesPerAngleUnit = 0.01f;
    std::vector<BathymetrySounding> s;
    for (int a = 0; a <= 70; a += 2) {
        // On a level seabed the slant range is the depth over the cosine of the beam angle: at 60
        // degrees it is 20 m. Two-way travel at 1500 m/s makes that 20 / 750 s, or index 2667 at
        // 1e-5 s per index. The outermost beam, at 70 degrees, gives about 3898, well within 16
        // bits.
        const double range = 10.0 / std::cos(a * echo::kDegreesToRadians);
        BathymetrySounding b;
        b.sampleIndex = static_cast<uint16_t>(std::lround(range / 750.0 / 1e-5));
        // Angles are stored in hundredths of a degree, matching `degreesPerAngleUnit`. They are
        // positive on both sides; port and starboard differ by `side` alone.
        b.angle = static_cast<int16_t>(a * 100);
        b.flags = flags;
        s.push_back(b);
    }
    return makeBathymetryMessage(head, s, SubsystemBathyChannel0, side);
}

// Runs the filler on a real bus without a worker thread: `post` queues a message and steps the bus
// until it is empty, so results can be checked as soon as it returns. The filler takes the
// altitude, the position from a side-scan ping and one sounding message per side, and its output
// reaches `recorder` over the same bus. Altitude and position have to be posted before the second
// side, since that message triggers the output.
class GapFillerTest : public test::TempDirTest {
public:
    void SetUp() override {
        // Taken before anything is posted, so that TearDown can compare against it and find
        // messages still held.
        baseMessages = liveMessageCount();
        app.bathyFrequency = 2;
        ASSERT_TRUE(bus.start(4000, MessageProcessor::WorkerMode::Manual));
        bus.addObserver(&recorder);
        filler.start();
    }
    void TearDown() override {
        // The order matters: the filler is stopped first so that it adds nothing more, then the
        // queue is emptied, then the recorder's copies are released. Copies still held would count
        // as live messages and fail the check.
        filler.stop();
        drain();
        recorder.synthetic.clear();
        EXPECT_EQ(liveMessageCount(), baseMessages) << "every message was freed";
    }
    void post(SonarMessagePtr m, int32_t source = MessageSourceBathyEngine) {
        // A failed ASSERT leaves `post` but not the test that called it, so the test is marked as
        // failed and runs on.
        ASSERT_EQ(bus.postMessage(std::move(m), source), kPostQueued);
        drain();
    }
    void drain() {
        while (bus.queueLength() > 0) bus.step();
    }
    // The altitude, a ping and both sides (starboard first).
    void fullPing(uint32_t ping, PingOptions o = {}) {
        post(altitude(10));
        post(sideScanPing(ping, o), MessageSourceSonarData);
        post(soundings(ping, 1));
        post(soundings(ping, 0));
    }

    int64_t baseMessages = 0;
    COkarn2App app;
    MessageProcessor bus{"displayBus"};
    Recorder recorder;
    Parameters parameters;
    // Declared after `app`, `bus` and `parameters`, which it is given by reference or pointer, so
    // it is built after them and destroyed before them. `processor` is bound to a part of it and
    // must follow it.
    GapFiller filler{app, bus, &parameters};
    GapFillerDataProcessor& processor = filler.processor();
};

TEST_F(GapFillerTest, BothSidesOfAPingGiveTwoSyntheticPingsBesideTheTowfish) {
    fullPing(kPing);
    ASSERT_EQ(recorder.synthetic.size(), 2u);
    for (int c = 0; c < 2; ++c) {
        const SonarMessage& m = *recorder.synthetic[c];
        EXPECT_EQ(m.header.channel, c);
        EXPECT_EQ(m.header.version, kMessageVersion);
        EXPECT_EQ(m.header.commandType, CommandReply);
        EXPECT_EQ(recorder.sources[c], MessageSourceDisplay);
        const SonarDataHeader& h = *sonarDataHeader(m);
        EXPECT_EQ(h.pingNumber, kPing);
        EXPECT_EQ(h.traceChannel, static_cast<uint32_t>(c));
        EXPECT_EQ(h.fullSampleCount(), 1600u);
        EXPECT_EQ(m.bodySize(), kSonarDataHeaderSize + 2 * 1600);
        EXPECT_EQ(h.weightingFactor, 3);
        EXPECT_EQ(h.dataFormat, 0);
        EXPECT_EQ(h.pingTime, 1'700'000'000);
        // The remainder leaves the milliseconds within the second, so the hour of the day plays no
        // part in the check.
        EXPECT_EQ(h.millisecondsToday % 1000, 250u);
        EXPECT_EQ(h.sampleRate, 30000);
        // One sample at 30000 Hz lasts 33333.33 ns: the whole nanoseconds are here, the rest in
        // the fraction bits.
        EXPECT_EQ(h.sampleInterval, 33333u);
        EXPECT_EQ(h.fractionBits & 0xFF, 85);  // 0.333 ns x 256, truncated
        // Start and end frequency are in tens of hertz, so 300000 Hz becomes 30000, while the
        // centre frequency stays in hertz.
        EXPECT_EQ(h.fullStartFrequency(), 30000u);
        EXPECT_EQ(h.fullEndFrequency(), 32000u);
        EXPECT_EQ(h.centreFrequency, 310000.0f);
        // Millimetres: the 10 m altitude posted before the ping.
        EXPECT_EQ(h.altitude, 10000);
        EXPECT_EQ(h.soundSpeed, 1500.0f);
        EXPECT_EQ(h.heading, 3000);
        EXPECT_EQ(h.validityFlags & 0x4068, 0x4068);
        // 1600 samples at 50 us and 1500 m/s reach 60 m: the offset is twice the altitude.
        EXPECT_FLOAT_EQ(h.acrossTrackOffset, c == 0 ? 20.0f : -20.0f);
        // The expected place is 20 m from the towfish at right angles to its heading: bearing 120
        // for channel 0 and 300 for channel 1. Adding 360 keeps the second bearing positive, as 30
        // - 90 would be -60.
        echo::Position expected{kLatitude, kLongitude};
        echo::RhumbMove({20.0, c == 0 ? kHeading + 90 : kHeading - 90 + 360}, std::span<echo::Position>(&expected, 1));
        EXPECT_EQ(h.latitudeOrY, static_cast<int32_t>(expected.latitude * 600000));
        EXPECT_EQ(h.longitudeOrX, static_cast<int32_t>(expected.longitude * 600000));
        // Something of the seabed was drawn, scaled by 2e4.
        int16_t peak = 0;
        for (uint32_t i = 0; i < 1600; ++i) {
            int16_t v;
            // Copied bytewise because the samples lie in a byte buffer, which need not be aligned
            // for 16-bit reads.
            std::memcpy(&v, m.body().data() + kSonarDataHeaderSize + 2 * i, 2);
            peak = std::max(peak, v);
        }
        EXPECT_GT(peak, 5000);
        EXPECT_LE(peak, 20000);
    }
    // Channel 0 lies to starboard of a towfish heading 30 degrees: east of it.
    EXPECT_GT(sonarDataHeader(*recorder.synthetic[0])->longitudeOrX, static_cast<int32_t>(kLongitude * 600000));
    EXPECT_LT(sonarDataHeader(*recorder.synthetic[1])->longitudeOrX, static_cast<int32_t>(kLongitude * 600000));
    EXPECT_EQ(processor.historySize(), 0u) << "the ping's position was used up";
}

TEST_F(GapFillerTest, TheOffsetIsCappedByTheSlantRangeOfTheTrace) {
    EXPECT_EQ(processor.virtualOffset(), 8.435) << "no altitude yet";
    fullPing(kPing, {.samples = 400});
    ASSERT_EQ(recorder.synthetic.size(), 2u);
    // Twice the 10 m altitude would be 20 m, but the trace reaches just 15 m, and the smaller
    // value wins.
    EXPECT_FLOAT_EQ(sonarDataHeader(*recorder.synthetic[0])->acrossTrackOffset, 15.0f);
    EXPECT_FLOAT_EQ(sonarDataHeader(*recorder.synthetic[1])->acrossTrackOffset, -15.0f);
}

TEST_F(GapFillerTest, PingsThatGiveNoOutput) {
    struct Case {
        const char* name;
        std::function<void(GapFillerTest&)> run;
    };
    const Case cases[] = {
        {"a new ping before the second side",
         [](GapFillerTest& t) {
             t.post(sideScanPing(kPing), MessageSourceSonarData);
             t.post(sideScanPing(kPing + 1), MessageSourceSonarData);
             t.post(soundings(kPing, 1));
             t.post(soundings(kPing + 1, 0));
             EXPECT_EQ(t.processor.soundingCount(1), 0u) << "the first ping's side was discarded";
         }},
        {"flagged soundings on one side",
         [](GapFillerTest& t) {
             t.post(sideScanPing(kPing), MessageSourceSonarData);
             // The flag is set on every starboard sounding, so the side arrives but has nothing
             // usable in it.
             t.post(soundings(kPing, 1, 0x40));
             t.post(soundings(kPing, 0));
         }},
        {"no navigation record",
         [](GapFillerTest& t) {
             t.post(soundings(kPing, 1));
             t.post(soundings(kPing, 0));
         }},
        {"a position that is not geographic",
         [](GapFillerTest& t) { t.fullPing(kPing, {.units = CoordinatesMillimetres}); }},
        {"the position of another channel only", [](GapFillerTest& t) { t.fullPing(kPing, {.channel = 1}); }},
        {"processing off",
         [](GapFillerTest& t) {
             t.parameters.mode = 0;
             t.fullPing(kPing);
             EXPECT_EQ(t.processor.historySize(), 0u);
         }},
    };
    for (const Case& c : cases) {
        const int64_t before = liveMessageCount();
        c.run(*this);
        EXPECT_TRUE(recorder.synthetic.empty()) << c.name;
        // The filler may still hold a position or one side's soundings here, but it must have kept
        // no message alive to do so.
        EXPECT_EQ(liveMessageCount(), before) << c.name;
        // Restored before the messages below, since with processing off the filler might not act
        // on them and state would leak into the next case.
        parameters.mode = 1;
        post(makeMessage(BathyResetMessage, 0));
        post(soundings(0, 2));  // a side value of neither side: clears any ping held
    }
}

TEST_F(GapFillerTest, AResetEmptiesTheHistoryAndTheAverage) {
    post(sideScanPing(1), MessageSourceSonarData);
    post(sideScanPing(2), MessageSourceSonarData);
    post(altitude(10));
    EXPECT_EQ(processor.historySize(), 2u);
    EXPECT_EQ(processor.averagedAltitudes(), 1u);
    post(makeMessage(BathyResetMessage, 0));
    EXPECT_EQ(processor.historySize(), 0u);
    EXPECT_EQ(processor.averagedAltitudes(), 0u);
}

TEST_F(GapFillerTest, TheHistoryKeepsTheLastHundredPositions) {
    // After 130 pings the history holds 31 to 130, so 20 is gone and 120 can still be matched.
    for (uint32_t p = 1; p <= 130; ++p) post(sideScanPing(p), MessageSourceSonarData);
    EXPECT_EQ(processor.historySize(), 100u);
    post(altitude(10));
    post(soundings(20, 1));
    post(soundings(20, 0));
    EXPECT_TRUE(recorder.synthetic.empty()) << "ping 20 was pushed out";
    post(soundings(120, 1));
    post(soundings(120, 0));
    EXPECT_EQ(recorder.synthetic.size(), 2u);
}

TEST_F(GapFillerTest, AMalformedBodyIsNotUsed) {
    post(sideScanPing(kPing), MessageSourceSonarData);
    post(altitude(10));
    SonarMessagePtr whole = soundings(kPing, 1);
    // 79 bytes stop one short of the 80-byte head. 160 bytes hold the head and 10 soundings of 8
    // bytes, where the head announces 36.
    for (uint32_t cut : {79u, 80u + 8u * 10u}) {
        // The count announces more soundings than the body holds.
        SonarMessagePtr shortened =
            makeMessage(whole->header, whole->body().first(std::min<uint32_t>(cut, whole->bodySize())));
        post(std::move(shortened));
        EXPECT_EQ(processor.soundingCount(1), 0u) << cut;
    }
    // A sound port side must not produce output when the starboard side was refused.
    post(soundings(kPing, 0));
    EXPECT_TRUE(recorder.synthetic.empty());
}

TEST_F(GapFillerTest, TheGridStepComesFromTheEngineWithinBounds) {
    auto withStep = [](float step) {
        SonarMessagePtr m = soundings(kPing, 1);
        m->body()[68] = 5;
        m->body()[69] = 1;
        // The step is patched into the finished body at bytes 76 to 79, the last four of the head.
        // A refused step leaves the last accepted one in force, which is why 0.1 is expected
        // throughout.
        std::memcpy(m->body().data() + 76, &step, 4);
        return m;
    };
    post(withStep(0.1f));
    EXPECT_FLOAT_EQ(static_cast<float>(processor.gridStep()), 0.1f);
    post(withStep(1e-7f));  // would need millions of grid points
    EXPECT_FLOAT_EQ(static_cast<float>(processor.gridStep()), 0.1f);
    // NaN compares false with every bound, so a range check passes it unless written to accept
    // rather than reject.
    post(withStep(std::nanf("")));
    EXPECT_FLOAT_EQ(static_cast<float>(processor.gridStep()), 0.1f);
}

TEST_F(GapFillerTest, SettingsFromTheGapFillerSection) {
    app.setProfileName(tmp.write("settings.ini", "[GapFiller]\nGFManualAltitudeMeter=7.5\nGFAltitudeAverageTimeoutSecond=0\n"));
    filler.loadSettings();
    EXPECT_EQ(processor.manualAltitude(), 7.5);
    EXPECT_EQ(processor.altitude(), 7.5);
    EXPECT_EQ(processor.averageWindow(), 10.0) << "a window of 0 keeps the previous one";
    post(altitude(30));
    EXPECT_EQ(processor.altitude(), 7.5) << "a manual altitude keeps the measured one out";
    // Absent keys are written back with their defaults.
    app.setProfileName(tmp.write("empty.ini", ""));
    filler.loadSettings();
    // Unlike a window of 0, an absent key does not keep the earlier value: the 7.5 from the first
    // file gives way to the default.
    EXPECT_EQ(processor.manualAltitude(), -1.0);
    EXPECT_NE(test::TempDir::read(tmp.file("empty.ini")).find("GFAltitudeAverageTimeoutSecond"), std::string::npos);
}

TEST_F(GapFillerTest, StopTakesTheProcessorOffTheBus) {
    // TearDown calls `stop` again, so a second call has to be harmless.
    filler.stop();
    EXPECT_FALSE(filler.registered());
    fullPing(kPing);
    EXPECT_TRUE(recorder.synthetic.empty());
    EXPECT_EQ(processor.historySize(), 0u);
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"

namespace qv::standin {
namespace {

std::vector<int16_t> samplesOf(const SonarMessage& m) {
    const auto body = m.body().subspan(kSonarDataHeaderSize);
    std::vector<int16_t> v(body.size() / 2);
    std::memcpy(v.data(), body.data(), v.size() * 2);
    return v;
}

TEST(SeafloorSceneTest, SideScanShowsTheSeabedAtTheAltitudeAndTargetsOnTheirSide) {
    SceneSettings s;
    s.altitude = 12.0;
    s.targets = {{0.0, -20.0, 2.0, 0.9}};
    const SeafloorScene scene(s);
    SonarMessagePtr port = scene.sideScanPing(0, SubsystemSideScan1, 0);
    SonarMessagePtr stbd = scene.sideScanPing(0, SubsystemSideScan1, 1);
    ASSERT_TRUE(port && stbd);
    EXPECT_EQ(port->header.type, SonarDataMessage);
    EXPECT_EQ(port->header.subsystem, SubsystemSideScan1);
    EXPECT_EQ(stbd->header.channel, 1);
    const SonarDataHeader* h = sonarDataHeader(*port);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->fullSampleCount(), s.sideScanSamples);
    EXPECT_EQ(port->bodySize(), kSonarDataHeaderSize + 2 * s.sideScanSamples);

    const double metresPerSample = s.soundSpeed / (2 * s.sideScanSampleRate);
    const auto p = samplesOf(*port), q = samplesOf(*stbd);
    const size_t bottom = static_cast<size_t>(12.0 / metresPerSample);
    for (size_t i = 0; i + 2 < bottom; ++i) ASSERT_LT(p[i], 200) << "water column at " << i;
    EXPECT_GT(p[bottom + 2], 8000) << "first bottom return";
    const size_t target = static_cast<size_t>(std::hypot(20.0, 12.0) / metresPerSample);
    EXPECT_GT(p[target], 29000) << "target on the port side";
    EXPECT_LT(q[target], 29000) << "nothing on the starboard side";
    EXPECT_LT(p[target + 40], 1000) << "its shadow";
    // Deterministic: the same ping again is the same message.
    SonarMessagePtr again = scene.sideScanPing(0, SubsystemSideScan1, 0);
    EXPECT_EQ(samplesOf(*again), p);
}

TEST(SeafloorSceneTest, SubBottomShowsSeabedAndLayer) {
    SceneSettings s;
    s.altitude = 12.0;
    s.layerDepth = 3.0;
    const SeafloorScene scene(s);
    SonarMessagePtr m = scene.subBottomPing(0, 0);
    ASSERT_TRUE(m);
    const auto v = samplesOf(*m);
    const size_t seabed = static_cast<size_t>(2 * 12.0 / s.soundSpeed * s.subBottomSampleRate);
    const size_t layer = static_cast<size_t>(
        std::lround(seabed + 2 * 3.0 / s.sedimentSoundSpeed * s.subBottomSampleRate));
    EXPECT_NEAR(v[seabed], s.seabedReflection * 32767, 1500);
    EXPECT_NEAR(v[layer], s.layerReflection * 32767, 1500);
    EXPECT_LT(std::abs(v[(seabed + layer) / 2]), 1500);
}

TEST(SeafloorSceneTest, SlopeChangesTheAltitudeAlongTrack) {
    SceneSettings s;
    s.altitude = 12.0;
    s.slope = -0.05;
    s.speed = 2.0;
    s.pingIntervalMs = 100;
    const SeafloorScene scene(s);
    EXPECT_DOUBLE_EQ(scene.altitudeAt(0), 12.0);
    EXPECT_NEAR(scene.altitudeAt(50), 12.0 - 0.05 * 10.0, 1e-9);  // 10 m along track
}

// The heave switch: the towfish rises and falls on a sine of the run's time, and the seabed of
// each sub-bottom trace moves with it.
TEST(SeafloorSceneTest, HeaveMovesTheSeabedOnASine) {
    SceneSettings s;
    s.altitude = 12.0;
    s.pingIntervalMs = 100;
    s.heaveAmplitude = 1.5;
    s.heavePeriodMs = 4'000;  // 40 pings
    const SeafloorScene scene(s);
    EXPECT_NEAR(scene.altitudeAt(0), 12.0, 1e-9);
    EXPECT_NEAR(scene.altitudeAt(10), 13.5, 1e-9);
    EXPECT_NEAR(scene.altitudeAt(30), 10.5, 1e-9);
    for (uint32_t ping : {10u, 30u}) {
        SonarMessagePtr m = scene.subBottomPing(ping, 0);
        ASSERT_TRUE(m);
        const auto v = samplesOf(*m);
        const auto seabed = static_cast<size_t>(std::lround(2 * scene.altitudeAt(ping) / s.soundSpeed * s.subBottomSampleRate));
        EXPECT_NEAR(v[seabed], s.seabedReflection * 32767, 1500) << ping;
    }
}

// The survey's towfish passes the wreck on line 0 (running with the lines, the wreck 40 m to
// starboard): the starboard trace shows its bright face and top, then a shadow far longer than
// a rock's, where a ping a hundred metres earlier shows plain seabed at the same ranges.
TEST(SeafloorSceneTest, TheSurveyShowsTheWreckWithItsShadow) {
    SceneSettings s;
    s.survey = true;
    s.sideScanSamples = 4096;
    const SeafloorScene scene(s);
    const SurveyFloorSettings& floor = s.floor;
    auto timeAt = [&](double along) {
        return s.track.epochUnixMs + static_cast<int64_t>(along / s.track.speed * 1000.0);
    };
    const int64_t atWreck = timeAt(floor.wreckAlong);
    ASSERT_EQ(scene.towfishAt(atWreck).line, 0);
    ASSERT_NEAR(scene.towfishAt(atWreck).along, floor.wreckAlong, 0.01);
    const double dr = s.soundSpeed / (2.0 * scene.sideScanSampleRate());
    EXPECT_NEAR(dr * s.sideScanSamples, s.sideScanRange, 1e-6) << "the samples cover the range";

    const SonarMessagePtr wreck = scene.sideScanPing(PingStamp{7, atWreck}, SubsystemSideScan0, 1);
    const SonarMessagePtr plain = scene.sideScanPing(PingStamp{8, timeAt(floor.wreckAlong - 100.0)}, SubsystemSideScan0, 1);
    ASSERT_TRUE(wreck && plain);
    const auto w = samplesOf(*wreck), p = samplesOf(*plain);
    const double alt = scene.altitudeAtTime(atWreck);
    // Mean level over slant ranges [a, b).
    auto mean = [&](const std::vector<int16_t>& v, double a, double b) {
        double sum = 0;
        int n = 0;
        for (auto i = static_cast<size_t>(a / dr); i < static_cast<size_t>(b / dr) && i < v.size(); ++i, ++n) sum += v[i];
        return n ? sum / n : 0.0;
    };
    // Where the ping's line crosses the wreck, from the floor's geometry: its face from the
    // near side at the top's height, its shadow from the far side on.
    const TowfishState fish = scene.towfishAt(atWreck);
    const FloorSlice slice = SurveyFloor(floor).slice(fish.along, fish.across, fish.direction);
    ASSERT_EQ(slice.crossings.size(), 2u) << "the hull and its superstructure";
    const FloorCrossing& c = slice.crossings[0];
    EXPECT_NEAR((c.from + c.to) / 2, floor.wreckAcross, 0.01);
    EXPECT_EQ(c.height, floor.wreckHeight);
    EXPECT_EQ(slice.crossings[1].height, floor.superstructureHeight) << "the line crosses its middle";
    EXPECT_GT(slice.crossings[1].from, c.from);
    EXPECT_LT(slice.crossings[1].to, c.to);
    const double nearSide = std::hypot(c.from, alt - c.height);
    const double farSide = std::hypot(c.to, alt - c.height);
    EXPECT_GT(mean(w, nearSide, nearSide + 0.5), 25000) << "the wreck's face";
    EXPECT_GT(mean(w, nearSide, nearSide + 5.0), 12000) << "its hull";
    EXPECT_LT(mean(w, farSide + 2.0, farSide + 12.0), 0.1 * mean(p, farSide + 2.0, farSide + 12.0)) << "its shadow";
    EXPECT_GT(mean(p, farSide + 2.0, farSide + 12.0), 1000) << "plain seabed there a hundred metres earlier";
    // Nothing on the port side at those ranges.
    const SonarMessagePtr port = scene.sideScanPing(PingStamp{7, atWreck}, SubsystemSideScan0, 0);
    EXPECT_LT(mean(samplesOf(*port), nearSide, nearSide + 3.0), 10000);
}

TEST(SeafloorSceneTest, TheSurveysSeabedChangesAlongTheTrack) {
    SceneSettings s;
    s.survey = true;
    const SeafloorScene scene(s);
    double lowest = 1e9, highest = 0;
    for (int64_t t = 0; t < 700'000; t += 10'000) {
        const double a = scene.altitudeAtTime(s.track.epochUnixMs + t);
        lowest = std::min(lowest, a);
        highest = std::max(highest, a);
    }
    EXPECT_GT(highest - lowest, 5.0);
    EXPECT_GE(lowest, 3.0);
}

// Pings carry the sonar's clock at the time they are due: the sub-bottom profiler at 200 ms
// is stamped 200 ms apart, the side-scan at 100 ms 100 ms apart, both from the clock.
TEST(ScenePingerTest, StampsEveryPingFromTheSonarsClockAtItsTime) {
    const SeafloorScene scene(SceneSettings{});
    std::vector<SonarMessagePtr> sent;
    ScenePinger pinger(scene, [&](SonarMessagePtr m) { sent.push_back(std::move(m)); });
    int64_t monotonic = 5'000;
    const int64_t wallAtStart = 1'773'491'719'000;
    pinger.setClock([&] { return wallAtStart + (monotonic - 5'000); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    pinger.setPinging(SubsystemSubBottom, true, 200);
    for (; monotonic <= 5'600; monotonic += 300) pinger.step(monotonic);  // late steps: pings catch up
    auto times = [&](uint8_t subsystem) {
        std::vector<int64_t> t;
        for (const auto& m : sent) {
            if (m->header.subsystem != subsystem || m->header.channel != 0) continue;
            const SonarDataHeader* h = sonarDataHeader(*m);
            t.push_back(int64_t{h->pingTime} * 1000 + h->millisecondsToday % 1000);
            EXPECT_EQ(h->hour, 12);
            EXPECT_EQ(h->dayOfYear, 73);
        }
        return t;
    };
    const int64_t w = wallAtStart;
    EXPECT_EQ(times(SubsystemSideScan0), (std::vector<int64_t>{w, w + 100, w + 200, w + 300, w + 400, w + 500, w + 600}));
    EXPECT_EQ(times(SubsystemSubBottom), (std::vector<int64_t>{w, w + 200, w + 400, w + 600}));
    EXPECT_EQ(pinger.counts().at(SubsystemSideScan0).pings, 7u);
    EXPECT_EQ(pinger.counts().at(SubsystemSideScan0).messages, 14u);
}

TEST(ScenePingerTest, APingWithoutRoomIsDroppedAndCounted) {
    const SeafloorScene scene(SceneSettings{});
    int sent = 0;
    bool room = true;
    ScenePinger pinger(scene, [&](SonarMessagePtr) { ++sent; });
    pinger.setRoom([&] { return room; });
    pinger.setPinging(SubsystemSideScan1, true, 100);
    pinger.step(0);
    room = false;
    pinger.step(200);
    room = true;
    pinger.step(300);
    const ScenePinger::Counts c = pinger.counts().at(SubsystemSideScan1);
    EXPECT_EQ(c.pings, 2u);
    EXPECT_EQ(c.dropped, 2u);
    EXPECT_EQ(sent, 4);
}

// A step that comes late owes the pings due meanwhile: the link takes each round before the
// next is judged for room, so the pinger's own delay loses nothing while the link takes what it
// is given, and a link that takes nothing still loses what finds no room.
TEST(ScenePingerTest, ALateStepLetsTheLinkTakeEachRoundBeforeTheNext) {
    struct Case {
        const char* link;
        bool takes;
        uint64_t sent;
        uint64_t dropped;
    };
    // Interval 100 ms: the step at 0 sends ping 0; the step at 1,000 owes pings 1..10.
    const Case cases[] = {{"takes what it is given", true, 11, 0}, {"takes nothing", false, 1, 10}};
    for (const Case& c : cases) {
        const SeafloorScene scene(SceneSettings{});
        int queued = 0;  // messages the link has not taken
        ScenePinger pinger(scene, [&](SonarMessagePtr) { ++queued; });
        pinger.setRoom([&] { return queued < 2; });  // one side-scan pair
        pinger.setDrain([&] {
            if (c.takes) queued = 0;
        });
        pinger.setPinging(SubsystemSideScan0, true, 100);
        pinger.step(0);
        if (c.takes) queued = 0;  // the link took the first ping before the next step
        pinger.step(1'000);
        const ScenePinger::Counts counts = pinger.counts().at(SubsystemSideScan0);
        EXPECT_EQ(counts.pings, c.sent) << c.link;
        EXPECT_EQ(counts.dropped, c.dropped) << c.link;
        EXPECT_EQ(pinger.lateness().lateSteps, 1u) << c.link;
        EXPECT_EQ(pinger.lateness().longestMs, 900) << c.link << ": ping 1 was due at 100";
    }
}

// Under load (here: whatever making costs) pings come from the ring made ahead: each with its
// own number, time, position and altitude, the samples of the ping that last filled its slot;
// the ring's first fill and every kRemakeEvery-th ping are made for their own place on the track.
TEST(ScenePingerTest, UnderLoadPingsAreRingCopiesWithTheirOwnStamp) {
    SceneSettings settings;
    settings.geographicTrack = true;
    settings.altitudeInHeader = true;
    settings.slope = 0.02;
    settings.targets = {{.alongTrack = 3, .acrossTrack = 8, .length = 2}};
    const SeafloorScene scene(settings);
    std::vector<SonarMessagePtr> sent;
    ScenePinger pinger(scene, [&](SonarMessagePtr m) { sent.push_back(std::move(m)); });
    pinger.setMakingShare(0);
    pinger.setPinging(SubsystemSideScan0, true, 100);
    // Past two pings made anew after the ring's first fill.
    constexpr uint32_t kPings = 2 * ScenePinger::kRemakeEvery + 10;
    for (int64_t t = 0; t < int64_t{kPings} * 100; t += 100) pinger.step(t);
    ASSERT_EQ(sent.size(), 2 * kPings);
    constexpr uint32_t kRing = ScenePinger::kRingPings;
    auto made = [](uint32_t p) { return p < kRing || p % ScenePinger::kRemakeEvery == 0; };
    auto stampOf = [&](uint32_t p) { return PingStamp{p, settings.startUnixMs + int64_t{p} * 100}; };
    uint64_t copies = 0;
    for (uint32_t p = 0; p < kPings; ++p) {
        uint32_t source = p;  // the ping whose samples this one carries
        while (!made(source)) source -= kRing;
        copies += source != p;
        for (uint8_t channel : {uint8_t{0}, uint8_t{1}}) {
            const SonarMessage& m = *sent[2 * p + channel];
            const SonarMessagePtr own = scene.sideScanPing(stampOf(p), SubsystemSideScan0, channel);
            ASSERT_EQ(m.header.channel, channel);
            EXPECT_EQ(m.header.sequence, own->header.sequence) << p;
            EXPECT_TRUE(std::equal(m.body().begin(), m.body().begin() + kSonarDataHeaderSize, own->body().begin()))
                << "the data header of ping " << p;
            EXPECT_EQ(samplesOf(m), samplesOf(*scene.sideScanPing(stampOf(source), SubsystemSideScan0, channel)))
                << "ping " << p << " carries the samples of " << source;
        }
    }
    EXPECT_EQ(pinger.counts().at(SubsystemSideScan0).fromRing, copies);
    EXPECT_EQ(pinger.counts().at(SubsystemSideScan0).pings, kPings);
    EXPECT_GT(copies, kPings / 2);
}

// A receiver that has stopped reading: its pings are neither made nor counted as sent or
// dropped, those dropped since the last one sent included, and the numbers go on.
TEST(ScenePingerTest, NothingIsMadeOrCountedWhileTheReceiverDoesNotRead) {
    const SeafloorScene scene(SceneSettings{});
    std::vector<uint32_t> numbers;
    bool room = true, reading = true;
    ScenePinger pinger(scene, [&](SonarMessagePtr m) {
        if (m->header.channel == 0) numbers.push_back(sonarDataHeader(*m)->pingNumber);
    });
    pinger.setRoom([&] { return room; });
    pinger.setReading([&] { return reading; });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    pinger.step(0);
    room = false;
    pinger.step(100);  // a drop while the receiver still reads
    room = true;
    pinger.step(200);
    room = false;
    pinger.step(400);  // two drops, then it stops reading
    reading = false;
    pinger.step(600);
    room = reading = true;
    pinger.step(700);
    const ScenePinger::Counts c = pinger.counts().at(SubsystemSideScan0);
    EXPECT_EQ(c.pings, 3u);
    EXPECT_EQ(c.dropped, 1u);
    EXPECT_EQ(c.unread, 4u);
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 2, 7}));
}

// Interval 0, a load test: every step sends as many pings as there is room for; a ping
// without room waits for the link (it is not due, so the stand-in's loop waits on the
// socket instead of spinning) and is no loss.
TEST(ScenePingerTest, IntervalZeroSendsWhatTheReceiverTakes) {
    const SeafloorScene scene(SceneSettings{});
    int room = 5;
    std::vector<uint32_t> numbers;
    ScenePinger pinger(scene, [&](SonarMessagePtr m) {
        if (m->header.channel != 1) return;
        numbers.push_back(sonarDataHeader(*m)->pingNumber);
        --room;
    });
    pinger.setRoom([&] { return room > 0; });
    pinger.setPinging(SubsystemSideScan0, true, 0);
    EXPECT_EQ(pinger.nextDueMs(), INT64_MIN);
    pinger.step(0);
    EXPECT_EQ(numbers.size(), 5u);
    room = 3;
    pinger.step(0);
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(pinger.counts().at(SubsystemSideScan0).dropped, 0u);
    EXPECT_EQ(pinger.counts().at(SubsystemSideScan0).heldBack, 2u);
    EXPECT_EQ(pinger.nextDueMs(), std::nullopt) << "no room: nothing due";
    room = 1;
    EXPECT_EQ(pinger.nextDueMs(), 0) << "due again once there is room";
}

// Two subsystems as fast as the link takes beside a paced one, over a link that takes a fixed
// number of messages between steps: the free-running ones share the link ping for ping, and
// they leave room for the paced one, which loses nothing. Meanwhile the next thing due is the
// paced ping, not a free-running one without room.
TEST(ScenePingerTest, FreeRunningSubsystemsShareTheLinkAndLeaveRoomForThePacedOne) {
    const SeafloorScene scene(SceneSettings{});
    int queued = 0;
    std::map<uint8_t, int> pings;
    ScenePinger pinger(scene, [&](SonarMessagePtr m) {
        ++queued;
        if (m->header.channel == 0) ++pings[m->header.subsystem];
    });
    pinger.setRoom([&] { return queued < 40; });
    pinger.setFreeRunningRoom([&] { return queued < 20; });
    pinger.setPinging(SubsystemSubBottom, true, 0);
    pinger.setPinging(SubsystemSideScan0, true, 0);
    pinger.setPinging(SubsystemSideScan2, true, 100);
    for (int64_t t = 0; t < 2000; t += 10) {
        queued = std::max(0, queued - 12);
        pinger.step(t);
        if (t % 100 != 0) continue;
        const std::optional<int64_t> due = pinger.nextDueMs();
        ASSERT_TRUE(due.has_value());
        EXPECT_EQ(*due, t + 100) << "only the paced ping is due while the link is full";
    }
    EXPECT_EQ(pinger.counts().at(SubsystemSideScan2).pings, 20u);
    EXPECT_EQ(pinger.counts().at(SubsystemSideScan2).dropped, 0u);
    EXPECT_GT(pings[SubsystemSubBottom], 100);
    EXPECT_GT(pings[SubsystemSideScan0], 100);
    // Ping for ping, within 5 % (a side-scan pair needs two messages of room, a trace one).
    EXPECT_LE(std::abs(pings[SubsystemSubBottom] - pings[SubsystemSideScan0]) * 20,
              pings[SubsystemSubBottom] + pings[SubsystemSideScan0])
        << pings[SubsystemSubBottom] << " sub-bottom pings beside " << pings[SubsystemSideScan0] << " side-scan pings";
    EXPECT_GT(pinger.counts().at(SubsystemSubBottom).heldBack, 0u);
}

TEST(ScenePingerTest, PingsOnlyTheSubsystemsThatArePingingAtTheirRate) {
    const SeafloorScene scene(SceneSettings{});
    std::vector<SonarMessagePtr> sent;
    ScenePinger pinger(scene, [&](SonarMessagePtr m) { sent.push_back(std::move(m)); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    pinger.setPinging(SubsystemSubBottom, true, 250, 2);
    EXPECT_EQ(pinger.step(1000), 2 + 2);  // the first of each at once
    EXPECT_EQ(pinger.step(1250), 2 * 2 + 2);  // side-scan at 1100 and 1200, sub-bottom at 1250
    pinger.setPinging(SubsystemSubBottom, false, 0);
    EXPECT_EQ(pinger.step(1300), 2);
    EXPECT_FALSE(pinger.pinging(SubsystemSubBottom));
    std::vector<uint32_t> pings;
    for (const auto& m : sent) {
        if (m->header.subsystem == SubsystemSideScan0 && m->header.channel == 0) {
            pings.push_back(sonarDataHeader(*m)->pingNumber);
        }
    }
    EXPECT_EQ(pings, (std::vector<uint32_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace qv::standin

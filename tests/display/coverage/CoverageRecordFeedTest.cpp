// The coverage records of processed traces: synthetic pings through one display channel
// processor, the feed behind it with a recording queue in place of the coverage link.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numbers>

#include "display/coverage/CoverageRecordFeed.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "tests/display/processing/ProcessingFixture.h"

namespace qv {
namespace {

using test::makeSide;
using test::pingMessage;
using test::Side;
using F = CoverageRecordFeed;

constexpr int kPairChannel = 2;
constexpr int kSingleChannel = 1;
// The second word has four different bytes, so a read at a shifted offset or in the wrong byte
// order cannot match by chance.
constexpr uint32_t kSonarType = 16, kSystemWord20 = 0x12345678;
constexpr double kMinute = 1.0 / 1852.0;  // a metre in minutes of latitude

// The calendar fields of the pings are local time; the tests run two hours east of UTC.
class PinnedZone {
public:
    // POSIX counts TZ offsets westward, so the -2 means two hours east of UTC. The old value is
    // copied into a string because setenv may invalidate the pointer getenv returned. The comma
    // keeps both assignments under the one if.
    PinnedZone() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz, had_ = true;
        setenv("TZ", "QVT-2", 1);
        tzset();
    }
    ~PinnedZone() {
        if (had_) setenv("TZ", saved_.c_str(), 1);
        else unsetenv("TZ");
        // Without this call the C library could go on using the zone of the tests after the
        // variable itself is back.
        tzset();
    }

private:
    std::string saved_;
    // An unset TZ and an empty one both leave saved_ empty; this flag tells the destructor whether
    // to set the variable or remove it.
    bool had_ = false;
};

SonarMessagePtr systemInfo() {
    SonarMessagePtr m = makeMessage(SystemInfoMessage, 64, CommandReply);
    std::memcpy(m->body().data(), &kSonarType, 4);
    std::memcpy(m->body().data() + 20, &kSystemWord20, 4);
    return m;
}

// Copies the bytes out instead of casting the pointer, so neither alignment nor aliasing matters.
// There is no bounds check: offset plus the size of T must lie within the body.
template <class T>
T field(const SonarMessage& m, uint32_t offset) {
    T v;
    std::memcpy(&v, m.body().data() + offset, sizeof v);
    return v;
}

// The header fields every ping of the tests carries; positions and time vary.
struct PingFields {
    // Callers use designated initialisers, which must follow declaration order, so moving a field
    // here breaks their calls. With these defaults a bare {} is already a complete ping on a
    // metric grid.
    int16_t units = CoordinatesMillimetres;
    int32_t x = 123456, y = -654321;
    int second = 0;  // of 10:20:<second> on day 45 of 2024
    uint32_t ping = 1;
    uint16_t course = 0;
    uint8_t courseHundredths = 0;
};

class CoverageFeedTest : public test::ProcessingFixture {
protected:
    void SetUp() override {
        ProcessingFixture::SetUp();
        app.systemType = SystemType{4};  // dual-frequency side-scan: pairs only
        general.CoverageMapping = 1;
        services.coverage = &feed;
        nav.activeOffsets[kOffsetHeading] = 1.5f;
        // The subsystem and sonar channel set here must match the pingMessage() arguments in
        // pair(), and those of the next block the ones in single().
        configure(kPairChannel, [](DisplayChannelSettings& s) {
            s.pairFlag = 1;
            s.subsystemCode = 20;
            s.sonarChannel = 0;
        });
        configure(kSingleChannel, [](DisplayChannelSettings& s) {
            s.subsystemCode = 0;
            s.sonarChannel = 1;
        });
        // A feed whose store holds no system information emits nothing, so this has to happen
        // before the first ping.
        systemInfoStore.storeLive(*systemInfo());
    }

    Side side(const PingFields& f) {
        Side s = makeSide(std::vector<int16_t>(200, 300), 40000, f.ping);
        SonarDataHeader& h = s.header;
        h.coordinateUnits = f.units;
        h.longitudeOrX = f.x;
        h.latitudeOrY = f.y;
        h.year = 2024;
        // Day 45 lies 44 full days after 1 January. With 10:20:00 that is 1707906000 when read as
        // UTC, and the pinned zone takes 7200 seconds off.
        h.dayOfYear = 45;  // 14 February
        h.hour = 10;
        h.minute = 20;
        h.second = static_cast<int16_t>(f.second);
        // 10:20:00 is 37,200 seconds into the day. The second is added here too, so that this
        // field and the calendar fields describe the same instant.
        h.millisecondsToday = 37'200'000 + f.second * 1000;
        // The band is in units of 10 Hz: the middle of 30000 and 32000 is 31000, which the record
        // reports as 310000 Hz.
        h.startFrequency = 30000;
        h.endFrequency = 32000;
        h.heading = 4500;
        h.course = static_cast<int16_t>(f.course);
        // The hundredths of the course occupy the high byte: 45 becomes 0x2D00, and the low byte
        // stays 0.
        h.fractionBits = static_cast<uint16_t>(f.courseHundredths << 8);
        h.altitude = 4000;
        h.validityFlags = ValidAltitude;
        // Speed is split over two fields, tenths here and further hundredths in fractionBits2: 45
        // and 6 make 4.56.
        h.speed = 45;
        h.fractionBits2 = 6;
        h.waterTemperature = 123;
        h.groupId = 7;
        // Metres, added to the aft offset when a geographic towfish position is worked out: 30 +
        // 20 = 50 m behind the vessel.
        h.layback = 20.0f;
        return s;
    }
    void pair(DisplayChannelProcessor& p, const PingFields& f) {
        Side a = side(f), b = side(f);
        p.processSideScanChannel(pingMessage(20, 0), a.view(), b.view(), MessageSourceSonarData);
    }
    void single(DisplayChannelProcessor& p, const PingFields& f) {
        Side s = side(f);
        p.processSingleChannel(pingMessage(0, 1), s.header, s.bytes, MessageSourceSonarData);
    }

    // Declared ahead of the feed, so the zone is pinned before the feed is built and restored
    // after it is destroyed.
    PinnedZone zone;
    NavSettings nav;
    SystemInfoStore systemInfoStore{nullptr, nullptr};
    std::vector<SonarMessagePtr> queued;
    // nav is fetched through a callback that returns a copy, so an offset changed after
    // construction is there at the next fetch. The callback and the queue both capture this, which
    // ties the feed to the fixture's lifetime.
    CoverageRecordFeed feed{app, general, systemInfoStore, [this] { return nav; },
                            [this](SonarMessagePtr m) { queued.push_back(std::move(m)); }};
};

TEST_F(CoverageFeedTest, EveryFieldOfAGridPositionedPair) {
    auto p = makeProcessor(kPairChannel);
    pair(*p, {});
    ASSERT_EQ(queued.size(), 1u);
    const SonarMessage& m = *queued[0];
    EXPECT_EQ(m.header.marker, kMessageMarker);
    EXPECT_EQ(m.header.version, 16);
    EXPECT_EQ(m.header.session, 29);
    EXPECT_EQ(m.header.type, 1341);
    EXPECT_EQ(m.header.commandType, 2);
    EXPECT_EQ(m.header.subsystem, 20);
    EXPECT_EQ(m.header.channel, 0);
    EXPECT_EQ(m.header.sequence, 0);
    EXPECT_EQ(m.header.bodySize, 100u);
    // The 100 body bytes follow a 16-byte header.
    EXPECT_EQ(m.wireBytes().size(), 116u);

    // 10:20:00 on 14 February 2024 two hours east of UTC.
    EXPECT_EQ(field<int32_t>(m, F::kPingTime), 1707906000 - 7200);
    EXPECT_EQ(field<uint32_t>(m, F::kMillisecondsToday), 37'200'000u);
    EXPECT_EQ(field<uint32_t>(m, F::kPingNumber), 1u);
    EXPECT_EQ(field<uint32_t>(m, F::kSonarType), kSonarType);
    EXPECT_EQ(field<uint32_t>(m, F::kSystemWord20), kSystemWord20);
    EXPECT_FLOAT_EQ(field<float>(m, F::kCentreFrequency), 310000.0f);
    EXPECT_FLOAT_EQ(field<float>(m, F::kHeading), 46.5f);  // 45 + the heading offset
    EXPECT_FLOAT_EQ(field<float>(m, F::kSlantRange), 6.0f);  // 200 x 40 us x 1500 / 2
    EXPECT_FLOAT_EQ(field<float>(m, F::kAltitude), 4.0f);
    // Pythagoras with the slant range of 6 m and the altitude of 4 m: the square root of 20, about
    // 4.47 m.
    EXPECT_FLOAT_EQ(field<float>(m, F::kHorizontalRange), static_cast<float>(std::sqrt(36.0 - 16.0)));
    EXPECT_FLOAT_EQ(field<float>(m, F::kSpeed), 4.56f);
    EXPECT_FLOAT_EQ(field<float>(m, F::kWaterTemperature), 12.3f);
    EXPECT_FLOAT_EQ(field<float>(m, F::kVesselX), 123.456f);
    EXPECT_FLOAT_EQ(field<float>(m, F::kVesselY), -654.321f);
    // On a grid the towfish gets the vessel's own position; the layback of 20 m in the header does
    // not move it.
    EXPECT_FLOAT_EQ(field<float>(m, F::kTowfishX), 123.456f);
    EXPECT_FLOAT_EQ(field<float>(m, F::kTowfishY), -654.321f);
    EXPECT_EQ(field<uint16_t>(m, F::kPositionMode), 1);
    EXPECT_EQ(field<uint16_t>(m, F::kRecordKind), 3);
    EXPECT_EQ(field<uint16_t>(m, F::kPulseIdentifier), 7);
    EXPECT_EQ(field<uint16_t>(m, F::kSubsystem), 20);
    for (uint32_t i = 72; i < 100; ++i) EXPECT_EQ(m.body()[i], 0) << i;
}

TEST_F(CoverageFeedTest, PositionsByCoordinateUnits) {
    struct Case {
        const char* name;
        int16_t units;
        float x, y;
        uint16_t mode;
    };
    // x and y in the header are the same in all three cases and only the unit differs: 123456
    // reads as 123.456 m in millimetres and 12345.6 m in decimetres. Without a unit the numbers
    // are ignored and the record holds zeros.
    const Case cases[] = {
        {"none", CoordinatesNone, 0, 0, 0},
        {"millimetres", CoordinatesMillimetres, 123.456f, -654.321f, 1},
        {"decimetres", CoordinatesDecimetres, 12345.6f, -65432.1f, 1},
    };
    // The cases share one feed, so each ping moves on two seconds and cannot count as a repeat
    // within the second of the one before.
    int second = 0;
    for (const Case& c : cases) {
        auto p = makeProcessor(kPairChannel);
        queued.clear();
        pair(*p, {.units = c.units, .second = second += 2});
        ASSERT_EQ(queued.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(field<float>(*queued[0], F::kVesselX), c.x) << c.name;
        EXPECT_FLOAT_EQ(field<float>(*queued[0], F::kVesselY), c.y) << c.name;
        EXPECT_FLOAT_EQ(field<float>(*queued[0], F::kTowfishX), c.x) << c.name;
        EXPECT_FLOAT_EQ(field<float>(*queued[0], F::kTowfishY), c.y) << c.name;
        EXPECT_EQ(field<uint16_t>(*queued[0], F::kPositionMode), c.mode) << c.name;
    }
}

// A geographic track due north, one fix a second, with the towfish 50 m behind (30 m aft
// offset and 20 m of layback); the last record's towfish against the rule worked by hand.
TEST_F(CoverageFeedTest, GeographicTowfishBehindTheVesselAlongTheTrack) {
    nav.activeOffsets[kOffsetAft] = 30.0f;
    struct Case {
        const char* name;
        double metresPerFix;
        float starboard;
        double behind, across;  // metres, expected
    };
    const Case cases[] = {
        // Fixes 5 m apart: the walk covers 50 m after ten fixes and then steps back the last
        // fix's distance again: 55 m behind.
        {"walk along the track", 5.0, 0.0f, 55.0, 0.0},
        // Fixes more than 10 m apart end the walk: the offset vector from the vessel.
        {"fixes too far apart", 15.0, 0.0f, 50.0, 0.0},
        {"fixes too far apart, 10 m to starboard", 15.0, 10.0f, 50.0, 10.0},
    };
    for (const Case& c : cases) {
        nav.activeOffsets[kOffsetStarboard] = c.starboard;
        // A feed of its own gives each case an empty track. Otherwise the fixes of the previous
        // case would precede the first ping, and the check for an unplaced towfish at the end of
        // the loop would not hold.
        CoverageRecordFeed fresh{app, general, systemInfoStore, [this] { return nav; },
                                 [this](SonarMessagePtr m) { queued.push_back(std::move(m)); }};
        services.coverage = &fresh;
        auto p = makeProcessor(kPairChannel);
        queued.clear();
        // Near 0 N, 0 E, where a float holds minutes of arc to well under a millimetre.
        const double startMinutes = 1.0;
        int32_t y = 0;
        for (int i = 0; i < 20; ++i) {
            // Geographic coordinates count 1/10000 minute, about 0.185 m. A step of 5 m is 26.998
            // units and rounds to 27, or 5.0004 m, so rounding stays well inside the 0.05 m
            // tolerance.
            y = static_cast<int32_t>(std::lround((startMinutes + i * c.metresPerFix * kMinute) * 10000));
            pair(*p, {.units = CoordinatesGeographic, .x = 10000, .y = y, .second = i, .ping = static_cast<uint32_t>(i + 1)});
        }
        ASSERT_EQ(queued.size(), 20u) << c.name;
        const SonarMessage& last = *queued.back();
        EXPECT_EQ(field<uint16_t>(last, F::kPositionMode), 2) << c.name;
        EXPECT_FLOAT_EQ(field<float>(last, F::kVesselY), static_cast<float>(y / 10000.0)) << c.name;
        EXPECT_FLOAT_EQ(field<float>(last, F::kVesselX), 1.0f) << c.name;
        // The header's heading is 45 degrees while the track runs due north, and the expected
        // offsets lie along the track. The difference in minutes times 1852 gives metres; this
        // close to the equator the same factor serves for longitude below.
        const double behind = (y / 10000.0 - field<float>(last, F::kTowfishY)) * 1852.0;
        const double across = (field<float>(last, F::kTowfishX) - 1.0) * 1852.0;
        EXPECT_NEAR(behind, c.behind, 0.05) << c.name;
        EXPECT_NEAR(across, c.across, 0.05) << c.name;
        // The first record had no fix before it: the towfish is not placed.
        EXPECT_EQ(field<float>(*queued[0], F::kTowfishY), 0.0f) << c.name;
    }
    // The feed of the last case ended with its loop pass, so the pointer goes back to the
    // fixture's feed.
    services.coverage = &feed;
}

TEST_F(CoverageFeedTest, OneRecordASecondWhileThePositionStays) {
    auto p = makeProcessor(kPairChannel);
    // Pings at 10 Hz for three seconds at one position: one record a second.
    for (int i = 0; i < 30; ++i) pair(*p, {.second = i / 10, .ping = static_cast<uint32_t>(i + 1)});
    ASSERT_EQ(queued.size(), 3u);
    // Pings 1 to 10 fall in second 0, so the second record comes from ping 11, the first one of
    // second 1.
    EXPECT_EQ(field<uint32_t>(*queued[1], F::kPingNumber), 11u);
    // Moving: every ping.
    for (int i = 0; i < 5; ++i) pair(*p, {.x = 200000 + i, .second = 3});
    // Three records from before plus five. These pings share one second and move 1 mm each, so any
    // change of position is enough.
    EXPECT_EQ(queued.size(), 8u);
}

TEST_F(CoverageFeedTest, TheCourseReadsItsHundredthsFromByte19) {
    general.CoverageHeadingSource = 2;
    auto p = makeProcessor(kPairChannel);
    pair(*p, {.course = 123, .courseHundredths = 45});
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_FLOAT_EQ(field<float>(*queued[0], F::kHeading), 124.95f);  // 123.45 + 1.5
    general.CoverageHeadingSource = 3;
    // The position is the default one again, so without a later second this ping would yield no
    // record and queued[1] would not exist.
    pair(*p, {.second = 5});
    EXPECT_FLOAT_EQ(field<float>(*queued[1], F::kHeading), 1.5f) << "no heading source: the offset alone";
}

TEST_F(CoverageFeedTest, WhichModelsAndTracesAreReported) {
    struct Case {
        const char* name;
        int type;
        bool pairRecord, singleRecord;
    };
    const Case cases[] = {
        {"side-scan: pairs only", 4, true, false},
        {"sub-bottom: every trace, no ranges", 64, true, true},
        {"external topside: nothing", 29, false, false},
    };
    int second = 0;
    for (const Case& c : cases) {
        app.systemType = SystemType{c.type};
        auto pairs = makeProcessor(kPairChannel);
        auto singles = makeProcessor(kSingleChannel);
        queued.clear();
        pair(*pairs, {.second = second += 2});
        single(*singles, {.second = second += 2});
        const size_t expected = (c.pairRecord ? 1 : 0) + (c.singleRecord ? 1 : 0);
        ASSERT_EQ(queued.size(), expected) << c.name;
        // Both sides carry the same samples and altitude as for the side-scan model, so the zero
        // ranges come from the model and not from missing input.
        for (const auto& m : queued)
            if (c.type == 64) {
                EXPECT_EQ(field<float>(*m, F::kSlantRange), 0.0f) << c.name;
                EXPECT_EQ(field<float>(*m, F::kHorizontalRange), 0.0f) << c.name;
            }
    }
}

TEST_F(CoverageFeedTest, NothingBeforeASystemInfoMessageIsInForce) {
    SystemInfoStore empty(nullptr, nullptr);
    CoverageRecordFeed waiting{app, general, empty, [this] { return nav; },
                               [this](SonarMessagePtr m) { queued.push_back(std::move(m)); }};
    services.coverage = &waiting;
    auto p = makeProcessor(kPairChannel);
    pair(*p, {});
    EXPECT_TRUE(queued.empty());
    // The feed already refers to this store, so the message takes effect at the next ping without
    // building a new feed or processor.
    empty.storeLive(*systemInfo());
    pair(*p, {.second = 1});
    // One record, not two: the ping sent while the store was empty is not made up for later.
    EXPECT_EQ(queued.size(), 1u);
    services.coverage = &feed;
}

TEST_F(CoverageFeedTest, NothingWhileCoverageMappingIsOff) {
    // System information is in force from SetUp(), which leaves this setting as the sole reason
    // for silence.
    general.CoverageMapping = 0;
    auto p = makeProcessor(kPairChannel);
    pair(*p, {});
    EXPECT_TRUE(queued.empty());
}

}  // namespace
}  // namespace qv

// The sixteen sentence parsers as one table: each line's output bodies byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/engine/sensors/SensorFixture.h"

namespace qv::engine::test {
namespace {

// Turns a sentence's degrees and minutes into degrees: 4807.038 gives 48 + 7.038 / 60 = 48.1173.
// The caller negates south and west. The result is compared bit for bit, so a rewrite that rounds
// differently can fail the rows that use it.
double nmea(double v) { return std::trunc(v / 100.0) + std::fmod(v, 100.0) / 60.0; }
// Adds a time of day to the message's day, so kDaySeconds has to be a midnight: at(12, 35, 19) is
// kDaySeconds + 45319.
uint32_t at(int h, int m, int s) { return kDaySeconds + uint32_t(h * 3600 + m * 60 + s); }

// An empty member is a demand too: no message of that type may go out.
struct Expected {
    std::optional<BathyAttitudeBody> attitude;
    std::optional<BathyEnvironmentBody> environment;
    std::optional<BathyAltitudeBody> altitude;
    std::optional<BathyPositionBody> position;
    std::optional<BathyFixQualityBody> fix;
};

struct Row {
    const char* what;
    std::string line;  // sent as it stands
    int slot;
    std::function<Expected()> expected;  // empty: nothing goes out
    // True for the refused lines, which also return -3. A line without a fix sends nothing either,
    // but it is not counted here and returns 0.
    bool notProcessed;
    int32_t result = 0;
};

// Sets just the time. The fields a row leaves alone still take part in the byte compare, so Body's
// own defaults are expected there.
template <class Body>
Body timed(uint32_t seconds, uint32_t ns) {
    Body b;
    b.seconds = seconds;
    b.nanoseconds = ns;
    return b;
}

// The fraction of the message's own time. The sentences below that carry a time have a fraction of
// 0 or half a second, so a body stamped from the wrong source shows.
const uint32_t kMessageNs = 250'000'000;

// An attitude message with a valid heading alone, at the message's time.
Expected headingOnly(float heading) {
    Expected e;
    auto a = timed<BathyAttitudeBody>(kDaySeconds, kMessageNs);
    a.heading = heading;
    a.flags = 0x01;
    e.attitude = a;
    return e;
}

// Builds the table afresh at each call; a test picks its row by index.
std::vector<Row> rows() {
    std::vector<Row> r;
    r.push_back({"GGA", withChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), SlotGGA, [] {
        Expected e;
        auto p = timed<BathyPositionBody>(at(12, 35, 19), 0);
        p.latitude = nmea(4807.038);
        p.longitude = nmea(1131.000);
        // Altitude plus geoid separation, 545.4 + 46.9 = 592.3, added as doubles and then
        // narrowed.
        p.height = float(545.4 + 46.9);
        p.flags = 0x08 | 0x10 | 0x80;
        e.position = p;
        auto q = timed<BathyFixQualityBody>(at(12, 35, 19), 0);
        q.ggaQuality = '1';
        q.satellites = 8;
        q.dilution = 0.9f;
        q.flags = 0x01 | 0x04 | 0x08;
        e.fix = q;
        return e;
    }, false});
    r.push_back({"GGA of another talker, south and west, out-of-range satellites, no geoid separation",
                 withChecksum("$GNGGA,000001.5,3345.000,S,07012.000,W,2,40,1.5,10.0,M,,M,,"), SlotGGA, [] {
        Expected e;
        auto p = timed<BathyPositionBody>(at(0, 0, 1), 500'000'000);
        p.latitude = -nmea(3345.0);
        p.longitude = -nmea(7012.0);
        // Without a separation the altitude alone is written, and the height's bit 0x80 stays off.
        p.height = 10.0f;
        p.flags = 0x08 | 0x10;
        e.position = p;
        auto q = timed<BathyFixQualityBody>(at(0, 0, 1), 500'000'000);
        q.ggaQuality = '2';
        q.satellites = 40;
        q.dilution = 1.5f;
        // 0x04 is left out because 40 satellites is out of range, though the count itself is
        // written.
        q.flags = 0x01 | 0x08;
        e.fix = q;
        return e;
    }, false});
    r.push_back({"GGA, latitude beyond 90: written without its bit",
                 "$GPGGA,123519,9107.0,N,01131.000,E,,,,", SlotGGA, [] {
        Expected e;
        auto p = timed<BathyPositionBody>(at(12, 35, 19), 0);
        p.latitude = nmea(9107.0);
        p.longitude = nmea(1131.0);
        p.flags = 0x10;
        e.position = p;
        return e;
    }, false});
    r.push_back({"GGA with empty fields", "$GPGGA,,,,,,,,,,,,,,", SlotGGA, {}, true, -3});
    r.push_back({"GGA whose checksum does not match", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00",
                 SlotGGA, {}, true, -3});
    r.push_back({"GLL", withChecksum("$GPGLL,4916.45,N,12311.12,W,225444,A"), SlotGLL, [] {
        Expected e;
        auto p = timed<BathyPositionBody>(at(22, 54, 44), 0);
        p.latitude = nmea(4916.45);
        p.longitude = -nmea(12311.12);
        p.flags = 0x18;
        e.position = p;
        return e;
    }, false});
    r.push_back({"GLL without a fix", "$GPGLL,4916.45,N,12311.12,W,225444,V", SlotGLL, {}, false});
    r.push_back({"RMC with its date", "$GPRMC,081836,A,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E", SlotRMC, [] {
        Expected e;
        // The day comes from the line's 130998, day first, and not from the message.
        auto p = timed<BathyPositionBody>(905674716u, 0);  // 1998-09-13 08:18:36
        p.latitude = -nmea(3751.65);
        p.longitude = nmea(14507.36);
        p.speed = 0.0f;
        p.flags = 0x08 | 0x10 | 0x20;
        e.position = p;
        return e;
    }, false});
    r.push_back({"RMC without a date keeps the message's", "$GPRMC,081836,A,3751.65,S,14507.36,E,45.5,360.0,,011.3,E",
                 SlotRMC, [] {
        Expected e;
        auto p = timed<BathyPositionBody>(at(8, 18, 36), 0);
        p.latitude = -nmea(3751.65);
        p.longitude = nmea(14507.36);
        // Beyond 30 knots the speed is still written, but 0x20 stays off.
        p.speed = 45.5f;
        p.flags = 0x08 | 0x10;
        e.position = p;
        return e;
    }, false});
    r.push_back({"RMC without a fix", "$GPRMC,081836,V,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E", SlotRMC, {}, false});
    r.push_back({"RMA", "$GPRMA,A,4916.45,N,12311.12,W,,,12.5,,,", SlotRMA, [] {
        Expected e;
        auto p = timed<BathyPositionBody>(kDaySeconds, kMessageNs);
        p.latitude = nmea(4916.45);
        p.longitude = -nmea(12311.12);
        p.speed = 12.5f;
        p.flags = 0x08 | 0x10 | 0x20;
        e.position = p;
        return e;
    }, false});
    r.push_back({"RMA without a fix", "$GPRMA,V,4916.45,N,12311.12,W,,,12.5,,,", SlotRMA, {}, false});
    r.push_back({"VTG", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A", SlotVTG, [] {
        Expected e;
        auto p = timed<BathyPositionBody>(kDaySeconds, kMessageNs);
        // The speed is the field in knots, not the 10.2 km/h after it.
        p.speed = 5.5f;
        p.flags = 0x20;
        e.position = p;
        return e;
    }, false});
    r.push_back({"VTG without its mode", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", SlotVTG, {}, true, -3});
    // West is subtracted: 98.3 + 0.0 - 12.6 = 85.7. The nested casts narrow the heading after the
    // deviation and again after the variation, and the last bit depends on both roundings.
    r.push_back({"HDG with deviation and variation", "$HCHDG,98.3,0.0,E,12.6,W", SlotHDG,
                 [] { return headingOnly(float(float(98.3 + 0.0) - 12.6)); }, false});
    // The bad deviation ends the corrections, so the variation of 12.6 is not applied either and
    // the plain 98.3 goes out.
    r.push_back({"HDG stops at a deviation out of range", "$HCHDG,98.3,400,E,12.6,W", SlotHDG,
                 [] { return headingOnly(98.3f); }, false});
    r.push_back({"HDG stops at an unreadable heading", "$HCHDG,abc,0.0,E,12.6,W", SlotHDG, {}, true, -3});
    // Compasses leave the deviation empty; the variation still corrects the heading.
    r.push_back({"HDG with an empty deviation counts it as 0 and applies the variation", "$HCHDG,98.3,,,12.6,W",
                 SlotHDG, [] { return headingOnly(float(98.3 - 12.6)); }, false});
    // 355 + 10 = 365 wraps to 5.
    r.push_back({"HDG with an empty deviation and an east variation past north", "$HCHDG,355.0,,,10.0,E", SlotHDG,
                 [] { return headingOnly(5.0f); }, false});
    r.push_back({"HDG with an empty variation keeps the deviation", "$HCHDG,98.3,1.5,E,,", SlotHDG,
                 [] { return headingOnly(float(98.3 + 1.5)); }, false});
    // A deviation with a value needs its letter, or the line is refused; with both fields empty it
    // counts as 0.
    r.push_back({"HDG with a deviation but no letter", "$HCHDG,98.3,2.0,,12.6,W", SlotHDG, {}, true, -3});
    r.push_back({"HDT", "$HEHDT,274.07,T", SlotHDT, [] { return headingOnly(274.07f); }, false});
    r.push_back({"HDT out of range: no bit, nothing sent", "$HEHDT,400.0,T", SlotHDT, {}, true, -3});
    r.push_back({"DBT", "$SDDBT,7.8,f,2.4,M,1.3,F", SlotDBT, [] {
        Expected e;
        auto h = timed<BathyAltitudeBody>(kDaySeconds, kMessageNs);
        // Taken from the metres field, not from the 7.8 feet or the 1.3 fathoms.
        h.altitude = 2.4f;
        h.flags = 0x01;
        e.altitude = h;
        return e;
    }, false});
    r.push_back({"DPT", "$SDDPT,12.5,0.3", SlotDPT, [] {
        Expected e;
        auto v = timed<BathyEnvironmentBody>(kDaySeconds, kMessageNs);
        v.depth = 12.5f;
        v.flags = 0x20;
        e.environment = v;
        return e;
    }, false});
    r.push_back({"GGK in its NL form with an EHT height",
                 withChecksum("$PTNL,GGK,172814.00,071296,3723.46587704,N,12202.26957864,W,3,06,1.7,EHT-6.777,M"), SlotGGK, [] {
        Expected e;
        // GGK writes the month first, so 071296 is 12 July, whereas RMC puts the day first.
        auto p = timed<BathyPositionBody>(837192494u, 0);  // 1996-07-12 17:28:14
        p.latitude = nmea(3723.46587704);
        p.longitude = -nmea(12202.26957864);
        // The EHT before the number is skipped and the sign after it is kept.
        p.height = -6.777f;
        p.flags = 0x08 | 0x10 | 0x80;
        e.position = p;
        auto q = timed<BathyFixQualityBody>(837192494u, 0);
        q.ggkQuality = '3';
        q.satellites = 6;
        q.dilution = 1.7f;
        q.flags = 0x02 | 0x04 | 0x08;
        e.fix = q;
        return e;
    }, false});
    r.push_back({"RKC", "$PTRKC,123519.5,15,6,2024,x,45.5,-63.25,123.4,x,x,55.0,12.5,0.3,0.4,x,1501.0,0.002,9.5", SlotRKC,
                 [] {
        Expected e;
        const uint32_t t = 1718454919u;  // 2024-06-15 12:35:19
        auto p = timed<BathyPositionBody>(t, 500'000'000);
        p.latitude = 45.5;
        p.longitude = -63.25;
        p.heading = 123.4f;
        // The speed is put together from two components: the root of 0.09 + 0.16 is 0.5.
        p.speed = float(std::sqrt(0.3 * 0.3 + 0.4 * 0.4));
        p.flags = 0x08 | 0x10 | 0x40 | 0x20;
        e.position = p;
        auto v = timed<BathyEnvironmentBody>(t, 500'000'000);
        v.depth = 55.0f;
        v.soundSpeed = 1501.0f;
        // The line's 0.002 is scaled by 1000 to 2.0 before it is narrowed.
        v.valueA = float(0.002 * 1000.0);
        v.temperature = 9.5f;
        v.flags = 0x20 | 0x10 | 0x04 | 0x02;
        e.environment = v;
        auto h = timed<BathyAltitudeBody>(t, 500'000'000);
        h.altitude = 12.5f;
        h.flags = 0x01;
        e.altitude = h;
        return e;
    }, false});
    r.push_back({"HYDRO", "$HYDRO,123.5,2.5,-1.5,45.1,350.5,-12.0,0.25", SlotHYDRO, [] {
        Expected e;
        auto a = timed<BathyAttitudeBody>(kDaySeconds, kMessageNs);
        a.heading = 123.5f;
        a.roll = 2.5f;
        // Pitch, heave and depth change sign in HYDRO: -1.5 becomes 1.5, 0.25 becomes -0.25 and
        // -12.0 becomes 12.0. Roll keeps its sign.
        a.pitch = 1.5f;
        a.heave = -0.25f;
        a.flags = 0x01 | 0x08 | 0x04 | 0x02;
        e.attitude = a;
        auto v = timed<BathyEnvironmentBody>(kDaySeconds, kMessageNs);
        v.depth = 12.0f;
        v.flags = 0x20;
        e.environment = v;
        auto p = timed<BathyPositionBody>(kDaySeconds, kMessageNs);
        p.latitude = 45.1;
        // A longitude past 180 is brought into the west: 350.5 - 360 = -9.5.
        p.longitude = 350.5 - 360;
        p.flags = 0x08 | 0x10;
        e.position = p;
        return e;
    }, false});
    r.push_back({"PASHR", "$PASHR,123519.00,245.5,T,1.25,-0.5,0.1,,,,,,", SlotPASHR, [] {
        Expected e;
        auto a = timed<BathyAttitudeBody>(at(12, 35, 19), 0);
        a.heading = 245.5f;
        a.roll = 1.25f;
        a.pitch = -0.5f;
        // Heave changes sign as in HYDRO, but pitch does not.
        a.heave = -0.1f;
        a.flags = 0x01 | 0x08 | 0x04 | 0x02;
        e.attitude = a;
        return e;
    }, false});
    r.push_back({"HEAVEA", "$HEAVEA,1;x,y,0.35", SlotHEAVEA, [] {
        Expected e;
        auto a = timed<BathyAttitudeBody>(kDaySeconds, kMessageNs);
        // Heave keeps its sign here, unlike in HYDRO and PASHR.
        a.heave = 0.35f;
        a.flags = 0x02;
        e.attitude = a;
        return e;
    }, false});
    // Both ids must give the same body for the same fields. Row::what keeps the pointer in id,
    // which stays valid because the ids are string literals.
    for (auto [id, slot] : {std::pair{"GXY", SlotGXY}, std::pair{"GGU", SlotGGU}}) {
        r.push_back({id, std::string("$PT") + id + ",123456.7,E,7654321.0,N,123519.5", slot, [] {
            Expected e;
            auto p = timed<BathyPositionBody>(at(12, 35, 19), 500'000'000);
            p.gridX = 123456.7;
            p.gridY = 7654321.0;
            p.flags = 0x02 | 0x04;
            e.position = p;
            return e;
        }, false});
        // An easting of 1e6 or more refuses the whole line, even with a good northing and time.
        r.push_back({id, std::string("$PT") + id + ",2000000.0,E,7654321.0,N,123519.5", slot, {}, true, -3});
    }
    return r;
}

// Checks the messages of one type against one expected body or against none. A failed ASSERT
// leaves just this helper, so the test goes on to the other types.
template <class Body>
void expectBody(const std::vector<const SonarMessage*>& got, const std::optional<Body>& want, const char* name) {
    SCOPED_TRACE(name);
    if (!want) {
        EXPECT_TRUE(got.empty());
        return;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->header.version, 0x90);
    EXPECT_EQ(got[0]->header.session, 1);
    EXPECT_EQ(got[0]->header.commandType, CommandReply);
    EXPECT_EQ(got[0]->header.sequence, 7);  // the input's
    const Body b = bodyOf<Body>(*got[0]);
    // Compared before the bytes so that a wrong bit shows by value; the byte compare can say no
    // more than that something differs.
    EXPECT_EQ(b.flags, want->flags);
    EXPECT_EQ(0, std::memcmp(&b, &*want, sizeof b)) << "bytes differ";
}

class SentenceTable : public SensorFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(SentenceTable, OutputBodiesByteForByte) {
    const Row row = rows()[GetParam()];
    SCOPED_TRACE(row.what);
    SCOPED_TRACE(row.line);
    const uint32_t receivedBefore = situation.statistics(row.slot).received();
    EXPECT_EQ(process(nmeaMessage(row.line)), row.result);
    EXPECT_EQ(situation.statistics(row.slot).received(), receivedBefore + 1);
    // This count and the SlotNMEA one are absolute, so the test needs a state that has counted
    // nothing before. The line is counted under its own kind and again under SlotNMEA.
    EXPECT_EQ(situation.statistics(row.slot).notProcessed(), row.notProcessed ? 1u : 0u);
    EXPECT_EQ(situation.statistics(SlotNMEA).received(), 1u);
    // A row without a function expects all five types to stay silent.
    const Expected e = row.expected ? row.expected() : Expected{};
    expectBody(results.ofType(BathyAttitudeMessage), e.attitude, "3001");
    expectBody(results.ofType(BathyEnvironmentMessage), e.environment, "3002");
    expectBody(results.ofType(BathyAltitudeMessage), e.altitude, "3003");
    expectBody(results.ofType(BathyPositionMessage), e.position, "3004");
    expectBody(results.ofType(BathyFixQualityMessage), e.fix, "3005");
}

// The range follows the size of rows(), so a new row is tested without a change here. A row put in
// the middle shifts the index of those after it.
INSTANTIATE_TEST_SUITE_P(EverySentenceKind, SentenceTable, ::testing::Range(size_t{0}, rows().size()));

}  // namespace
}  // namespace qv::engine::test

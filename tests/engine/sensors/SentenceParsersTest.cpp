// The sixteen sentence parsers alone, without the state: what each line gives back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/sensors/SentenceParsers.h"
#include "tests/engine/sensors/SensorFixture.h"

namespace qv::engine::test {
namespace {

// One good line of every kind, and what the damaged forms of it must give: nothing.
struct Kind {
    SentenceKind kind;
    const char* line;   // without its checksum
    const char* empty;  // the same id with every field empty
};
// GLL, RMC and RMA keep their status letter A in the empty form. Without it the parser would hand
// back a reading marked as no fix, where the test below wants no reading.
const Kind kKinds[] = {
    {SentenceKind::GGA, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", "$GPGGA,,,,,,,,,,,,,,"},
    {SentenceKind::GLL, "$GPGLL,4916.45,N,12311.12,W,225444,A", "$GPGLL,,,,,,A"},
    {SentenceKind::RMC, "$GPRMC,081836,A,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E", "$GPRMC,,A,,,,,,,,,"},
    {SentenceKind::RMA, "$GPRMA,A,4916.45,N,12311.12,W,,,12.5,,,", "$GPRMA,A,,,,,,,,,,"},
    {SentenceKind::VTG, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A", "$GPVTG,,,,,,,,,"},
    {SentenceKind::HDG, "$HCHDG,98.3,0.0,E,12.6,W", "$HCHDG,,,,,"},
    {SentenceKind::HDT, "$HEHDT,274.07,T", "$HEHDT,,"},
    {SentenceKind::DBT, "$SDDBT,7.8,f,2.4,M,1.3,F", "$SDDBT,,,,,,"},
    {SentenceKind::DPT, "$SDDPT,12.5,0.3", "$SDDPT,,"},
    {SentenceKind::GGK, "$PTNL,GGK,172814.00,071296,3723.46587704,N,12202.26957864,W,3,06,1.7,EHT-6.777,M",
     "$PTNL,GGK,,,,,,,,,,"},
    {SentenceKind::RKC, "$PTRKC,123519.5,15,6,2024,x,45.5,-63.25,123.4,x,x,55.0,12.5,0.3,0.4,x,1501.0,0.002,9.5",
     "$PTRKC,,,,,,,,,,,,,,,,,,"},
    {SentenceKind::HYDRO, "$HYDRO,123.5,2.5,-1.5,45.1,350.5,-12.0,0.25", "$HYDRO,,,,,,,"},
    {SentenceKind::PASHR, "$PASHR,123519.00,245.5,T,1.25,-0.5,0.1,,,,,,", "$PASHR,,,,,,,,,,,,"},
    {SentenceKind::HEAVEA, "$HEAVEA,1;x,y,0.35", "$HEAVEA,1;,,"},
    {SentenceKind::GXY, "$PTGXY,123456.7,E,7654321.0,N,123519.5", "$PTGXY,,,,,"},
    {SentenceKind::GGU, "$PTGGU,123456.7,E,7654321.0,N,123519.5", "$PTGGU,,,,,"},
};

// A failed ASSERT leaves the whole test, so the kinds after the first one that gives no reading
// are not tried.
TEST(SentenceParsers, EveryKindReadsItsLineAndRefusesADamagedChecksumEmptyFieldsAndABareId) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.line);
        const std::string good = withChecksum(k.line);
        const auto reading = parseSentence(k.kind, good);
        ASSERT_TRUE(reading);
        EXPECT_FALSE(reading->noFix);
        EXPECT_TRUE(reading->bodies.anyBits());
        // The same line without its checksum is read alike; one character changed on the way
        // makes it corrupt.
        EXPECT_TRUE(parseSentence(k.kind, k.line));
        std::string damaged = good;
        // Flipping the lowest bit changes the XOR of the characters by 0x01, so the sum cannot
        // match by chance. In the GGA and PASHR lines the character before the '*' is a comma,
        // which turns into '-'.
        damaged[damaged.size() - 4] ^= 0x01;  // the last field's last character
        EXPECT_FALSE(parseSentence(k.kind, damaged)) << damaged;
        std::string wrongSum = good;
        // The new digit differs from the old one in both branches: '0' becomes '1', and anything
        // else becomes '0'.
        wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
        EXPECT_FALSE(parseSentence(k.kind, wrongSum)) << wrongSum;
        // The checksum is right here, so the refusal must come from the fields.
        EXPECT_FALSE(parseSentence(k.kind, withChecksum(k.empty))) << k.empty;
        // Without fields there is no value (the fix sentences read a missing status as no fix).
        const std::string id(k.line, std::string_view(k.line).find(',') + 1);
        // The id runs up to and including the first comma, as in "$GPGGA,". For the GGK line that
        // is "$PTNL,", without the GGK that names the sentence.
        for (const std::string& bare : {id, std::string()}) {
            const auto nothing = parseSentence(k.kind, bare);
            EXPECT_TRUE(!nothing || (nothing->noFix && !nothing->bodies.anyBits())) << bare;
        }
    }
}

// What a line gives: which bodies with which validity bits, whether a time (its hour) and a
// date come back. A value out of range is written without its bit.
struct Gives {
    // Expected validity bits by body; 0 stands for a missing body as well as for one without bits.
    // In position, 0x08 is latitude, 0x10 longitude, 0x20 speed and 0x80 height, while 0x02 and
    // 0x04 are the grid easting and northing. In fix, 0x01 is the GGA quality, 0x02 the GGK
    // quality, 0x04 the satellites and 0x08 the dilution. So a position of 0x98 has latitude,
    // longitude and height.
    uint32_t position = 0, attitude = 0, environment = 0, altitude = 0, fix = 0;
    // Just the hour is compared, so a wrong minute passes here. None means that no time may come
    // back.
    std::optional<int> hour;
    bool date = false;
};

// A missing body reads as no bits, so the comparisons below need no separate case for it.
uint32_t flagsOf(const auto& body) { return body ? body->flags : 0u; }

struct Case {
    const char* what;
    SentenceKind kind;
    const char* line;
    std::optional<Gives> gives;  // none: nothing usable
    // When set, a reading must exist and say no fix; gives is then not looked at.
    bool noFix = false;
};

// The rows show how far a bad field reaches. It can cost just its own bit: 40 satellites drop 0x04
// and leave 0x01 | 0x08. It can also reach further: an RMC line without a course loses its good
// date 130998 as well, and a GGU northing of 20000000.0 leaves the easting's 0x02 and no time. The
// RKC year 1989 gives no date, while the hour 12 stays.
const Case kCases[] = {
    {"GGA latitude beyond 90, satellites beyond 30", SentenceKind::GGA,
     "$GPGGA,123519,9107.0,N,01131.000,E,1,40,0.9,545.4,M,46.9,M,,", Gives{0x10 | 0x80, 0, 0, 0, 0x01 | 0x08, 12}},
    {"GGA height out of range and no geoid separation", SentenceKind::GGA,
     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,7000.0,M,,M,,", Gives{0x18, 0, 0, 0, 0x0D, 12}},
    {"GGA at 24:00:00 gives no time", SentenceKind::GGA, "$GPGGA,240000,4807.038,N,01131.000,E,,,,",
     Gives{0x18, 0, 0, 0, 0, std::nullopt}},
    {"GGA at 23:59:59.99", SentenceKind::GGA, "$GPGGA,235959.99,4807.038,N,01131.000,E,,,,",
     Gives{0x18, 0, 0, 0, 0, 23}},
    {"GGA with a hemisphere that is no letter of one", SentenceKind::GGA, "$GPGGA,123519,4807.038,X,01131.000,E,,,,",
     Gives{0x10, 0, 0, 0, 0, 12}},
    {"GLL without a fix", SentenceKind::GLL, "$GPGLL,4916.45,N,12311.12,W,225444,V", std::nullopt, true},
    {"GLL with a lower-case fix letter", SentenceKind::GLL, "$GPGLL,4916.45,N,12311.12,W,225444,a",
     Gives{0x18, 0, 0, 0, 0, 22}},
    {"RMC without a fix", SentenceKind::RMC, "$GPRMC,081836,V,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E",
     std::nullopt, true},
    {"RMC whose date has day 32 gives no date", SentenceKind::RMC,
     "$GPRMC,081836,A,3751.65,S,14507.36,E,000.0,360.0,320998,011.3,E", Gives{0x38, 0, 0, 0, 0, 8}},
    {"RMC without a course gives no date", SentenceKind::RMC,
     "$GPRMC,081836,A,3751.65,S,14507.36,E,000.0,,130998,011.3,E", Gives{0x38, 0, 0, 0, 0, 8}},
    {"RMC speed beyond 30 knots", SentenceKind::RMC, "$GPRMC,081836,A,3751.65,S,14507.36,E,45.5,360.0,130998,,",
     Gives{0x18, 0, 0, 0, 0, 8, true}},
    {"RMA without a fix", SentenceKind::RMA, "$GPRMA,V,4916.45,N,12311.12,W,,,12.5,,,", std::nullopt, true},
    {"RMA has no time of its own", SentenceKind::RMA, "$GPRMA,A,4916.45,N,12311.12,W,,,12.5,,,",
     Gives{0x38, 0, 0, 0, 0, std::nullopt}},
    {"VTG without its mode field", SentenceKind::VTG, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", std::nullopt},
    {"HDG heading of 360.5", SentenceKind::HDG, "$HCHDG,360.5,,,,", std::nullopt},
    {"HDG variation without its direction", SentenceKind::HDG, "$HCHDG,98.3,,,12.6,", std::nullopt},
    {"HDT beyond 360", SentenceKind::HDT, "$HEHDT,400.0,T", std::nullopt},
    {"DBT metres beyond 1000", SentenceKind::DBT, "$SDDBT,7000,f,2000.0,M,1.3,F", std::nullopt},
    {"DPT negative depth", SentenceKind::DPT, "$SDDPT,-1.0,0.3", std::nullopt},
    {"GGK in its short form, month 13 gives no date", SentenceKind::GGK,
     "$PTGGK,172814.00,131296,3723.46587704,N,12202.26957864,W,3,06,1.7,EHT-6.777,M",
     Gives{0x98, 0, 0, 0, 0x0E, 17}},
    {"RKC position, heading and speed out of range; the sound speed is read as it stands", SentenceKind::RKC,
     "$PTRKC,123519.5,15,6,1989,x,95.0,-200.0,400.0,x,x,55.0,12.5,30.0,0.4,x,1200.0,0.002,9.5",
     Gives{0, 0, 0x20 | 0x10 | 0x04 | 0x02, 0x01, 0, 12}},
    {"HYDRO roll and pitch beyond 180, longitude east of 180 taken as west", SentenceKind::HYDRO,
     "$HYDRO,123.5,190.0,-181.0,45.1,350.5,-12.0,0.25", Gives{0x18, 0x01 | 0x02, 0x20, 0, 0, std::nullopt}},
    {"PASHR heave beyond 30 m", SentenceKind::PASHR, "$PASHR,123519.00,245.5,T,1.25,-0.5,31.0,,,,,,",
     Gives{0, 0x0D, 0, 0, 0, 12}},
    {"HEAVEA without its ';'", SentenceKind::HEAVEA, "$HEAVEA,1,x,y,0.35", std::nullopt},
    {"GXY easting of 1e6 or more", SentenceKind::GXY, "$PTGXY,2000000.0,E,7654321.0,N,123519.5", std::nullopt},
    {"GGU northing of 2e7 or more keeps the easting and stops before the time", SentenceKind::GGU,
     "$PTGGU,123456.7,E,20000000.0,N,123519.5", Gives{0x02, 0, 0, 0, 0, std::nullopt}},
    {"GGU time at minute 60 is still a time here", SentenceKind::GGU, "$PTGGU,123456.7,E,7654321.0,N,126000.0",
     Gives{0x06, 0, 0, 0, 0, 12}},
};

TEST(SentenceParsers, RangesFixStatusTimesAndDates) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // With a right checksum on each line, what is refused is refused for its fields.
        const auto reading = parseSentence(c.kind, withChecksum(c.line));
        // The no-fix rows must leave the loop here, since their gives is empty and is dereferenced
        // below.
        if (c.noFix) {
            ASSERT_TRUE(reading);
            EXPECT_TRUE(reading->noFix);
            EXPECT_FALSE(reading->bodies.anyBits());
            continue;
        }
        // Both sides must agree on whether there is a reading before *c.gives is read. An EXPECT
        // would carry on and could dereference an empty optional.
        ASSERT_EQ(reading.has_value(), c.gives.has_value());
        if (!reading) continue;
        const Gives& g = *c.gives;
        EXPECT_FALSE(reading->noFix);
        // The flags are compared for equality, so an extra bit fails as well as a missing one.
        EXPECT_EQ(flagsOf(reading->bodies.positionBody), g.position);
        EXPECT_EQ(flagsOf(reading->bodies.attitudeBody), g.attitude);
        EXPECT_EQ(flagsOf(reading->bodies.environmentBody), g.environment);
        EXPECT_EQ(flagsOf(reading->bodies.altitudeBody), g.altitude);
        EXPECT_EQ(flagsOf(reading->bodies.fixQualityBody), g.fix);
        // Settled with an ASSERT because reading->time is dereferenced below on the word of
        // g.hour.
        ASSERT_EQ(reading->time.has_value(), g.hour.has_value());
        if (g.hour) {
            EXPECT_EQ(reading->time->hour, *g.hour);
        }
        EXPECT_EQ(reading->date.has_value(), g.date);
    }
}

}  // namespace
}  // namespace qv::engine::test

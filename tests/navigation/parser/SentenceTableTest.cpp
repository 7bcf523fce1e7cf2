// Every sentence the parser knows: valid lines, another talker, empty and missing fields,
// values out of range and damaged checksums, with the result code and what reached the
// value record.

#include "navigation/parser/NavParserState.h"
#include "tests/navigation/parser/NmeaTestLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qv::nav {
namespace {

using test::sentence;
using test::withBadChecksum;

// Feeds single sentence lines to a new parser state and compares the result code, the log mark,
// the stored fields and the slots of the value record. A large table gives one body per row; the
// runner adds the checksum, then repeats the row with a damaged checksum and, where marked, with
// another talker. A result of 0 means the line was refused, other codes tell what kind of data it
// carried. A nonzero code does not promise a stored value, since the record still applies its own
// rank and range rules. The later tests cover what needs several lines in one state, and the
// number conversions on their own.
constexpr int32_t kSeconds = 1000;
// Not zero, so that a position which failed to pick up the arrival milliseconds would be noticed.
constexpr int32_t kMilliseconds = 250;
// With this option the time in a position sentence such as GLL or GGA also feeds the TimeFix slot,
// and the result is 4 instead of 3.
constexpr uint32_t kTime = kOptionTimeFromPositions;
// With this option a GXY line is handled as GGU: other units, a narrower range and the GGU source
// type.
constexpr uint32_t kGxyAsGgu = kOptionGxyAsGgu;

using Check = std::function<void(const NavParserState&)>;

// One row of the table. The expected code and the check apply to the intact line only; the damaged
// copy is held to code 0 and an untouched record.
struct Case {
    std::string body;  // between '$' and '*'
    uint32_t options;
    int expected;
    Check check;               // null: nothing may have reached the record
    bool otherTalker = false;  // a standard sentence: retried with the talker "IN"
};

// One bit per slot at the position of its enum value, the layout of validMask. Sixteen bits limit
// this to slots numbered 0 to 15.
uint16_t bits(std::initializer_list<NavSlot> slots) {
    uint16_t m = 0;
    for (NavSlot s : slots) m |= static_cast<uint16_t>(1u << static_cast<int>(s));
    return m;
}

// Arrival time is fixed here, so a slot that accepted this line shows kSeconds and an untouched
// one shows 0.
int parse(NavParserState& st, const std::string& line) {
    return st.parseSentence(NavSourceDescriptor{0, 3, 2, 0, 0}, line, kSeconds, kMilliseconds);
}

// Takes longitude before latitude, the reverse of the sentences. Both are in ten-thousandths of a
// minute, negative for west and south. The clock time is that of the sentence, the milliseconds
// are those of the call.
void expectGeographic(const NavParserState& st, int32_t lon, int32_t lat, int h, int m, int s) {
    const NavValues& v = st.record().values();
    EXPECT_EQ(v.positionKind, PositionKind::Geographic);
    EXPECT_EQ(v.longitude, lon);
    EXPECT_EQ(v.latitude, lat);
    EXPECT_EQ(v.fixHour, h);
    EXPECT_EQ(v.fixMinute, m);
    EXPECT_EQ(v.fixSecond, s);
    EXPECT_EQ(v.positionMilliseconds, kMilliseconds);
}

// Compares the whole mask, so a slot that became valid by mistake fails the row just as a missing
// one does.
void expectMask(const NavParserState& st, std::initializer_list<NavSlot> slots) {
    EXPECT_EQ(st.record().validMask(), bits(slots));
}

// The value was refused for its range, yet its source is now the slot's current one.
void expectRefreshedOnly(const NavParserState& st, NavSlot slot, int32_t typeId) {
    // Differs from a slot that was not offered anything, where the accepted time would still be 0.
    EXPECT_FALSE(st.record().isValid(slot));
    EXPECT_EQ(st.record().slot(slot).lastAccepted, kSeconds);
    EXPECT_EQ(st.record().slot(slot).source.typeId, typeId);
}

// Builds the rows, grouped by sentence. Typical codes are 3 for a position, 4 for a position that
// may bring time, 5 for time, 6 for events, 7 for heading, course or speed, 8 for temperature and
// 9 for depth. Codes 1 and 2 belong to proprietary sentences.
std::vector<Case> cases() {
    using S = NavSlot;
    std::vector<Case> c;
    // --- GLL
    c.push_back({"GPGLL,4916.45,N,12311.12,W,225444,A", kTime, 4, [](const NavParserState& st) {
                     // 4916.45 is 49 * 60 + 16.45 = 2956.45 minutes, so 29564500 units; 12311.12 W
                     // gives -73911200 the same way.
                     expectGeographic(st, -73911200, 29564500, 22, 54, 44);
                     expectMask(st, {S::Position, S::TimeFix});
                     // GLL carries a time but no date, so the year stays 0 although TimeFix is
                     // valid.
                     EXPECT_EQ(st.record().values().fixYear, 0);
                 }, true});
    c.push_back({"GPGLL,4916.45,N,12311.12,W,225444,A", 0, 3, [](const NavParserState& st) {
                     expectMask(st, {S::Position});
                 }, true});
    // Small hemisphere letters count as well, and the fields after the position may be absent.
    c.push_back({"GPGLL,4916.45,s,12311.12,e", 0, 3, [](const NavParserState& st) {
                     expectGeographic(st, 73911200, -29564500, 0, 0, 0);
                 }});
    // From here each row spoils one thing: an empty latitude, a missing hemisphere, 91 degrees of
    // latitude, 181 degrees of longitude, an unknown letter. Unlike a heading out of range, such a
    // position does not even refresh the slot.
    c.push_back({"GPGLL,,N,12311.12,W,225444,A", kTime, 0, nullptr});
    c.push_back({"GPGLL,4916.45,N,12311.12", kTime, 0, nullptr});
    c.push_back({"GPGLL,9116.45,N,12311.12,W,225444,A", kTime, 0, nullptr});
    c.push_back({"GPGLL,4916.45,N,18111.12,W", kTime, 0, nullptr});
    c.push_back({"GPGLL,4916.45,X,12311.12,W", kTime, 0, nullptr});
    // --- GGA
    c.push_back({"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", kTime, 4,
                 [](const NavParserState& st) {
                     expectGeographic(st, 6910000, 28870380, 12, 35, 19);
                     expectMask(st, {S::Position, S::TimeFix});
                     EXPECT_EQ(st.navigation().gga.fixQuality, 1);
                     // The stored time stamp is the arrival time given to the parser, not the time
                     // in the sentence.
                     EXPECT_EQ(st.navigation().gga.seconds, kSeconds);
                 }, true});
    c.push_back({"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 0, 3,
                 [](const NavParserState& st) { expectMask(st, {S::Position}); }, true});
    // A time that cannot be a time still delivers the position; the fix time is kept.
    c.push_back({"GPGGA,999999,4807.038,N,01131.000,E,0", kTime, 4, [](const NavParserState& st) {
                     expectGeographic(st, 6910000, 28870380, 0, 0, 0);
                     EXPECT_EQ(st.navigation().gga.time.hour, 0);
                     EXPECT_EQ(st.navigation().gga.fixQuality, 0);
                 }});
    // A missing quality field is stored as -1, which keeps it apart from a quality of 0 that was
    // really sent.
    c.push_back({"GPGGA,123519,4807.038,N,01131.000,E", 0, 3, [](const NavParserState& st) {
                     EXPECT_EQ(st.navigation().gga.fixQuality, -1);
                 }});
    // What a receiver sends before it has a position: the quality is there, but without
    // coordinates the line is refused.
    c.push_back({"GPGGA,,,,,,0,,,,M,,M,,", kTime, 0, nullptr});
    c.push_back({"GPGGA,123519,4807.038,N,01131.000", kTime, 0, nullptr});
    c.push_back({"GPGGA,123519,9007.038,N,01131.000,E", kTime, 0, nullptr});
    // --- GGK, both forms
    for (std::string tag : {"GPGGK,", "PTNL,GGK,"}) {
        c.push_back({tag + "102939.00,051910,5000.97323841,N,00827.62010742,E,5,09,1.9,EHT150.790,M",
                     0, 4, [](const NavParserState& st) {
                         // 50 * 60 + 0.97323841 = 3000.97323841 minutes, rounded to 30009732
                         // units. The date 051910 is month, day, year.
                         expectGeographic(st, 5076201, 30009732, 10, 29, 39);
                         const NavValues& v = st.record().values();
                         EXPECT_EQ(v.fixMonth, 5);
                         EXPECT_EQ(v.fixDay, 19);
                         EXPECT_EQ(v.fixYear, 2010);
                         EXPECT_FLOAT_EQ(st.navigation().ggk.height, 150.79f);
                         // GGK sets the time slot without the time option, because it brings a
                         // date along.
                         expectMask(st, {S::Position, S::TimeFix});
                     }, tag == "GPGGK,"});
        // The height must carry its EHT prefix; a bare number in the same place refuses the
        // sentence.
        c.push_back({tag + "102939.00,051910,5000.97323841,N,00827.62010742,E,5,09,1.9,150.790,M",
                     0, 0, nullptr});
        // An empty field in the middle is enough to refuse the line, even though the position
        // itself is complete.
        c.push_back({tag + "102939.00,051910,5000.97323841,N,00827.62010742,E,5,,1.9,EHT150.790,M",
                     0, 0, nullptr});
    }
    // Two-digit years are spread over two centuries: 95 becomes 1995 while 10 in the rows above
    // becomes 2010.
    c.push_back({"GPGGK,102939.00,051995,5000.97,N,00827.62,E,5,09,1.9,EHT1", 0, 4,
                 [](const NavParserState& st) { EXPECT_EQ(st.record().values().fixYear, 1995); }});
    // --- ZDA
    c.push_back({"GPZDA,193913.00,07,09,2018,00,00", 0, 5, [](const NavParserState& st) {
                     const ZdaFields& z = st.navigation().zda;
                     EXPECT_EQ(z.time.hour, 19);
                     EXPECT_EQ(z.time.minute, 39);
                     EXPECT_FLOAT_EQ(z.time.second, 13.0f);
                     EXPECT_EQ(z.day, 7);
                     EXPECT_EQ(z.month, 9);
                     EXPECT_EQ(z.year, 2018);
                     expectMask(st, {S::TimeFix});
                 }, true});
    // The bad month does not refuse the line, because the time before it has already been read;
    // the year behind it is not reached.
    c.push_back({"GPZDA,193913.00,07,13,2018,00,00", 0, 5, [](const NavParserState& st) {
                     EXPECT_EQ(st.navigation().zda.month, 1);  // out of range: 1, scan ends
                     EXPECT_EQ(st.navigation().zda.year, 0);
                 }});
    // 98 becomes 1998, and a zone of 15 hours is out of range and stored as 0 without refusing the
    // sentence.
    c.push_back({"GPZDA,193913.00,07,09,98,15,00", 0, 5, [](const NavParserState& st) {
                     EXPECT_EQ(st.navigation().zda.year, 1998);
                     EXPECT_EQ(st.navigation().zda.zoneHours, 0);
                 }});
    // A single digit is accepted as a short year too, and the line may end without a zone.
    c.push_back({"GPZDA,193913.00,07,09,5", 0, 5,
                 [](const NavParserState& st) { EXPECT_EQ(st.navigation().zda.year, 2005); }});
    // Here the time is the purpose of the sentence, so hour 25 or an empty time refuses it, where
    // a GGA would still deliver its position.
    c.push_back({"GPZDA,253913.00,07,09,2018,00,00", 0, 0, nullptr});
    c.push_back({"GPZDA,,07,09,2018,00,00", 0, 0, nullptr});
    // --- VTG
    c.push_back({"GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", 0, 7, [](const NavParserState& st) {
                     EXPECT_FLOAT_EQ(st.record().values().course, 54.7f);
                     // The speed is the one in knots, 5.5, not the 10.2 km/h at the end.
                     EXPECT_FLOAT_EQ(st.record().values().speed, 5.5f);
                     expectMask(st, {S::Course, S::Speed});
                 }, true});
    // Magnetic course and km/h may be empty, and a further mode field at the end does no harm.
    c.push_back({"GPVTG,054.7,T,,M,005.5,N,,K,A", 0, 7,
                 [](const NavParserState& st) { expectMask(st, {S::Course, S::Speed}); }});
    c.push_back({"GPVTG,,T,,M,,N,,K,N", 0, 0, nullptr});
    // The unit letters are checked: with T and M exchanged the first number would be a magnetic
    // course taken for a true one.
    c.push_back({"GPVTG,054.7,M,034.4,T,005.5,N,010.2,K", 0, 0, nullptr});
    c.push_back({"GPVTG,054.7,T", 0, 0, nullptr});
    // 45 knots exceed the speed range of the record. Course and speed are offered separately, so
    // the course is stored and only the speed is dropped.
    c.push_back({"GPVTG,054.7,T,034.4,M,045.0,N,083.3,K", 0, 7, [](const NavParserState& st) {
                     expectMask(st, {S::Course});
                     expectRefreshedOnly(st, S::Speed, typeid_::VTG);
                 }});
    // --- GXY and GGU
    c.push_back({"GPGXY,5000.5,E,6000.25,N,123519", kTime, 4, [](const NavParserState& st) {
                     const NavValues& v = st.record().values();
                     EXPECT_EQ(v.positionKind, PositionKind::Grid);
                     EXPECT_DOUBLE_EQ(v.easting, 5000.5);
                     EXPECT_DOUBLE_EQ(v.northing, 6000.25);
                     EXPECT_EQ(v.gridUnits, kGridUnitsMillimetres);
                     EXPECT_EQ(st.navigation().gxy.seconds, kSeconds);
                     expectMask(st, {S::Position, S::TimeFix});
                 }, true});
    c.push_back({"GPGXY,5000.5,E,6000.25,N", 0, 3,
                 [](const NavParserState& st) { expectMask(st, {S::Position}); }});
    // The code is 4 although the line ends without a time: it follows the option, not the field.
    c.push_back({"GPGXY,5e7,E,6000.25,N", kTime, 4,
                 [](const NavParserState& st) { EXPECT_DOUBLE_EQ(st.record().values().easting, 5e7); }});
    // The same easting read as GGU exceeds its smaller range and the line is refused.
    c.push_back({"GPGXY,5e7,E,6000.25,N", kTime | kGxyAsGgu, 0, nullptr});
    // The fields go to the GGU store and the source type is GGU, so the line is ranked as one; the
    // GXY store stays untouched.
    c.push_back({"GPGXY,5000.5,E,6000.25,N", kGxyAsGgu, 3, [](const NavParserState& st) {
                     EXPECT_EQ(st.record().values().gridUnits, kGridUnitsDecimetres);
                     EXPECT_EQ(st.navigation().ggu.seconds, kSeconds);
                     EXPECT_EQ(st.navigation().gxy.seconds, 0);
                     EXPECT_EQ(st.record().slot(S::Position).source.typeId, typeid_::GGU);
                 }});
    c.push_back({"GPGXY,5000.5,E,,N", 0, 0, nullptr});
    c.push_back({"GPGGU,5000.5,E,6000.25,N,123519", kTime, 4, [](const NavParserState& st) {
                     EXPECT_EQ(st.record().values().gridUnits, kGridUnitsDecimetres);
                     EXPECT_TRUE(st.navigation().ggu.timePresent);
                 }, true});
    // An easting of 2e7 and, in the next row, a northing of 3e8 lie beyond what GGU allows.
    c.push_back({"GPGGU,2e7,E,6000.25,N", 0, 0, nullptr});
    c.push_back({"GPGGU,5000.5,E,3e8,N", 0, 0, nullptr});
    // --- EVT and EMA
    c.push_back({"GPEVT,A,Line start,second text", 0, 6, [](const NavParserState& st) {
                     // EVT brings no number of its own: it counts the stored one up, from 0 to 1
                     // here. Only the first text becomes the annotation, though both are kept in
                     // the store.
                     EXPECT_EQ(st.record().values().markNumber, 1);
                     EXPECT_STREQ(st.record().values().annotation.data(), "Line start");
                     EXPECT_EQ(st.navigation().evt.textCount, 2);
                     expectMask(st, {S::Event});
                 }, true});
    // The text is optional; an event without one still counts and writes an empty annotation.
    c.push_back({"GPEVT,A", 0, 6, [](const NavParserState& st) {
                     EXPECT_STREQ(st.record().values().annotation.data(), "");
                     expectMask(st, {S::Event});
                 }});
    c.push_back({"GPEVT", 0, 0, nullptr});
    c.push_back({"GPEMA,42,Buoy seen", 0, 6, [](const NavParserState& st) {
                     EXPECT_EQ(st.record().values().markNumber, 42);
                     EXPECT_STREQ(st.record().values().annotation.data(), "Buoy seen");
                 }, true});
    // Numbers beyond the highest mark number become 1, as they do when the counter runs over.
    c.push_back({"GPEMA,2000000,Far", 0, 6,
                 [](const NavParserState& st) { EXPECT_EQ(st.record().values().markNumber, 1); }});
    // Unlike EVT, EMA needs both its number and its text.
    c.push_back({"GPEMA,42", 0, 0, nullptr});
    c.push_back({"GPEMA,,Buoy", 0, 0, nullptr});
    // --- HDG
    c.push_back({"HCHDG,98.3,0.0,E,12.6,W", 0, 7, [](const NavParserState& st) {
                     // Deviation and variation are applied to the compass reading, east added and
                     // west subtracted: 98.3 + 0.0 - 12.6 = 85.7.
                     EXPECT_NEAR(st.record().values().heading, 85.7f, 1e-4);
                     expectMask(st, {S::Heading});
                 }, true});
    // 355 + 10 = 365 is brought back into the circle as 5. An empty deviation counts as none.
    c.push_back({"HCHDG,355.0,,,10.0,E", 0, 7, [](const NavParserState& st) {
                     EXPECT_NEAR(st.record().values().heading, 5.0f, 1e-4);
                 }});
    c.push_back({"HCHDG,98.3,,,,", 0, 7,
                 [](const NavParserState& st) { EXPECT_FLOAT_EQ(st.record().values().heading, 98.3f); }});
    // A deviation with an unknown letter has no usable sign, so the whole line is refused instead
    // of the correction being left out.
    c.push_back({"HCHDG,98.3,1.0,X,,", 0, 0, nullptr});
    // The sentence takes readings below 360 only, whereas the record accepts a course of exactly
    // 360.
    c.push_back({"HCHDG,360.0,,,,", 0, 0, nullptr});
    c.push_back({"HCHDG,,,,,", 0, 0, nullptr});
    // --- RMC
    c.push_back({"GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E", 0, 4,
                 [](const NavParserState& st) {
                     expectGeographic(st, -73911200, 29564500, 22, 54, 46);
                     const NavValues& v = st.record().values();
                     EXPECT_EQ(v.fixDay, 19);
                     EXPECT_EQ(v.fixMonth, 11);
                     EXPECT_EQ(v.fixYear, 1994);
                     EXPECT_FLOAT_EQ(v.course, 54.7f);
                     EXPECT_FLOAT_EQ(v.speed, 0.5f);
                     // The store keeps the two digits as sent, the record gets the full year 1994.
                     EXPECT_EQ(st.navigation().rmc.year, 94);
                     expectMask(st, {S::Position, S::Course, S::Speed, S::TimeFix});
                 }, true});
    // Status V does not refuse the line. Empty speed and course are not offered, and without a
    // date the year remains 0.
    c.push_back({"GPRMC,225446,V,4916.45,N,12311.12,W,,,,,", 0, 4, [](const NavParserState& st) {
                     expectMask(st, {S::Position, S::TimeFix});
                     EXPECT_EQ(st.record().values().fixYear, 0);
                 }});
    c.push_back({"GPRMC,225446,A,4916.45,N", 0, 0, nullptr});
    // Time is required in RMC, so an empty one refuses the line despite its good position.
    c.push_back({"GPRMC,,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E", 0, 0, nullptr});
    // --- RMA
    c.push_back({"GPRMA,A,4916.45,N,12311.12,W,1.0,2.0,5.5,54.7,3.0,E", 0, 4,
                 [](const NavParserState& st) {
                     // RMA has no clock time, hence the zeros and no TimeFix, although the code is
                     // 4.
                     expectGeographic(st, -73911200, 29564500, 0, 0, 0);
                     expectMask(st, {S::Position, S::Course, S::Speed});
                 }, true});
    c.push_back({"GPRMA,A,4916.45,N,12311.12,W,1.0,2.0,5.5,54.7,3.0", 0, 0, nullptr});
    // Every number up to the variation has to be present; one empty field in the middle is enough
    // to refuse the line.
    c.push_back({"GPRMA,A,4916.45,N,12311.12,W,1.0,,5.5,54.7,3.0,E", 0, 0, nullptr});
    // --- OSD
    c.push_back({"INOSD,123.4,A,054.7,B,10.0,B,0.0,0.0,K", 0, 7, [](const NavParserState& st) {
                     const NavValues& v = st.record().values();
                     EXPECT_FLOAT_EQ(v.heading, 123.4f);
                     EXPECT_FLOAT_EQ(v.course, 54.7f);
                     // K marks km/h: 10 / 1.852 = 5.3996 knots.
                     EXPECT_NEAR(v.speed, 5.3996f, 1e-4);
                     expectMask(st, {S::Course, S::Speed, S::Heading});
                 }, true});
    // Status V keeps the heading out of the record while course and speed still pass. S marks
    // statute miles per hour: 10 of them are 8.68976 knots.
    c.push_back({"INOSD,123.4,V,054.7,B,10.0,B,0.0,0.0,S", 0, 7, [](const NavParserState& st) {
                     EXPECT_NEAR(st.record().values().speed, 8.68976f, 1e-4);
                     expectMask(st, {S::Course, S::Speed});
                 }});
    // A unit letter without a known factor leaves the speed unoffered, so the slot is not even
    // refreshed.
    c.push_back({"INOSD,123.4,V,054.7,B,10.0,B,0.0,0.0,M", 0, 7, [](const NavParserState& st) {
                     expectMask(st, {S::Course});
                     EXPECT_EQ(st.record().slot(S::Speed).lastAccepted, 0);
                 }});
    c.push_back({"INOSD,123.4,A,054.7,B,10.0,B,0.0,0.0", 0, 0, nullptr});
    // --- MTW, HDT, DPT, DBT
    c.push_back({"INMTW,17.9,C", 0, 8, [](const NavParserState& st) {
                     EXPECT_FLOAT_EQ(st.record().values().waterTemperature, 17.9f);
                     expectMask(st, {S::WaterTemperature});
                 }, true});
    // The sentence is well formed and gets its code; 150 degrees fail only at the record's range,
    // so the slot is refreshed.
    c.push_back({"INMTW,150.0,C", 0, 8, [](const NavParserState& st) {
                     expectRefreshedOnly(st, S::WaterTemperature, typeid_::MTW);
                 }});
    c.push_back({"INMTW,,C", 0, 0, nullptr});
    c.push_back({"GPHDT,274.07,T", 0, 7, [](const NavParserState& st) {
                     EXPECT_FLOAT_EQ(st.record().values().heading, 274.07f);
                     expectMask(st, {S::Heading});
                 }, true});
    // 400 passes the parser and is stopped by the record, unlike the 360.0 of HDG, which the
    // parser itself refuses.
    c.push_back({"GPHDT,400.0,T", 0, 7,
                 [](const NavParserState& st) { expectRefreshedOnly(st, S::Heading, typeid_::HDT); }});
    c.push_back({"GPHDT,,T", 0, 0, nullptr});
    c.push_back({"GPHDT,", 0, 0, nullptr});
    c.push_back({"INDPT,2.2,0.0", 0, 9, [](const NavParserState& st) {
                     EXPECT_FLOAT_EQ(st.record().values().depth, 2.2f);
                     expectMask(st, {S::Depth});
                 }, true});
    c.push_back({"INDPT,12000.0,0.0", 0, 9,
                 [](const NavParserState& st) { expectRefreshedOnly(st, S::Depth, typeid_::DPT); }});
    // The offset must be present even when it is zero.
    c.push_back({"INDPT,2.2", 0, 0, nullptr});
    c.push_back({"SDDBT,7.7,f,2.3,M,1.3,F", 0, 9, [](const NavParserState& st) {
                     // The metres field is the one used, and it fills the altitude slot, not the
                     // depth slot that DPT fills.
                     EXPECT_FLOAT_EQ(st.record().values().altitude, 2.3f);
                     expectMask(st, {S::Altitude});
                 }, true});
    c.push_back({"SDDBT,7.7,f,,M,1.3,F", 0, 0, nullptr});
    // --- RKC: every field optional
    c.push_back({"RKRKC,123519.5,14,12,2026,A,48.1173,11.5167,270.5,1.5,-2.0,30.5,12.25,4.5,0,0,"
                 "1495.5,0,8.5",
                 0, 4, [](const NavParserState& st) {
                     // Position comes in decimal degrees: 48.1173 * 600000 = 28870380 and 11.5167
                     // * 600000 = 6910020. No hemisphere letter is needed.
                     expectGeographic(st, 6910020, 28870380, 12, 35, 19);
                     const NavValues& v = st.record().values();
                     EXPECT_EQ(v.fixYear, 2026);
                     EXPECT_EQ(v.fixMonth, 12);
                     EXPECT_EQ(v.fixDay, 14);
                     EXPECT_FLOAT_EQ(v.heading, 270.5f);
                     EXPECT_FLOAT_EQ(v.pitch, 1.5f);
                     EXPECT_FLOAT_EQ(v.roll, -2.0f);
                     EXPECT_FLOAT_EQ(v.depth, 30.5f);
                     EXPECT_FLOAT_EQ(v.altitude, 12.25f);
                     EXPECT_FLOAT_EQ(v.speed, 4.5f);
                     EXPECT_FLOAT_EQ(v.soundSpeed, 1495.5f);
                     EXPECT_FLOAT_EQ(v.waterTemperature, 8.5f);
                     EXPECT_TRUE(st.navigation().rkc.timeValid());
                     EXPECT_TRUE(st.navigation().rkc.dateValid());
                     // Course is missing from the list because the sentence carries none.
                     expectMask(st, {S::Position, S::Speed, S::Heading, S::Attitude, S::Altitude,
                                     S::WaterTemperature, S::Depth, S::SoundSpeed, S::TimeFix});
                 }});
    c.push_back({"RKRKC,,,,,,,,270.5,1.5", 0, 4, [](const NavParserState& st) {
                     expectMask(st, {S::Heading});  // pitch without roll is not offered
                     EXPECT_FALSE(st.navigation().rkc.timeValid());
                 }});
    // With no field filled the line is still a valid RKC and returns 4, so the code alone does not
    // show that anything was stored.
    c.push_back({"RKRKC,", 0, 4, [](const NavParserState& st) { expectMask(st, {}); }});
    // --- proprietary sentences that only go to the store
    c.push_back({"PSIMSSB,1,2,3,4,A,B,7,1.5,2.5,3.5", 0, 1, [](const NavParserState& st) {
                     const PsimssbFields& f = st.navigation().psimssb;
                     EXPECT_EQ(f.field5, 'A');
                     EXPECT_EQ(f.field6, 'B');
                     EXPECT_FLOAT_EQ(f.field10, 3.5f);
                     expectMask(st, {});
                 }});
    // The empty third field does not shift the later ones: A is still field 5. The count of filled
    // fields decides, and the next body, with nine of them, fails.
    c.push_back({"PSIMSSB,1,2,,3,4,A,B,7,1.5,2.5,3.5", 0, 1, [](const NavParserState& st) {
                     EXPECT_EQ(st.navigation().psimssb.field5, 'A');  // empty fields are skipped
                 }});
    c.push_back({"PSIMSSB,1,2,3,4,A,B,7,1.5,2.5", 0, 0, nullptr});
    c.push_back({"PSIMSNS,1,2,3,4,5,6,7,8.25", 0, 1, [](const NavParserState& st) {
                     EXPECT_FLOAT_EQ(st.navigation().psimsns.field8, 8.25f);
                 }});
    c.push_back({"PSIMSNS,1,2,3,4,5,6,7", 0, 0, nullptr});
    // --- PIXSE
    c.push_back({"PIXSE,ATITUD,-1.5,2.5", 0, 2, [](const NavParserState& st) {
                     // Roll comes first and pitch second here, the opposite of RKC.
                     EXPECT_FLOAT_EQ(st.record().values().roll, -1.5f);
                     EXPECT_FLOAT_EQ(st.record().values().pitch, 2.5f);
                     expectMask(st, {S::Attitude});
                 }});
    c.push_back({"PIXSE,ATITUD,-1.5,", 0, 0, nullptr});
    // The pair is judged as a whole: a pitch of 200 also keeps the good roll of -1.5 out.
    c.push_back({"PIXSE,ATITUD,-1.5,200.0", 0, 2,
                 [](const NavParserState& st) { expectRefreshedOnly(st, S::Attitude, typeid_::PixseAtitud); }});
    c.push_back({"PIXSE,POSITI,48.1173,11.5167,-25.5", 0, 3, [](const NavParserState& st) {
                     expectGeographic(st, 6910020, 28870380, 0, 0, 0);
                     // The sign of the third number chooses the slot: negative is stored as a
                     // positive depth, zero as depth 0, and a positive number as altitude.
                     EXPECT_FLOAT_EQ(st.record().values().depth, 25.5f);
                     expectMask(st, {S::Position, S::Depth});
                 }});
    c.push_back({"PIXSE,POSITI,48.1173,11.5167,0", 0, 3, [](const NavParserState& st) {
                     EXPECT_FLOAT_EQ(st.record().values().depth, 0.0f);
                     expectMask(st, {S::Position, S::Depth});
                 }});
    c.push_back({"PIXSE,POSITI,48.1173,11.5167,12.5", 0, 3,
                 [](const NavParserState& st) { expectMask(st, {S::Position, S::Altitude}); }});
    // Latitude 95 costs only the position; the altitude of 12.5 is still taken. In GLL a latitude
    // beyond 90 refuses the line.
    c.push_back({"PIXSE,POSITI,95.0,11.5167,12.5", 0, 3, [](const NavParserState& st) {
                     expectMask(st, {S::Altitude});
                     expectRefreshedOnly(st, S::Position, typeid_::PixsePositi);
                 }});
    c.push_back({"PIXSE,POSITI,48.1173,11.5167", 0, 0, nullptr});
    c.push_back({"PIXSE,LOGDVL,1500.0,0.0,12.5", 0, 2, [](const NavParserState& st) {
                     EXPECT_FLOAT_EQ(st.record().values().soundSpeed, 1500.0f);
                     expectMask(st, {S::Altitude, S::SoundSpeed});
                 }});
    // 1750 is sorted out by the parser before the record sees it, so SoundSpeed keeps time 0 while
    // the altitude passes.
    c.push_back({"PIXSE,LOGDVL,1750.0,0.0,12.5", 0, 2, [](const NavParserState& st) {
                     expectMask(st, {S::Altitude});
                     EXPECT_EQ(st.record().slot(S::SoundSpeed).lastAccepted, 0);  // not offered
                 }});
    c.push_back({"PIXSE,SPEED_,1.0,1.0,0.0", 0, 7, [](const NavParserState& st) {
                     // The first two numbers are combined to a speed in m/s and turned into knots:
                     // 1.41421 * 1.9438461 = 2.749.
                     EXPECT_NEAR(st.record().values().speed, std::sqrt(2.0) * 1.9438461, 1e-5);
                     EXPECT_NEAR(st.navigation().speed.course, 45.0, 1e-4);
                     // The computed course stays in the store; only the speed is offered to the
                     // record.
                     expectMask(st, {S::Speed});
                 }});
    // Counted clockwise from north with the first number pointing east; -90 degrees is shown as
    // 270.
    c.push_back({"PIXSE,SPEED_,-1.0,0.0,0.0", 0, 7,
                 [](const NavParserState& st) { EXPECT_NEAR(st.navigation().speed.course, 270.0, 1e-4); }});
    c.push_back({"PIXSE,SPEED_,1.0,1.0", 0, 0, nullptr});
    // Times with a leading zero are decimal: 09 is nine o'clock.
    c.push_back({"PIXSE,DEPIN_,25.5,093015.25", 0, 9, [](const NavParserState& st) {
                     EXPECT_FLOAT_EQ(st.record().values().depth, 25.5f);
                     EXPECT_EQ(st.navigation().depin.time.hour, 9);
                     EXPECT_EQ(st.navigation().depin.time.minute, 30);
                     expectMask(st, {S::Depth});
                 }});
    // A depth below zero refuses the line here, whereas POSITI reads a negative number as a depth.
    c.push_back({"PIXSE,DEPIN_,-25.5,093015.25", 0, 0, nullptr});
    c.push_back({"PIXSE,DEPIN_,25.5,", 0, 0, nullptr});
    // The sentence is also known without its PIXSE prefix; both forms have to give the same
    // result.
    for (std::string tag : {"PIXSE,TIME__,", "TIME__,"}) {
        c.push_back({tag + "083015.25", 0, 5, [](const NavParserState& st) {
                         const SentenceTime& t = st.navigation().time.time;
                         EXPECT_EQ(t.hour, 8);
                         EXPECT_EQ(t.minute, 30);
                         EXPECT_FLOAT_EQ(t.second, 15.25f);
                         expectMask(st, {S::TimeFix});
                     }});
        c.push_back({tag + "", 0, 0, nullptr});
    }
    // --- not a sentence this parser knows
    c.push_back({"GPXXX,1,2,3", 0, 0, nullptr});
    // Too short to hold a talker and a three-character id.
    c.push_back({"GP", 0, 0, nullptr});
    return c;
}

void expectNothingTaken(const NavParserState& st) {
    // An empty mask alone is not enough: an out-of-range value leaves it empty too but moves the
    // accepted time of its slot.
    EXPECT_EQ(st.record().validMask(), 0);
    for (int s = 0; s < kNavSlotCount; ++s)
        EXPECT_EQ(st.record().slot(static_cast<NavSlot>(s)).lastAccepted, 0) << "slot " << s;
}

// Code and check are passed apart from the row, so the same options can serve the damaged copy
// with code 0 and no check. The new state puts the line into log entry 0, where even refused lines
// must appear.
void runCase(const Case& c, const std::string& line, int expected, const Check& check) {
    SCOPED_TRACE(line);
    NavParserState st;
    st.setOptions(c.options);
    EXPECT_EQ(parse(st, line), expected);
    const auto& entry = st.sentenceLog().entry(0);
    EXPECT_EQ(std::string(entry.data() + 2, 3), expected != 0 ? "OK:" : "??:");
    EXPECT_EQ(std::string(entry.data() + 5), line.substr(0, 74));
    if (check) check(st);
    else expectNothingTaken(st);
}

TEST(SentenceTable, EverySentenceValidDamagedAndIncomplete) {
    for (const Case& c : cases()) {
        runCase(c, sentence(c.body), c.expected, c.check);
        // A damaged checksum rejects any line.
        runCase(c, withBadChecksum(c.body), 0, nullptr);
        if (c.otherTalker) {
            std::string other = c.body;
            // Only the first two characters change and the checksum is made anew, so any
            // difference in the result would come from the talker.
            other.replace(0, 2, "IN");
            runCase(c, sentence(other), c.expected, c.check);
        }
    }
}

TEST(SentenceTable, ChecksumForms) {
    struct C {
        const char* line;
        int expected;
    };
    // A checksum is compared only when both digits are there. Changing 07 to 08 alters the sum by
    // 7 xor 8 = 0F, so the old 03 no longer fits.
    const C cases[] = {
        {"$GPHDT,274.07,T\r\n", 7},    // no checksum at all
        {"$GPHDT,274.07,T*03\r\n", 7}, // upper-case digits
        {"$GPHDT,274.07,T*\r\n", 7},   // a star without digits carries none
        {"$GPHDT,274.07,T*0", 7},       // cut after one digit: none either
        {"$GPHDT,274.07,T*04\r\n", 0}, // wrong
        {"$GPHDT,274.08,T*03\r\n", 0}, // a changed digit in the data
    };
    for (const C& c : cases) {
        NavParserState st;
        EXPECT_EQ(parse(st, c.line), c.expected) << c.line;
    }
    NavParserState lower;
    // Digits in small letters are accepted too; this needs a sum that contains a letter, here 5b.
    EXPECT_EQ(parse(lower, "$INVTG,77.5,T,93.3,M,5.2,N,9.7,K*5b\n"), 7);
}

TEST(SentenceTable, LineEndsAtItsFirstNul) {
    struct C {
        std::string line;
        int expected;
        const char* logged;
    };
    // The lengths are given so that the strings keep what follows the NUL. In the last row the
    // literal is split, as otherwise the digits 27 would become part of the octal escape. What
    // stands behind the NUL neither harms a good line nor completes a bad one.
    const C cases[] = {
        {std::string("$GPHDT,274.07,T*03\0,9,*FF", 25), 7, "$GPHDT,274.07,T*03"},  // junk after it
        {std::string("$GPHDT,274.07,T\0*04", 19), 7, "$GPHDT,274.07,T"},         // its checksum behind it
        {std::string("$GPHDT,274.07,T*04\0", 19), 0, "$GPHDT,274.07,T*04"},      // a wrong one before it
        {std::string("$GPHDT,\0" "274.07,T*03", 18), 0, "$GPHDT,"},              // the value behind it
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.logged);
        NavParserState st;
        EXPECT_EQ(parse(st, c.line), c.expected);
        EXPECT_STREQ(st.sentenceLog().entry(0).data() + 5, c.logged);
    }
}

TEST(SentenceTable, StoredFieldsChangeOnlyWithAWholeSentence) {
    // Read values are held apart until the sentence is whole: a line that fails late leaves
    // every stored field as the last good one left it.
    using Fields = std::vector<double>;
    auto lat = [](const auto& f) { return Fields{double(f.seconds), f.latitude, double(f.northSouth), f.longitude,
                                                 double(f.eastWest), double(f.time.hour), double(f.time.minute),
                                                 double(f.time.second)}; };
    struct C {
        const char* good;
        const char* bad;
        std::function<Fields(const NavSentenceStore&)> fields;
    };
    // Each bad line changes the early values as well as failing at a later field where it has one,
    // so a parser writing as it reads would leave a mixture behind.
    const C cases[] = {
        {"GPGLL,4916.45,N,12311.12,W,225444,A", "GPGLL,4916.46,N,12311.13,X,225445,A",
         [&](const NavSentenceStore& n) { return lat(n.gll); }},
        {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
         "GPGGA,123520,4807.039,N,01131.001,Q,2,08,0.9,545.4,M,46.9,M,,",
         [&](const NavSentenceStore& n) {
             Fields f = lat(n.gga);
             f.push_back(n.gga.fixQuality);
             return f;
         }},
        {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",
         "GPRMC,123520,V,4807.039,N,01131.001,Q,023.4,085.4,240394,004.1,E",
         [&](const NavSentenceStore& n) {
             Fields f = lat(n.rmc);
             f.insert(f.end(), {double(n.rmc.status), n.rmc.knots, n.rmc.course, double(n.rmc.day),
                                n.rmc.variation, double(n.rmc.variationDirection)});
             return f;
         }},
        {"SDDPT,2.2,0.1", "SDDPT,3.3,", [](const NavSentenceStore& n) {
             return Fields{double(n.dpt.seconds), n.dpt.depth, n.dpt.offset};
         }},
        {"SDDBT,7.7,f,2.3,M,1.3,F", "SDDBT,8.8,f,2.9,M,,F", [](const NavSentenceStore& n) {
             return Fields{double(n.dbt.seconds), n.dbt.feet, n.dbt.metres, n.dbt.fathoms};
         }},
        {"INMTW,12.5,C", "INMTW,,C", [](const NavSentenceStore& n) {
             return Fields{double(n.mtw.seconds), n.mtw.temperature};
         }},
        {"GPHDT,274.07,T", "GPHDT,,T", [](const NavSentenceStore& n) {
             return Fields{double(n.hdt.seconds), n.hdt.heading};
         }},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.good);
        NavParserState st;
        ASSERT_NE(parse(st, sentence(c.good)), 0);
        // Taken after the good line, so the comparison is against real values and not against an
        // empty store.
        const Fields before = c.fields(st.navigation());
        // The later arrival time would show up in the seconds field if the failed line had stamped
        // its store.
        EXPECT_EQ(st.parseSentence(NavSourceDescriptor{0, 3, 2, 0, 0}, sentence(c.bad), kSeconds + 7, 0), 0);
        EXPECT_EQ(c.fields(st.navigation()), before);
    }

    // A good RMC without speed and course keeps the stored ones, marked absent.
    NavParserState st;
    ASSERT_NE(parse(st, sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")), 0);
    ASSERT_NE(parse(st, sentence("GPRMC,123520,A,4807.039,N,01131.001,E,,,230394,,")), 0);
    const RmcFields& rmc = st.navigation().rmc;
    EXPECT_FALSE(rmc.speedPresent);
    EXPECT_FALSE(rmc.coursePresent);
    // Old numbers stay in place behind a false flag, so a reader has to look at the flag first.
    // The variation has none here and goes back to 0.
    EXPECT_FLOAT_EQ(rmc.knots, 22.4f);
    EXPECT_FLOAT_EQ(rmc.course, 84.4f);
    EXPECT_EQ(rmc.variation, 0.0f);
    // The store keeps the number as the sentence has it, degrees and minutes run together, not
    // converted to units.
    EXPECT_DOUBLE_EQ(rmc.longitude, 1131.001);
}

TEST(SentenceTable, PositionsRoundAsTheLibraryRounds) {
    // The position units are rounded without the library call; halves, signs and the ends of
    // the range must come out as std::round has them.
    std::vector<double> values = {0.0, -0.0, 0.4, -0.4, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                                  -0.49999999999999994, 4503599627370495.5, -4503599627370495.5, 4503599627370496.0,
                                  9007199254740993.0, 1e300, -1e300, INFINITY, -INFINITY};
    // A fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(2026);
    // 180 degrees are 1.08e8 units, so this span covers the longitudes on both sides of zero.
    std::uniform_real_distribution<double> units(-1.1e8, 1.1e8);
    for (int n = 0; n < 10'000; ++n) {
        const double x = units(random);
        values.push_back(x);
        values.push_back(std::floor(x) + 0.5);  // an exact half
    }
    for (const double x : values) {
        const double got = roundHalfAway(x);
        const double want = std::round(x);
        // Comparing the bytes tells -0.0 from 0.0, which an ordinary comparison treats as equal.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << x;
    }
    // Checked apart from the list, since two NaNs may differ in their bits.
    EXPECT_TRUE(std::isnan(roundHalfAway(NAN)));
}

TEST(SentenceTable, PositionUnitsAsTheFloatingFormulaGivesThem) {
    // Whole degrees are found by an integer division; it must agree with flooring the
    // rounded quotient everywhere, the values just below and above a whole degree above all.
    auto reference = [](double ddmm, char hemisphere) {
        // For 4134.49795459 this gives 41 degrees, then 2460 + 34.49795459 minutes, and
        // 24944979.5459 units round to 24944980.
        const double degrees = std::floor(ddmm / 100.0);
        const double units = std::round((degrees * 60.0 + (ddmm - degrees * 100.0)) * 10000.0);
        // The sign is applied after rounding, so south and west mirror north and east exactly,
        // down to a negative zero.
        return hemisphere == 'S' || hemisphere == 'W' ? -units : units;
    };
    // -0.5 floors to -1 degree and gives 395000; an integer division that cuts toward zero would
    // find 0 degrees and give -5000.
    std::vector<double> values = {0.0, -0.0, 59.99999, 100.0, 4134.49795459, 9345.03431408, 9000.0, 18000.0,
                                  -0.5, -4134.5, 1e15, 2e15, INFINITY};
    for (int degree = 1; degree <= 180; ++degree) {
        const double whole = degree * 100.0;
        // The whole degree and the three doubles just below it. Divided by 100 such a neighbour
        // can round up to the full degree, and flooring then counts one more.
        for (double v = whole, k = 0; k < 4; ++k, v = std::nextafter(v, 0.0)) values.push_back(v);
        values.push_back(std::nextafter(whole, 1e9));
    }
    std::mt19937_64 random(4134);
    std::uniform_real_distribution<double> ddmm(0.0, 18000.0);
    for (int n = 0; n < 20'000; ++n) values.push_back(ddmm(random));
    for (const double v : values) {
        for (const char h : {'N', 'S', 'E', 'W'}) {
            // Each number is tried with all four letters, so both signs are covered for the same
            // rounding.
            const double got = nmeaToUnits(v, h);
            const double want = reference(v, h);
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << v << h << ": " << got << " vs " << want;
        }
    }
    EXPECT_TRUE(std::isnan(nmeaToUnits(NAN, 'N')));
}

TEST(SentenceTable, LineWithoutDollarIsLoggedOnly) {
    NavParserState st;
    // The result is 0 since no sentence starts here, but the line still takes a log entry with the
    // failure mark.
    EXPECT_EQ(parse(st, "GPHDT,274.07,T*1B\n"), 0);
    EXPECT_EQ(std::string(st.sentenceLog().entry(0).data() + 2, 3), "??:");
    expectNothingTaken(st);
}

TEST(SentenceTable, OnlyTheKnownStandardIdsFindAParser) {
    // Every id of three letters or digits behind a talker: a parser for exactly these.
    const std::vector<std::string> known = {"GLL", "GGA", "GGK", "ZDA", "VTG", "GXY", "GGU", "EVT", "EMA",
                                            "HDG", "RMC", "RMA", "OSD", "MTW", "HDT", "DPT", "DBT", "RKC"};
    const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int found = 0;
    // 36 * 36 * 36 = 46656 ids, tried one by one, so a lookup that compares only part of an id
    // would be caught by a stranger finding a parser.
    for (char a : chars)
        for (char b : chars)
            for (char c : chars) {
                const std::string id{a, b, c};
                const bool isKnown = std::find(known.begin(), known.end(), id) != known.end();
                const SentenceKind kind = findSentence("$GN" + id + ",1,2", true);
                EXPECT_EQ(kind.parse != nullptr, isKnown) << id;
                if (kind.parse != nullptr) {
                    ++found;
                    // Field 0 is the tag, so reading starts at 1.
                    EXPECT_EQ(kind.firstField, 1) << id;
                }
            }
    EXPECT_EQ(found, static_cast<int>(known.size()));
}

TEST(SentenceTable, EventSentencesOffDuringPlayback) {
    NavParserState st;
    st.setEventsEnabled(false);
    // Disabled events are refused like unknown sentences: code 0, the failure mark in the log and
    // no slot touched.
    EXPECT_EQ(parse(st, sentence("GPEVT,A,Line start")), 0);
    EXPECT_EQ(parse(st, sentence("GPEMA,7,Buoy")), 0);
    EXPECT_EQ(std::string(st.sentenceLog().entry(1).data() + 2, 3), "??:");
    expectNothingTaken(st);
}

TEST(SentenceTable, FailedTimeKeepsPreviousFixTime) {
    NavParserState st;
    st.setOptions(kTime);
    ASSERT_EQ(parse(st, sentence("GPGGA,123519,4807.038,N,01131.000,E,1")), 4);
    ASSERT_EQ(parse(st, sentence("GPGGA,999999,4808.000,N,01131.000,E,1")), 4);
    // 48 * 60 + 8 = 2888 minutes: the second position is taken although its time is not, so
    // position and fix time now stem from different lines.
    EXPECT_EQ(st.record().values().latitude, 28880000);
    EXPECT_EQ(st.record().values().fixHour, 12);
    EXPECT_EQ(st.record().values().fixSecond, 19);
    EXPECT_EQ(st.navigation().gga.time.hour, 12);
}

TEST(SentenceTable, EventCountsMarkNumberUpAndWraps) {
    NavParserState st;
    const NavSourceDescriptor source{0, 3, 2, 0, 0};
    ASSERT_EQ(st.parseSentence(source, sentence("GPEMA,1048498,Near the end"), 1000, 0), 6);
    // EVT ranks below EMA: refused while the EMA is fresh.
    ASSERT_EQ(st.parseSentence(source, sentence("GPEVT,A,Too early"), 1005, 0), 6);
    EXPECT_EQ(st.record().values().markNumber, 1048498);
    // At 6 s the EVT gets in and counts 1048498 up by one; the following one reaches the limit and
    // starts again at 1.
    ASSERT_EQ(st.parseSentence(source, sentence("GPEVT,A,Next"), 1006, 0), 6);
    EXPECT_EQ(st.record().values().markNumber, 1048499);
    ASSERT_EQ(st.parseSentence(source, sentence("GPEVT,A,Wraps"), 1007, 0), 6);
    EXPECT_EQ(st.record().values().markNumber, 1);
    EXPECT_STREQ(st.record().values().annotation.data(), "Wraps");
}

TEST(SentenceTable, LongTextsAreCutNotOverrun) {
    NavParserState st;
    const std::string text(120, 'x');
    ASSERT_EQ(parse(st, sentence("GPEVT,A," + text + "," + text)), 6);
    // The store keeps up to 80 characters of a text and the annotation in the record 39, so the
    // same 120 characters are cut at two lengths.
    EXPECT_EQ(std::string(st.navigation().evt.texts[0].data()), std::string(80, 'x'));
    EXPECT_EQ(std::string(st.record().values().annotation.data()), std::string(39, 'x'));
    // Only the first 74 characters of a line reach the log.
    EXPECT_EQ(std::string(st.sentenceLog().entry(0).data() + 5).size(), 74u);
}

}  // namespace
}  // namespace qv::nav

/*
 * Turns the fields of navigation sentences into stored values and offers them to the value record.
 * A parser reads fields by index from its SentenceJob, returns 0 once a required one fails, and
 * otherwise stamps the fields with the message's seconds, writes them to the store and offers them
 * to the record under its own type id. The store is written only after the required reads, so a
 * rejected sentence changes neither store nor record. The result code says that the sentence was
 * understood, not that the record took the value, which depends on its ranking and range checks.
 */
#include "navigation/parser/SentenceFields.h"
#include "navigation/parser/SentenceParsers.h"

#include <cmath>
#include <cstring>

namespace qv::nav {

using namespace fields;

namespace {

bool isNorthSouth(char c) { return c == 'N' || c == 'S' || c == 'n' || c == 's'; }
bool isEastWest(char c) { return c == 'E' || c == 'W' || c == 'e' || c == 'w'; }
// Bytes from 0x80 up fail whether char is signed or not: they are then either negative or above
// 0x7e.
bool isPrintable(char c) { return c >= 0x20 && c <= 0x7e; }

// A position as read, kept apart until the whole sentence is read: the stored fields change
// only when it was, and are written one by one rather than copied back as a whole.
struct LatLon {
    double latitude = 0.0;
    char northSouth = 0;
    double longitude = 0.0;
    char eastWest = 0;

    // Works for any struct with these four member names, so the time and other members of the
    // stored fields are left alone.
    template <typename Fields>
    void storeInto(Fields& f) const {
        f.latitude = latitude;
        f.northSouth = northSouth;
        f.longitude = longitude;
        f.eastWest = eastWest;
    }
};

// Latitude ddmm.mmmm, N/S, longitude dddmm.mmmm, E/W in four fields from k.
template <typename Fields>
bool readLatLon(const SentenceJob& j, int k, Fields& f) {
    // The limits are 90 and 180 degrees in ddmm form, and a NaN fails them. On failure `f` may be
    // half filled, so callers pass a local or a copy, never the stored fields.
    return readDouble(j, k, f.latitude) && f.latitude >= 0.0 && f.latitude <= 9000.0 &&
           readChar(j, k + 1, f.northSouth) && isNorthSouth(f.northSouth) &&
           readDouble(j, k + 2, f.longitude) && f.longitude >= 0.0 && f.longitude <= 18000.0 &&
           readChar(j, k + 3, f.eastWest) && isEastWest(f.eastWest);
}

template <typename Fields>
void offerNmeaPosition(SentenceJob& j, int32_t typeId, const Fields& f, std::optional<FixTime> time,
                       FixDate date) {
    // Longitude goes before latitude here, the reverse of the sentence order; both are doubles, so
    // the compiler would not notice a swap.
    j.record.updatePositionGeographic(j.source(typeId), nmeaToUnits(f.longitude, f.eastWest),
                                      nmeaToUnits(f.latitude, f.northSouth), time, date);
}

// The optional time fix of the position sentences and their result.
int positionResult(SentenceJob& j, int32_t typeId) {
    // GLL, GGA and the grid sentences claim the time fix only when this option is set. GGK and RMC
    // update it themselves, whatever the option says.
    if (!(j.options & kOptionTimeFromPositions)) return result::PositionWithoutTime;
    j.record.updateTimeFix(j.source(typeId));
    return result::PositionWithTime;
}

// Printable characters other than ',' and '*', at most 80; empty when there are none.
std::string_view readText(FieldScanner f) {
    // The scanner came by value, so the caller's own copy still stands at the start of the text;
    // parseEvt relies on that to see which character ended it.
    const std::string_view s = f.rest();
    size_t n = 0;
    while (n < s.size() && n < EvtFields::kTextSize - 1 && isPrintable(s[n]) && s[n] != ',' &&
           s[n] != '*')
        ++n;
    return s.substr(0, n);
}

template <size_t N>
void copyText(std::array<char, N>& to, std::string_view text) {
    // Filling first leaves a NUL after the text, which callers need because they pass the array on
    // as a C string.
    to.fill('\0');
    std::memcpy(to.data(), text.data(), std::min(text.size(), N - 1));
}

int parseGrid(SentenceJob& j, int32_t typeId, double firstLimit, double secondLimit, int units,
              GridFields& stored) {
    // Starts from the stored fields so that the previous time survives when this sentence has
    // none; timePresent tells the two apart.
    GridFields f = stored;
    // Written as a negated "less than" so that a NaN is rejected as well.
    if (!readDouble(j, 0, f.first) || !(std::fabs(f.first) < firstLimit)) return 0;
    if (!readChar(j, 1, f.firstTag) || !isPrintable(f.firstTag)) return 0;
    if (!readDouble(j, 2, f.second) || !(std::fabs(f.second) < secondLimit)) return 0;
    if (!readChar(j, 3, f.secondTag) || !isPrintable(f.secondTag)) return 0;
    SentenceTime t;
    // A missing or out-of-range time does not reject the sentence, since the position is usable
    // without it.
    f.timePresent = readTime(j, 4, t) && inRange(t);
    if (f.timePresent) f.time = t;
    f.seconds = j.descriptor.seconds;
    stored = f;
    j.record.updatePositionGrid(j.source(typeId), f.first, f.second, units);
    return positionResult(j, typeId);
}

}  // namespace

double roundHalfAway(double x) {
    // Below 2^52 a double may have a fraction, and the fraction x - trunc(x) is exact; at or
    // above it (and for infinities and NaN) x is its own rounding.
    if (!(std::fabs(x) < 4503599627370496.0)) return x;
    // The cast drops the fraction toward zero and fits, as the magnitude is below 2^52. For 2.5
    // this leaves 2 and 0.5, giving 3; for -2.5 it leaves -2 and -0.5, giving -3. Adding 0.5 and
    // truncating would instead turn the largest double below 0.5 into 1.
    const double whole = static_cast<double>(static_cast<int64_t>(x));
    const double fraction = x - whole;
    // Selected, not branched on: which way a position rounds is a coin toss.
    const double up = fraction >= 0.5 ? 1.0 : 0.0;
    const double down = fraction <= -0.5 ? 1.0 : 0.0;
    return std::copysign(whole + up - down, x);  // -0.4 rounds to -0, as std::round has it
}

double nmeaToUnits(double ddmm, char hemisphere) {
    // floor(ddmm / 100) as an integer division where that is the same: for 0 <= ddmm < 1e15
    // the rounded quotient never reaches the next whole degree (the gap below a multiple of
    // 100 is at least 64 times the gap below its quotient), so both floors agree.
    const double degrees = ddmm >= 0.0 && ddmm < 1e15
                               ? static_cast<double>(static_cast<int64_t>(ddmm) / 100)
                               : std::floor(ddmm / 100.0);
    // For 4807.038 the degrees are 48 and the minutes 7.038, so the units are (2880 + 7.038) *
    // 10000 = 28870380, negative for S or W.
    const double minutes = ddmm - degrees * 100.0;
    const double units = roundHalfAway((degrees * 60.0 + minutes) * 10000.0);
    const bool negative = hemisphere == 'S' || hemisphere == 's' || hemisphere == 'W' || hemisphere == 'w';
    return negative ? -units : units;
}

// 600000 is 60 minutes times 10000: 12.5 degrees give 7500000, the same units as nmeaToUnits.
double degreesToUnits(double degrees) { return roundHalfAway(degrees * 600000.0); }

int fourDigitYear(int y) {
    if (y < 0) return 0;
    // Meant for two-digit years, with the turn at 90: 95 becomes 1995, 90 becomes 1990 and 24
    // becomes 2024.
    return y >= 90 ? 1900 + y : 2000 + y;
}

int parseGll(SentenceJob& j) {
    LatLon p;
    // The position is the only required part; the time in field 4 may be missing.
    if (!readLatLon(j, 0, p)) return 0;
    GllFields& f = j.store.gll;
    SentenceTime t;
    const auto fix = keepTime(readTime(j, 4, t), t, f.time);
    f.seconds = j.descriptor.seconds;
    p.storeInto(f);
    offerNmeaPosition(j, typeid_::GLL, f, fix, FixDate{});
    return positionResult(j, typeid_::GLL);
}

int parseGga(SentenceJob& j) {
    SentenceTime t;
    LatLon p;
    if (!readTime(j, 0, t) || !readLatLon(j, 1, p)) return 0;
    int fixQuality = -1;
    // An unreadable quality does not reject the sentence; setting -1 again makes sure that nothing
    // of the failed read remains.
    if (!readInt(j, 5, fixQuality)) fixQuality = -1;
    GgaFields& f = j.store.gga;
    const auto fix = keepTime(true, t, f.time);
    f.fixQuality = fixQuality;
    f.seconds = j.descriptor.seconds;
    p.storeInto(f);
    offerNmeaPosition(j, typeid_::GGA, f, fix, FixDate{});
    return positionResult(j, typeid_::GGA);
}

int parseGgk(SentenceJob& j) {
    // A working copy that starts from the stored fields, so keepTime has the earlier time at hand
    // and a failure halfway leaves the store untouched.
    GgkFields f = j.store.ggk;
    SentenceTime t;
    int month = 0, day = 0, year = 0;
    auto date = j.field(1);
    auto height = j.field(9);
    // Month, day and year come from one field, two digits each in that order: 031524 is 15 March
    // 2024. The height must carry its EHT prefix inside the same field. The scanners move on as
    // they read, so the order of these tests matters.
    if (!readTime(j, 0, t) || !date || !date->readInt(month, 2) || !date->readInt(day, 2) ||
        !date->readInt(year, 2) || !readLatLon(j, 2, f) || !readChar(j, 6, f.quality) ||
        !readInt(j, 7, f.satellites) || !readFloat(j, 8, f.dilution) || !height ||
        !height->literal("EHT") || !height->readFloat(f.height))
        return 0;
    const auto fix = keepTime(true, t, f.time);
    f.month = month;
    f.day = day;
    f.year = fourDigitYear(year);
    f.seconds = j.descriptor.seconds;
    j.store.ggk = f;
    offerNmeaPosition(j, typeid_::GGK, f, fix, FixDate{f.month, f.day, f.year});
    // The sentence carries both date and time, so the time fix is offered without asking
    // kOptionTimeFromPositions.
    j.record.updateTimeFix(j.source(typeid_::GGK));
    return result::PositionWithTime;
}

int parseZda(SentenceJob& j) {
    ZdaFields f;
    SentenceTime t;
    // The time is the one required part; a sentence without a valid one is rejected before
    // anything is stored.
    if (!readTime(j, 0, t) || !inRange(t)) return 0;
    f.time = t;
    // The date and zone follow; the first one missing or out of range ends the scan.
    [&] {
        // A return inside this lambda ends only the date scan; the sentence still counts and the
        // time is stored.
        if (!readInt(j, 1, f.day)) return;
        if (f.day < 1 || f.day > 31) {
            // A day out of range is stored as 1, and month and year then stay 0.
            f.day = 1;
            return;
        }
        if (!readInt(j, 2, f.month)) return;
        if (f.month < 1 || f.month > 12) {
            f.month = 1;
            return;
        }
        int year = 0;
        if (!readInt(j, 3, year)) return;
        // Full years from 1990 to 2100 are taken as they are. 95 gives 1995, 24 gives 2024, and
        // 124, counted from 1900, gives 2024 too; whatever is left becomes 1900.
        if (year >= 1990 && year <= 2100) f.year = year;
        else if (year >= 90 && year <= 499) f.year = 1900 + year;
        else if (year >= 0 && year <= 89) f.year = 2000 + year;
        else f.year = 1900;
        int zoneHours = 0, zoneMinutes = 0;
        if (!readInt(j, 4, zoneHours, 2) || zoneHours < -13 || zoneHours > 13) return;
        f.zoneHours = zoneHours;
        if (!readInt(j, 5, zoneMinutes, 2) || zoneMinutes < -59 || zoneMinutes > 59) return;
        f.zoneMinutes = zoneMinutes;
    }();
    f.seconds = j.descriptor.seconds;
    j.store.zda = f;
    // The record learns only that a time fix came from ZDA; the date and time themselves are read
    // from the store.
    j.record.updateTimeFix(j.source(typeid_::ZDA));
    return result::TimeOnly;
}

int parseVtg(SentenceJob& j) {
    // Token positions shift when a value is empty, so the sentence is walked value by value
    // instead of by fixed field index.
    const SplitFields split(j.line);
    VtgFields f;
    struct Pair {
        char unit;
        bool required;
        float* value;
        bool* present;
    };
    // These two are not used afterwards; they give the required pairs a valid pointer, so the loop
    // can write through it without a test.
    bool truePresent = false, knotsPresent = false;
    const Pair pairs[] = {{'T', true, &f.trueCourse, &truePresent},
                          {'M', false, &f.magneticCourse, &f.magneticPresent},
                          {'N', true, &f.knots, &knotsPresent},
                          {'K', false, &f.kmh, &f.kmhPresent}};
    // With 054.7,T,034.4,M,005.5,N,010.2,K the index goes 1, 3, 5, 7. If the magnetic course is
    // empty, the token at 3 is M itself, the index moves on by one and 005.5 is found at 4.
    size_t i = 1;
    for (const Pair& p : pairs) {
        const auto token = split[i];
        if (!token) {
            // Running out of tokens is accepted for the magnetic course and km/h, but not for the
            // true course or knots.
            if (p.required) return 0;
            continue;
        }
        float v = 0.0f;
        FieldScanner s(*token);
        if (s.readFloat(v)) {
            // A value must be followed by its own unit letter.
            const auto unit = split[i + 1];
            if (!unit || unit->front() != p.unit) return 0;
            *p.value = v;
            *p.present = true;
            i += 2;
        } else {
            // An empty value leaves only its unit letter behind.
            if (token->front() != p.unit || p.required) return 0;
            i += 1;
        }
    }
    f.seconds = j.descriptor.seconds;
    j.store.vtg = f;
    j.record.updateCourseAndSpeed(j.source(typeid_::VTG), f.trueCourse, f.knots);
    return result::HeadingCourseSpeed;
}

int parseGxy(SentenceJob& j) {
    // Under this option the sentence is GGU in every respect: tighter limits, decimetre units
    // code, GGU type id and the ggu store entry.
    if (j.options & kOptionGxyAsGgu) return parseGgu(j);
    return parseGrid(j, typeid_::GXY, 1e9, 2e10, kGridUnitsMillimetres, j.store.gxy);
}

int parseGgu(SentenceJob& j) {
    // Both limits are a hundredth of those for GXY. They apply to the absolute value, so negative
    // coordinates pass.
    return parseGrid(j, typeid_::GGU, 1e7, 2e8, kGridUnitsDecimetres, j.store.ggu);
}

int parseEvt(SentenceJob& j) {
    EvtFields f;
    if (!readChar(j, 0, f.eventChar)) return 0;
    // Text fields start at index 1 and at most ten are taken; a missing or empty one ends the list
    // without rejecting the event.
    for (int k = 1; f.textCount < EvtFields::kMaxTexts; ++k) {
        auto field = j.field(k);
        if (!field) break;
        const std::string_view text = readText(*field);
        if (text.empty()) break;
        copyText(f.texts[static_cast<size_t>(f.textCount++)], text);
        // Only a comma leads on to a further text field.
        if (text.size() >= field->rest().size() || field->rest()[text.size()] != ',') break;
    }
    f.seconds = j.descriptor.seconds;
    j.store.evt = f;
    // The record ignores the 0 for EVT and counts its own mark number up. It keeps 39 characters
    // of the first text, while the store holds up to 80.
    j.record.updateEvent(j.source(typeid_::EVT), 0, f.textCount > 0 ? f.texts[0].data() : "");
    return result::Event;
}

int parseEma(SentenceJob& j) {
    EmaFields f;
    auto textField = j.field(1);
    if (!readInt(j, 0, f.number) || !textField) return 0;
    const std::string_view text = readText(*textField);
    // Unlike EVT, an EMA needs both its number and a text that is not empty.
    if (text.empty()) return 0;
    copyText(f.text, text);
    f.seconds = j.descriptor.seconds;
    j.store.ema = f;
    j.record.updateEvent(j.source(typeid_::EMA), f.number, f.text.data());
    return result::Event;
}

int parseHdg(SentenceJob& j) {
    HdgFields f;
    auto below360 = [](float v) { return v >= 0.0f && v < 360.0f; };
    if (!readFloat(j, 0, f.heading) || !below360(f.heading)) return 0;
    // Deviation and variation are optional, but one that is given needs its direction.
    auto correction = [&](int k, float& value, char& direction) {
        // A correction that is absent or unreadable counts as 0 and its direction stays 0. One
        // that does read is rejected, and the sentence with it, if it is out of range or lacks E
        // or W.
        if (!readFloat(j, k, value)) {
            value = 0.0f;
            return true;
        }
        return below360(value) && readChar(j, k + 1, direction) && isEastWest(direction);
    };
    if (!correction(1, f.deviation, f.deviationDirection) ||
        !correction(3, f.variation, f.variationDirection))
        return 0;
    auto signedValue = [](float v, char d) { return d == 'W' || d == 'w' ? -v : v; };
    // East adds and west subtracts: heading 5 with deviation 2 W and variation 8 W gives -5, which
    // becomes 355 below.
    float h = f.heading + signedValue(f.deviation, f.deviationDirection) +
              signedValue(f.variation, f.variationDirection);
    h = std::fmod(h, 360.0f);
    if (h < 0.0f) h += 360.0f;
    // Adding 360 to a tiny negative value can round to exactly 360 in float, so this brings it
    // back to 0.
    if (h >= 360.0f) h -= 360.0f;
    f.trueHeading = h;
    f.seconds = j.descriptor.seconds;
    j.store.hdg = f;
    j.record.updateHeading(j.source(typeid_::HDG), f.trueHeading);
    return result::HeadingCourseSpeed;
}

int parseRmc(SentenceJob& j) {
    SentenceTime t;
    char status = 0;
    LatLon p;
    if (!readTime(j, 0, t) || !readChar(j, 1, status) || !readLatLon(j, 2, p)) return 0;
    // Nothing further can fail: the rest is read into the stored fields (one that does not
    // read keeps its stored value, as before).
    RmcFields& f = j.store.rmc;
    f.status = status;
    p.storeInto(f);
    const auto fix = keepTime(true, t, f.time);
    // If the speed or course does not read, the flag goes false and the older stored number is not
    // offered to the record below.
    f.speedPresent = readFloat(j, 6, f.knots);
    f.coursePresent = readFloat(j, 7, f.course);
    auto date = j.field(8);
    int day = 0, month = 0, year = 0;
    // The date counts only when day, month and year all read; otherwise all three are stored as 0
    // and the record gets an empty date.
    f.datePresent = date && date->readInt(day, 2) && date->readInt(month, 2) && date->readInt(year, 2);
    f.day = f.datePresent ? day : 0;
    f.month = f.datePresent ? month : 0;
    f.year = f.datePresent ? year : 0;
    if (!readFloat(j, 9, f.variation)) f.variation = 0.0f;
    if (!readChar(j, 10, f.variationDirection)) f.variationDirection = 0;
    f.seconds = j.descriptor.seconds;
    const FixDate fixDate = f.datePresent ? FixDate{f.month, f.day, fourDigitYear(f.year)} : FixDate{};
    offerNmeaPosition(j, typeid_::RMC, f, fix, fixDate);
    j.record.updateCourseAndSpeed(j.source(typeid_::RMC),
                                  f.coursePresent ? std::optional<float>(f.course) : std::nullopt,
                                  f.speedPresent ? std::optional<float>(f.knots) : std::nullopt);
    j.record.updateTimeFix(j.source(typeid_::RMC));
    return result::PositionWithTime;
}

int parseRma(SentenceJob& j) {
    RmaFields f;
    // Every field is required, so one gap rejects the sentence. Reading into a fresh local keeps
    // the stored fields intact in that case.
    if (!readChar(j, 0, f.status) || !readLatLon(j, 1, f) || !readFloat(j, 5, f.timeDifferenceA) ||
        !readFloat(j, 6, f.timeDifferenceB) || !readFloat(j, 7, f.knots) ||
        !readFloat(j, 8, f.course) || !readFloat(j, 9, f.variation) ||
        !readChar(j, 10, f.variationDirection))
        return 0;
    f.seconds = j.descriptor.seconds;
    j.store.rma = f;
    // The sentence has no time field; passing none leaves the record's previous fix time in place,
    // while its date becomes 0.
    offerNmeaPosition(j, typeid_::RMA, f, std::nullopt, FixDate{});
    j.record.updateCourseAndSpeed(j.source(typeid_::RMA), f.course, f.knots);
    return result::PositionWithTime;
}

int parseOsd(SentenceJob& j) {
    OsdFields f;
    if (!readFloat(j, 0, f.heading) || !readChar(j, 1, f.status) || !readFloat(j, 2, f.course) ||
        !readChar(j, 3, f.courseReference) || !readFloat(j, 4, f.speed) ||
        !readChar(j, 5, f.speedReference) || !readFloat(j, 6, f.set) ||
        !readFloat(j, 7, f.drift) || !readChar(j, 8, f.speedUnit))
        return 0;
    f.seconds = j.descriptor.seconds;
    j.store.osd = f;
    // Speed is offered in knots: K is km/h, so 10 gives about 5.4, and S is statute miles per
    // hour, so 10 gives about 8.69. With another unit letter it stays empty and only the course is
    // offered.
    std::optional<float> knots;
    if (f.speedUnit == 'K') knots = f.speed * 0.53996f;
    else if (f.speedUnit == 'N') knots = f.speed;
    else if (f.speedUnit == 'S') knots = f.speed * 0.868976f;
    const NavSourceDescriptor d = j.source(typeid_::OSD);
    j.record.updateCourseAndSpeed(d, f.course, knots);
    // The heading is stored either way but offered only under status A; course and speed do not
    // depend on the status.
    if (f.status == 'A') j.record.updateHeading(d, f.heading);
    return result::HeadingCourseSpeed;
}

int parseMtw(SentenceJob& j) {
    float temperature = 0.0f;
    if (!readFloat(j, 0, temperature)) return 0;
    MtwFields& f = j.store.mtw;
    f.seconds = j.descriptor.seconds;
    f.temperature = temperature;
    // No range check is made here; the record itself drops a temperature outside -25 to 100,
    // though the sentence still counts as understood.
    j.record.updateWaterTemperature(j.source(typeid_::MTW), f.temperature);
    return result::WaterTemperature;
}

int parseHdt(SentenceJob& j) {
    float heading = 0.0f;
    if (!readFloat(j, 0, heading)) return 0;
    HdtFields& f = j.store.hdt;
    f.seconds = j.descriptor.seconds;
    f.heading = heading;
    j.record.updateHeading(j.source(typeid_::HDT), f.heading);
    return result::HeadingCourseSpeed;
}

int parseDpt(SentenceJob& j) {
    float depth = 0.0f, offset = 0.0f;
    // Both fields are required although only the depth is offered; the offset is just stored.
    if (!readFloat(j, 0, depth) || !readFloat(j, 1, offset)) return 0;
    DptFields& f = j.store.dpt;
    f.seconds = j.descriptor.seconds;
    f.depth = depth;
    f.offset = offset;
    j.record.updateDepth(j.source(typeid_::DPT), f.depth);
    return result::DepthOrAltitude;
}

int parseDbt(SentenceJob& j) {
    float feet = 0.0f, metres = 0.0f, fathoms = 0.0f;
    // The values sit in fields 0, 2 and 4; the fields between them are not looked at. All three
    // must read, even though only the metres are used further.
    if (!readFloat(j, 0, feet) || !readFloat(j, 2, metres) || !readFloat(j, 4, fathoms))
        return 0;
    DbtFields& f = j.store.dbt;
    f.seconds = j.descriptor.seconds;
    f.feet = feet;
    f.metres = metres;
    f.fathoms = fathoms;
    // Goes to the altitude slot, not the depth slot, for which the supplier table does not list
    // DBT.
    j.record.updateAltitude(j.source(typeid_::DBT), f.metres);
    return result::DepthOrAltitude;
}

}  // namespace qv::nav

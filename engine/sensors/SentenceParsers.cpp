// The sixteen sentence parsers of the engine's sensor processing. Every parse ends after its
// last field or where the text ends. A line whose checksum does not match is refused whole, as
// Quorvane's own parser refuses it.

#include "engine/sensors/SentenceParsers.h"

#include <cmath>
#include <optional>
#include <utility>

#include "common/sentences/SentenceScanner.h"

namespace qv::engine {

using nav::FieldScanner;

// hhmmss followed by a fraction, more than 5 characters: hour 0..23, minute 0..59, 0 <= s < 60.
int parseTimeOfDay(std::string_view text, int& hour, int& minute, float& second) {
    // The field ends at a comma, an asterisk or the end of the text, so callers can pass the whole
    // rest of a line. "12345" is refused for its length, while "123456.5" gives 12, 34 and 56.5.
    // The output arguments are written only on success.
    size_t length = 0;
    while (length < text.size() && text[length] != ',' && text[length] != '*') ++length;
    if (length <= 5) return 0;
    FieldScanner s(text.substr(0, length));
    int h, m;
    float sec;
    // The test on the seconds is negated so that NaN is refused as well.
    if (!s.readTime(h, m, sec) || h < 0 || h > 23 || m < 0 || m > 59 || !(sec >= 0.0f && sec < 60.0f)) return 0;
    hour = h;
    minute = m;
    second = sec;
    return 1;
}

namespace {

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// The fields of one sentence, field 0 being the one after the sentence id.
class Fields {
public:
    // The base is the number of leading fields to skip: 1 for an ordinary sentence id, 2 when the
    // id itself stands after a comma. The parsers can then count fields from 0 in both forms.
    Fields(std::string_view text, int base) : line_(text), base_(base) {}
    // The scanner starts at the field but is not cut off at its end; its rest runs on into the
    // following commas. For this reason character() and empty() compare with ',' and '*'
    // themselves.
    std::optional<FieldScanner> at(int i) const { return line_.field(base_ + i); }

    // A field that is absent and one that does not read as a number both give nullopt; a parser
    // that must tell them apart asks empty() first, as parseHDG does.
    std::optional<double> number(int i) const {
        double v;
        auto f = at(i);
        if (f && f->readDouble(v)) return v;
        return std::nullopt;
    }
    std::optional<int> integer(int i) const {
        int v;
        auto f = at(i);
        if (f && f->readInt(v)) return v;
        return std::nullopt;
    }
    // A character that is a field's content (not the next comma or the checksum).
    std::optional<char> character(int i) const {
        char c;
        auto f = at(i);
        if (f && f->readChar(c) && c != ',' && c != '*') return c;
        return std::nullopt;
    }
    bool exists(int i) const { return at(i).has_value(); }
    // A field with nothing in it: the next comma or the checksum follows at once, or the line
    // ends before it.
    bool empty(int i) const {
        const auto f = at(i);
        return !f || f->rest().empty() || f->rest().front() == ',' || f->rest().front() == '*';
    }

private:
    nav::SentenceLine line_;
    int base_;
};

// ddmmyy or mmddyy: years below 90 are 20yy, the others 19yy.
std::optional<CalendarDate> twoDigitYearDate(int first, int second, int yy, bool monthFirst) {
    CalendarDate d;
    d.day = monthFirst ? second : first;
    d.month = monthFirst ? first : second;
    // The turn of the century lies between 89, which gives 2089, and 90, which gives 1990.
    d.year = yy < 90 ? 2000 + yy : 1900 + yy;
    if (!within(d.day, 1, 31) || !within(d.month, 1, 12) || yy < 0 || d.year > 2100) return std::nullopt;
    return d;
}

std::optional<CalendarDate> readDate6(const Fields& f, int i, bool monthFirst) {
    auto s = f.at(i);
    int a, b, c;
    // Each part takes at most two digits, so the scanner steps through the joined field: "031594"
    // reads as 3, 15 and 94, which with monthFirst is 15 March 1994.
    if (!s || !s->readInt(a, 2) || !s->readInt(b, 2) || !s->readInt(c, 2)) return std::nullopt;
    return twoDigitYearDate(a, b, c, monthFirst);
}

// NMEA ddmm.mmmm (or dddmm.mmmm) and its hemisphere letter in the next field. The value is
// written when the number reads; the bit only when it lies within the limit and a letter
// follows; S and W make it negative.
bool readCoordinate(const Fields& f, int i, double limit, double& out) {
    const std::optional<double> v = f.number(i);
    if (!v) return false;
    // The hundreds are whole degrees and the rest is minutes: 4807.038 gives 48 + 7.038 / 60 =
    // 48.1173. Both trunc and fmod keep the sign of the number.
    const double degrees = std::trunc(*v / 100.0) + std::fmod(*v, 100.0) / 60.0;
    out = degrees;
    if (!within(degrees, -limit, limit)) return false;
    // From here on a missing or unknown letter gives false, but out already holds the unsigned
    // degrees. Callers must go by the returned value, which they turn into the validity bit.
    const std::optional<char> letter = f.character(i + 1);
    if (!letter) return false;
    switch (*letter) {
        case 'S': case 's': case 'W': case 'w': out = -degrees; return true;
        case 'N': case 'n': case 'E': case 'e': return true;
        default: return false;
    }
}

// fmod keeps the sign of its argument, so negative results are lifted by a turn: -10 becomes 350,
// and 370 becomes 10.
float wrap360(double v) {
    double w = std::fmod(v, 360.0);
    if (w < 0) w += 360.0;
    return static_cast<float>(w);
}

// The time field of a sentence, as parseTimeOfDay reads it.
std::optional<TimeOfDay> timeOfDay(const Fields& f, int i) {
    auto s = f.at(i);
    TimeOfDay t;
    if (!s || !parseTimeOfDay(s->rest(), t.hour, t.minute, t.second)) return std::nullopt;
    return t;
}

// A time field read as two 2-digit numbers and a real, with the parser's own ranges.
std::optional<TimeOfDay> readTime(const Fields& f, int i, int maxHour, int maxMinute) {
    auto s = f.at(i);
    if (!s) return std::nullopt;
    TimeOfDay t;
    if (!s->readTime(t.hour, t.minute, t.second)) return std::nullopt;
    if (!within(t.hour, 0, maxHour) || !within(t.minute, 0, maxMinute) || !(t.second >= 0.0f && t.second < 60.0f))
        return std::nullopt;
    return t;
}

// The reading when it holds a value in range: a sentence that gave none is not processed.
std::optional<SentenceReading> usable(SentenceReading reading) {
    // Every parser that gets as far as reading values ends here. Values stored without a bit do
    // not count, so a sentence with only out-of-range numbers gives nullopt, which keepSentence
    // reports as -3.
    if (!reading.bodies.anyBits()) return std::nullopt;
    return reading;
}

// A reading that is present but marked, as opposed to nullopt: keepSentence drops it with 0 and
// does not count it as a failure.
SentenceReading noFix() {
    SentenceReading r;
    r.noFix = true;
    return r;
}

// A missing status field counts as not active, so the sentence is treated as having no fix.
bool statusActive(const Fields& f, int i) {
    const std::optional<char> c = f.character(i);
    return c && (*c == 'A' || *c == 'a');
}

}  // namespace

std::optional<SentenceReading> parseGGA(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    r.time = timeOfDay(f, 0);
    BathyPositionBody& p = r.bodies.position();
    if (readCoordinate(f, 1, 90, p.latitude)) p.flags |= 0x08;
    if (readCoordinate(f, 3, 180, p.longitude)) p.flags |= 0x10;
    BathyFixQualityBody& q = r.bodies.fixQuality();
    if (auto c = f.character(5)) {
        // The character itself is stored, not the digit's value: quality '4' is kept as 52.
        q.ggaQuality = static_cast<uint8_t>(*c);
        q.flags |= 0x01;
    }
    // Two limits apply: up to 255 the number fits its byte and is stored, but only up to 30 does
    // it earn its bit. A count of 45 is therefore stored without being marked valid.
    if (auto n = f.integer(6); n && within(*n, 0, 255)) {
        q.satellites = static_cast<uint8_t>(*n);
        if (*n <= 30) q.flags |= 0x04;
    }
    if (auto d = f.number(7)) {
        q.dilution = static_cast<float>(*d);
        q.flags |= 0x08;
    }
    const std::optional<double> altitude = f.number(8);
    const std::optional<double> separation = f.number(10);
    if (altitude) {
        // The height is the altitude plus the geoid separation: 545.4 and 46.9 give 592.3. Without
        // a separation the bare altitude is stored, but its bit stays clear.
        const double height = *altitude + separation.value_or(0.0);
        p.height = static_cast<float>(height);
        if (separation && within(height, -500, 6500)) p.flags |= 0x80;
    }
    return usable(std::move(r));
}

std::optional<SentenceReading> parseGLL(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    // The status is looked at before anything else is read, so an inactive sentence is dropped
    // whatever its coordinates hold.
    if (!statusActive(f, 5)) return noFix();
    BathyPositionBody& p = r.bodies.position();
    if (readCoordinate(f, 0, 90, p.latitude)) p.flags |= 0x08;
    if (readCoordinate(f, 2, 180, p.longitude)) p.flags |= 0x10;
    r.time = timeOfDay(f, 4);
    return usable(std::move(r));
}

std::optional<SentenceReading> parseRMC(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    if (!statusActive(f, 1)) return noFix();
    BathyPositionBody& p = r.bodies.position();
    if (readCoordinate(f, 2, 90, p.latitude)) p.flags |= 0x08;
    if (readCoordinate(f, 4, 180, p.longitude)) p.flags |= 0x10;
    if (auto s = f.number(6)) {
        p.speed = static_cast<float>(*s);
        if (within(*s, 0, 30)) p.flags |= 0x20;
    }
    // The date counts only when all nine fields read.
    const std::optional<TimeOfDay> time = timeOfDay(f, 0);
    std::optional<CalendarDate> date = readDate6(f, 8, false);
    // Field 7 is read only for this test. If it or another field does not read, the time is still
    // used but the date is dropped, and settleSentenceTime keeps the day of the message.
    const bool allRead = time && f.character(3) && f.character(5) && f.number(2) && f.number(4) && f.number(6) &&
                         f.number(7) && date;
    r.time = time;
    if (allRead) r.date = date;
    return usable(std::move(r));
}

// No time is taken from this sentence, so its outputs keep the message's own time.
std::optional<SentenceReading> parseRMA(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    if (!statusActive(f, 0)) return noFix();
    BathyPositionBody& p = r.bodies.position();
    if (readCoordinate(f, 1, 90, p.latitude)) p.flags |= 0x08;
    if (readCoordinate(f, 3, 180, p.longitude)) p.flags |= 0x10;
    if (auto s = f.number(7)) {
        p.speed = static_cast<float>(*s);
        if (within(*s, 0, 30)) p.flags |= 0x20;
    }
    return usable(std::move(r));
}

std::optional<SentenceReading> parseVTG(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    const std::optional<double> speed = f.number(4);
    // Field 8 only has to hold some character; which one is not looked at. Without it the speed is
    // ignored and the sentence gives nothing.
    if (speed && f.character(8)) {
        BathyPositionBody& p = r.bodies.position();
        p.speed = static_cast<float>(*speed);
        if (within(*speed, 0, 30)) p.flags |= 0x20;
    }
    return usable(std::move(r));
}

std::optional<SentenceReading> parseHDG(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    // A field that cannot be read or is out of range ends the parse here.
    const std::optional<double> magnetic = f.number(0);
    if (!magnetic || !within(*magnetic, 0, 360)) return std::nullopt;
    double heading = *magnetic;
    // Fields 1 and 3 are the deviation and the variation, each followed by its direction letter.
    // East is added and west subtracted, wrapping each time: 350 with 5 E and 10 E goes to 355 and
    // then to 5.
    for (int i : {1, 3}) {
        // Compasses leave the deviation empty: an empty correction counts as 0 and the parse
        // goes on to the variation, as the main program reads the same sentence.
        if (f.empty(i)) continue;
        const std::optional<double> v = f.number(i);
        // A correction that does not read, or lies outside 0 to below 360, stops the corrections
        // but keeps the heading reached so far. A usable number without a valid letter refuses the
        // whole sentence instead.
        if (!v || !(*v >= 0 && *v < 360)) break;
        const std::optional<char> letter = f.character(i + 1);
        if (letter == 'E' || letter == 'e') heading = wrap360(heading + *v);
        else if (letter == 'W' || letter == 'w') heading = wrap360(heading - *v);
        else return std::nullopt;  // a correction without its direction
    }
    BathyAttitudeBody& a = r.bodies.attitude();
    a.heading = static_cast<float>(heading);
    if (within(heading, 0, 360)) a.flags |= 0x01;
    return usable(std::move(r));
}

std::optional<SentenceReading> parseHDT(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    // The body is created only once the number has read; a heading out of range is stored without
    // its bit, and usable() then refuses the sentence.
    if (auto h = f.number(0)) {
        r.bodies.attitude().heading = static_cast<float>(*h);
        if (within(*h, 0, 360)) r.bodies.attitude().flags |= 0x01;
    }
    return usable(std::move(r));
}

std::optional<SentenceReading> parseDBT(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    // The sentence repeats the depth in several units, and field 2 is the one in metres. It goes
    // into the altitude body, whereas the depth from DPT goes into the environment body.
    if (auto d = f.number(2)) {
        r.bodies.altitude().altitude = static_cast<float>(*d);
        if (within(*d, 0, 1000)) r.bodies.altitude().flags |= 0x01;
    }
    return usable(std::move(r));
}

std::optional<SentenceReading> parseDPT(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    // Only the depth in field 0 is used; the transducer offset that follows it is not applied.
    if (auto d = f.number(0)) {
        r.bodies.environment().depth = static_cast<float>(*d);
        if (within(*d, 0, 11000)) r.bodies.environment().flags |= 0x20;
    }
    return usable(std::move(r));
}

std::optional<SentenceReading> parseGGK(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    // "$PTNL,GGK,...": the id stands after the first comma.
    const bool longPrefix = text.size() >= 6 && text.substr(3, 3) == "NL,";
    const Fields f(text, longPrefix ? 2 : 1);
    r.time = timeOfDay(f, 0);
    // Here the month comes first, and the date stands on its own: unlike in RMC, it does not
    // depend on the other fields having read.
    r.date = readDate6(f, 1, true);
    BathyPositionBody& p = r.bodies.position();
    if (readCoordinate(f, 2, 90, p.latitude)) p.flags |= 0x08;
    if (readCoordinate(f, 4, 180, p.longitude)) p.flags |= 0x10;
    BathyFixQualityBody& q = r.bodies.fixQuality();
    if (auto c = f.character(6)) {
        q.ggkQuality = static_cast<uint8_t>(*c);
        // The GGK quality has its own field and bit, apart from those GGA fills, so a receiver of
        // the body can tell which scale the character belongs to.
        q.flags |= 0x02;
    }
    if (auto n = f.integer(7); n && within(*n, 0, 255)) {
        q.satellites = static_cast<uint8_t>(*n);
        if (*n <= 30) q.flags |= 0x04;
    }
    if (auto d = f.number(8)) {
        q.dilution = static_cast<float>(*d);
        q.flags |= 0x08;
    }
    if (auto field = f.at(9)) {
        // "EHT123.4": the height after its three-letter label.
        std::string_view rest = field->rest();
        // Any text starting with 'E' loses three characters, so "EHT123.4" leaves "123.4"; three
        // characters or fewer leave nothing to read. A field without the label is read as it
        // stands.
        if (!rest.empty() && rest.front() == 'E') rest = rest.size() > 3 ? rest.substr(3) : std::string_view();
        FieldScanner s(rest);
        double height;
        if (s.readDouble(height)) {
            p.height = static_cast<float>(height);
            if (within(height, -500, 6500)) p.flags |= 0x80;
        }
    }
    return usable(std::move(r));
}

std::optional<SentenceReading> parseRKC(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    std::optional<CalendarDate> date;
    const auto day = f.integer(1), month = f.integer(2), year = f.integer(3);
    // The three parts must all read and be in range, or there is no date at all. The year is given
    // in full, so the two-digit rule does not apply.
    if (day && month && year && within(*day, 1, 31) && within(*month, 1, 12) && within(*year, 1990, 2100))
        date = CalendarDate{*day, *month, *year};
    // keepSentence looks at the date only when there is a time, so a date without a readable time
    // changes nothing.
    r.time = timeOfDay(f, 0);
    r.date = date;
    BathyPositionBody& p = r.bodies.position();
    // Latitude and longitude are plain signed degrees here, with no minutes to convert and no
    // hemisphere letter, so readCoordinate is not used.
    if (auto v = f.number(5)) {
        p.latitude = *v;
        if (within(*v, -90, 90)) p.flags |= 0x08;
    }
    if (auto v = f.number(6)) {
        p.longitude = *v;
        if (within(*v, -180, 180)) p.flags |= 0x10;
    }
    if (auto v = f.number(7)) {
        p.heading = static_cast<float>(*v);
        if (within(*v, 0, 360)) p.flags |= 0x40;
    }
    const auto v1 = f.number(12), v2 = f.number(13);
    // The speed is the length of the two components, so one alone gives none. It cannot be
    // negative, which leaves only the upper limit to test.
    if (v1 && v2) {
        const double speed = std::sqrt(*v1 * *v1 + *v2 * *v2);
        p.speed = static_cast<float>(speed);
        if (speed <= 30) p.flags |= 0x20;
    }
    BathyEnvironmentBody& e = r.bodies.environment();
    if (auto v = f.number(10)) {
        e.depth = static_cast<float>(*v);
        if (within(*v, 0, 11000)) e.flags |= 0x20;
    }
    if (auto v = f.number(15)) {
        e.soundSpeed = static_cast<float>(*v);  // the state filters it
        e.flags |= 0x10;
    }
    if (auto v = f.number(16)) {
        // The value is scaled by 1000 before it is stored, and the range applies to the scaled
        // number: 35.2 becomes 35200, and the limit is reached at 1000 in the sentence.
        e.valueA = static_cast<float>(*v * 1000.0);
        if (within(e.valueA, 0, 1'000'000)) e.flags |= 0x04;
    }
    if (auto v = f.number(17)) {
        e.temperature = static_cast<float>(*v);
        if (within(*v, -25, 100)) e.flags |= 0x02;
    }
    if (auto v = f.number(11)) {
        r.bodies.altitude().altitude = static_cast<float>(*v);
        if (within(*v, 0, 1000)) r.bodies.altitude().flags |= 0x01;
    }
    return usable(std::move(r));
}

std::optional<SentenceReading> parseHYDRO(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    BathyAttitudeBody& a = r.bodies.attitude();
    if (auto v = f.number(0)) {
        a.heading = static_cast<float>(*v);
        if (within(*v, 0, 360)) a.flags |= 0x01;
    }
    if (auto v = f.number(1)) {
        a.roll = static_cast<float>(*v);
        if (within(*v, -180, 180)) a.flags |= 0x08;
    }
    if (auto v = f.number(2)) {
        // Pitch, heave and depth have the opposite sign in this sentence and are turned round. For
        // pitch and heave the range is symmetric, so testing the original value is enough.
        a.pitch = static_cast<float>(-*v);
        if (within(*v, -180, 180)) a.flags |= 0x04;
    }
    if (auto v = f.number(6)) {
        a.heave = static_cast<float>(-*v);
        if (within(*v, -30, 30)) a.flags |= 0x02;
    }
    BathyPositionBody& p = r.bodies.position();
    if (auto v = f.number(3)) {
        p.latitude = *v;
        if (within(*v, -90, 90)) p.flags |= 0x08;
    }
    if (auto v = f.number(4)) {
        // Longitudes running up to 360 are brought to -180..180: 190 becomes -170. The range is
        // tested on the converted value.
        p.longitude = *v > 180 ? *v - 360 : *v;
        if (within(p.longitude, -180, 180)) p.flags |= 0x10;
    }
    if (auto v = f.number(5)) {
        r.bodies.environment().depth = static_cast<float>(-*v);
        // The depth range starts at 0, so here the negated value has to be tested: -12.5 in the
        // sentence is a valid depth of 12.5.
        if (within(-*v, 0, 11000)) r.bodies.environment().flags |= 0x20;
    }
    return usable(std::move(r));
}

std::optional<SentenceReading> parsePASHR(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    r.time = timeOfDay(f, 0);
    BathyAttitudeBody& a = r.bodies.attitude();
    if (auto v = f.number(1)) {
        a.heading = static_cast<float>(*v);
        if (within(*v, 0, 360)) a.flags |= 0x01;
    }
    if (auto v = f.number(3)) {
        a.roll = static_cast<float>(*v);
        if (within(*v, -180, 180)) a.flags |= 0x08;
    }
    if (auto v = f.number(4)) {
        a.pitch = static_cast<float>(*v);
        if (within(*v, -180, 180)) a.flags |= 0x04;
    }
    if (auto v = f.number(5)) {
        // Of the values read here only heave changes its sign; roll and pitch are taken as they
        // come.
        a.heave = static_cast<float>(-*v);
        if (within(*v, -30, 30)) a.flags |= 0x02;
    }
    return usable(std::move(r));
}

std::optional<SentenceReading> parseHEAVEA(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    // The header in front of the semicolon has commas of its own, so fields are counted from after
    // it: in ";a,b,0.25" field 2 is 0.25. Without a semicolon no body is made and the sentence is
    // refused.
    const size_t semicolon = text.find(';');
    if (semicolon != std::string_view::npos) {
        // The text after the first ';' split at commas: field 2.
        const nav::SentenceLine line(text.substr(semicolon + 1));
        double heave;
        if (auto field = line.field(2); field && field->readDouble(heave)) {
            r.bodies.attitude().heave = static_cast<float>(heave);
            if (within(heave, -30, 30)) r.bodies.attitude().flags |= 0x02;
        }
    }
    return usable(std::move(r));
}

namespace {

// GXY and GGU: the same grid position.
std::optional<SentenceReading> parseGrid(std::string_view text) {
    if (!nav::checksumAcceptable(text)) return std::nullopt;
    SentenceReading r;
    const Fields f(text, 1);
    // Each field must read and lie in range, or the parse ends there.
    BathyPositionBody& p = r.bodies.position();
    const std::optional<double> x = f.number(0);
    // The limit itself is excluded and NaN fails the comparison. If x fails, y and the time are
    // not read; if only y fails, x alone still makes the sentence usable.
    if (x && std::fabs(*x) < 1e6) {
        p.gridX = *x;
        p.flags |= 0x02;
        const std::optional<double> y = f.number(2);
        if (y && std::fabs(*y) < 2e7) {
            p.gridY = *y;
            p.flags |= 0x04;
            // The time is optional and does not decide whether the position counts. Its limits let
            // hour 24 and minute 60 through, which timeOfDay would refuse.
            r.time = readTime(f, 4, 24, 60);
        }
    }
    return usable(std::move(r));
}

}  // namespace

// The two kinds share one layout; they stay apart so that each keeps its own source setting and
// statistics slot.
std::optional<SentenceReading> parseGXY(std::string_view text) { return parseGrid(text); }
std::optional<SentenceReading> parseGGU(std::string_view text) { return parseGrid(text); }

// There is no default case, so a compiler can warn when a new SentenceKind has no parser. A value
// outside the enum falls through to nullopt and is treated as an unreadable sentence.
std::optional<SentenceReading> parseSentence(SentenceKind kind, std::string_view text) {
    switch (kind) {
        case SentenceKind::RMC: return parseRMC(text);
        case SentenceKind::RMA: return parseRMA(text);
        case SentenceKind::GLL: return parseGLL(text);
        case SentenceKind::GGA: return parseGGA(text);
        case SentenceKind::VTG: return parseVTG(text);
        case SentenceKind::HDG: return parseHDG(text);
        case SentenceKind::DPT: return parseDPT(text);
        case SentenceKind::DBT: return parseDBT(text);
        case SentenceKind::HDT: return parseHDT(text);
        case SentenceKind::GGK: return parseGGK(text);
        case SentenceKind::RKC: return parseRKC(text);
        case SentenceKind::HYDRO: return parseHYDRO(text);
        case SentenceKind::PASHR: return parsePASHR(text);
        case SentenceKind::HEAVEA: return parseHEAVEA(text);
        case SentenceKind::GXY: return parseGXY(text);
        case SentenceKind::GGU: return parseGGU(text);
    }
    return std::nullopt;
}

}  // namespace qv::engine

// The sixteen sentence parsers of the engine's sensor processing. Fields are counted from the
// first comma after the sentence id (field 0). A field that cannot be read or is out of range
// leaves its value or validity bit unset and the parse goes on (HDG, GXY and GGU stop there
// instead); every parse ends after its last field or where the text ends. A line whose
// checksum does not match is refused whole, as Quorvane's own parser refuses it.

#include <cmath>
#include <cstring>
#include <optional>

#include "common/messages/MessageTypes.h"
#include "common/sentences/SentenceScanner.h"
#include "engine/sensors/SensorOutputs.h"
#include "engine/sensors/SituationState.h"
#include "platform/Clock.h"

namespace qv::engine {

using nav::FieldScanner;

// hhmmss followed by a fraction, more than 5 characters: hour 0..23, minute 0..59, 0 <= s < 60.
int parseTimeOfDay(std::string_view text, int& hour, int& minute, float& second) {
    size_t length = 0;
    while (length < text.size() && text[length] != ',' && text[length] != '*') ++length;
    if (length <= 5) return 0;
    FieldScanner s(text.substr(0, length));
    int h, m;
    float sec;
    if (!s.readTime(h, m, sec) || h < 0 || h > 23 || m < 0 || m > 59 || !(sec >= 0.0f && sec < 60.0f)) return 0;
    hour = h;
    minute = m;
    second = sec;
    return 1;
}

namespace {

bool within(double v, double lo, double hi) { return v >= lo && v <= hi; }

uint32_t u32(const SonarMessage& m, size_t offset) {
    uint32_t v;
    std::memcpy(&v, m.body().data() + offset, sizeof v);
    return v;
}

// The fields of one sentence, field 0 being the one after the sentence id.
class Fields {
public:
    Fields(std::string_view text, int base) : line_(text), base_(base) {}
    std::optional<FieldScanner> at(int i) const { return line_.field(base_ + i); }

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

struct TimeOfDay {
    int hour = 0, minute = 0;
    float second = 0;
};
struct CalendarDate {
    int day = 0, month = 0, year = 0;
};

// ddmmyy or mmddyy: years below 90 are 20yy, the others 19yy.
std::optional<CalendarDate> twoDigitYearDate(int first, int second, int yy, bool monthFirst) {
    CalendarDate d;
    d.day = monthFirst ? second : first;
    d.month = monthFirst ? first : second;
    d.year = yy < 90 ? 2000 + yy : 1900 + yy;
    if (!within(d.day, 1, 31) || !within(d.month, 1, 12) || yy < 0 || d.year > 2100) return std::nullopt;
    return d;
}

std::optional<CalendarDate> readDate6(const Fields& f, int i, bool monthFirst) {
    auto s = f.at(i);
    int a, b, c;
    if (!s || !s->readInt(a, 2) || !s->readInt(b, 2) || !s->readInt(c, 2)) return std::nullopt;
    return twoDigitYearDate(a, b, c, monthFirst);
}

// NMEA ddmm.mmmm (or dddmm.mmmm) and its hemisphere letter in the next field. The value is
// written when the number reads; the bit only when it lies within the limit and a letter
// follows; S and W make it negative.
bool readCoordinate(const Fields& f, int i, double limit, double& out) {
    const std::optional<double> v = f.number(i);
    if (!v) return false;
    const double degrees = std::trunc(*v / 100.0) + std::fmod(*v, 100.0) / 60.0;
    out = degrees;
    if (!within(degrees, -limit, limit)) return false;
    const std::optional<char> letter = f.character(i + 1);
    if (!letter) return false;
    switch (*letter) {
        case 'S': case 's': case 'W': case 'w': out = -degrees; return true;
        case 'N': case 'n': case 'E': case 'e': return true;
        default: return false;
    }
}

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

}  // namespace

namespace {

// One run of a parser: counts its source, refuses a corrupt line, settles the output time
// and sends what was found.
class ParseRun {
public:
    ParseRun(SourceStatistics& stats, const SonarMessage& message, std::string_view text, bool timed, bool timeAllowed)
        : stats_(stats),
          out_(u32(message, 0), u32(message, 4) * 1'000'000u, message.header.sequence),
          timed_(timed && timeAllowed) {
        stats_.countReceived();
        corrupt_ = !nav::checksumAcceptable(text);
    }
    bool corrupt() const { return corrupt_; }
    SensorOutputs& out() { return out_; }
    int32_t refuse() {
        stats_.countNotProcessed();
        return -3;
    }

    // The sentence's own time of day (and date) for the outputs, when this parser may.
    void useTime(const std::optional<TimeOfDay>& time, const std::optional<CalendarDate>& date = std::nullopt) {
        if (!timed_ || !time) return;
        platform::WallTime w = platform::WallTime::fromUnixMs(int64_t{out_.seconds()} * 1000);
        w.hour = time->hour;
        w.minute = time->minute;
        w.second = static_cast<int>(time->second);
        w.millisecond = 0;
        if (date) {
            w.day = date->day;
            w.month = date->month;
            w.year = date->year;
        }
        const int64_t seconds = w.toUnixMs() / 1000;
        if (seconds < 0 || seconds > UINT32_MAX) return;
        const double fraction = time->second - std::floor(time->second);
        out_.setTime(static_cast<uint32_t>(seconds), static_cast<uint32_t>(fraction * 1e9));
    }

    // Sends the outputs that have validity bits; a sentence that gave none is not processed.
    int32_t finish(EngineOutput& output) {
        if (!out_.anyBits()) return refuse();
        if (out_.send(output, true) < 0) {
            stats_.countNotProcessed();
            return -999;
        }
        return 0;
    }

private:
    SourceStatistics& stats_;
    SensorOutputs out_;
    bool timed_;
    bool corrupt_ = false;
};

bool statusActive(const Fields& f, int i) {
    const std::optional<char> c = f.character(i);
    return c && (*c == 'A' || *c == 'a');
}

}  // namespace

int32_t SituationState::parseGGA(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotGGA), m, text, true, sentenceTimeAllowed(m));
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    run.useTime(timeOfDay(f, 0));
    BathyPositionBody& p = run.out().position();
    if (readCoordinate(f, 1, 90, p.latitude)) p.flags |= 0x08;
    if (readCoordinate(f, 3, 180, p.longitude)) p.flags |= 0x10;
    BathyFixQualityBody& q = run.out().fixQuality();
    if (auto c = f.character(5)) {
        q.ggaQuality = static_cast<uint8_t>(*c);
        q.flags |= 0x01;
    }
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
        const double height = *altitude + separation.value_or(0.0);
        p.height = static_cast<float>(height);
        if (separation && within(height, -500, 6500)) p.flags |= 0x80;
    }
    return run.finish(output_);
}

int32_t SituationState::parseGLL(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotGLL), m, text, true, sentenceTimeAllowed(m));
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    if (!statusActive(f, 5)) return 0;  // no fix: dropped, not counted
    BathyPositionBody& p = run.out().position();
    if (readCoordinate(f, 0, 90, p.latitude)) p.flags |= 0x08;
    if (readCoordinate(f, 2, 180, p.longitude)) p.flags |= 0x10;
    run.useTime(timeOfDay(f, 4));
    return run.finish(output_);
}

int32_t SituationState::parseRMC(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotRMC), m, text, true, sentenceTimeAllowed(m));
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    if (!statusActive(f, 1)) return 0;
    BathyPositionBody& p = run.out().position();
    if (readCoordinate(f, 2, 90, p.latitude)) p.flags |= 0x08;
    if (readCoordinate(f, 4, 180, p.longitude)) p.flags |= 0x10;
    if (auto s = f.number(6)) {
        p.speed = static_cast<float>(*s);
        if (within(*s, 0, 30)) p.flags |= 0x20;
    }
    // The date counts only when all nine fields read.
    const std::optional<TimeOfDay> time = timeOfDay(f, 0);
    std::optional<CalendarDate> date = readDate6(f, 8, false);
    const bool allRead = time && f.character(3) && f.character(5) && f.number(2) && f.number(4) && f.number(6) &&
                         f.number(7) && date;
    run.useTime(time, allRead ? date : std::nullopt);
    return run.finish(output_);
}

int32_t SituationState::parseRMA(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotRMA), m, text, false, false);
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    if (!statusActive(f, 0)) return 0;
    BathyPositionBody& p = run.out().position();
    if (readCoordinate(f, 1, 90, p.latitude)) p.flags |= 0x08;
    if (readCoordinate(f, 3, 180, p.longitude)) p.flags |= 0x10;
    if (auto s = f.number(7)) {
        p.speed = static_cast<float>(*s);
        if (within(*s, 0, 30)) p.flags |= 0x20;
    }
    return run.finish(output_);
}

int32_t SituationState::parseVTG(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotVTG), m, text, false, false);
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    const std::optional<double> speed = f.number(4);
    if (speed && f.character(8)) {
        BathyPositionBody& p = run.out().position();
        p.speed = static_cast<float>(*speed);
        if (within(*speed, 0, 30)) p.flags |= 0x20;
    }
    return run.finish(output_);
}

int32_t SituationState::parseHDG(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotHDG), m, text, false, false);
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    // A field that cannot be read or is out of range ends the parse here.
    const std::optional<double> magnetic = f.number(0);
    if (!magnetic || !within(*magnetic, 0, 360)) return run.refuse();
    double heading = *magnetic;
    for (int i : {1, 3}) {
        // Compasses leave the deviation empty: an empty correction counts as 0 and the parse
        // goes on to the variation, as the main program reads the same sentence.
        if (f.empty(i)) continue;
        const std::optional<double> v = f.number(i);
        if (!v || !(*v >= 0 && *v < 360)) break;
        const std::optional<char> letter = f.character(i + 1);
        if (letter == 'E' || letter == 'e') heading = wrap360(heading + *v);
        else if (letter == 'W' || letter == 'w') heading = wrap360(heading - *v);
        else return run.refuse();  // a correction without its direction
    }
    BathyAttitudeBody& a = run.out().attitude();
    a.heading = static_cast<float>(heading);
    if (within(heading, 0, 360)) a.flags |= 0x01;
    return run.finish(output_);
}

int32_t SituationState::parseHDT(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotHDT), m, text, false, false);
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    if (auto h = f.number(0)) {
        run.out().attitude().heading = static_cast<float>(*h);
        if (within(*h, 0, 360)) run.out().attitude().flags |= 0x01;
    }
    return run.finish(output_);
}

int32_t SituationState::parseDBT(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotDBT), m, text, false, false);
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    if (auto d = f.number(2)) {
        run.out().altitude().altitude = static_cast<float>(*d);
        if (within(*d, 0, 1000)) run.out().altitude().flags |= 0x01;
    }
    return run.finish(output_);
}

int32_t SituationState::parseDPT(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotDPT), m, text, false, false);
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    if (auto d = f.number(0)) {
        run.out().environment().depth = static_cast<float>(*d);
        if (within(*d, 0, 11000)) run.out().environment().flags |= 0x20;
    }
    return run.finish(output_);
}

int32_t SituationState::parseGGK(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotGGK), m, text, true, sentenceTimeAllowed(m));
    if (run.corrupt()) return run.refuse();
    // "$PTNL,GGK,...": the id stands after the first comma.
    const bool longPrefix = text.size() >= 6 && text.substr(3, 3) == "NL,";
    const Fields f(text, longPrefix ? 2 : 1);
    run.useTime(timeOfDay(f, 0), readDate6(f, 1, true));
    BathyPositionBody& p = run.out().position();
    if (readCoordinate(f, 2, 90, p.latitude)) p.flags |= 0x08;
    if (readCoordinate(f, 4, 180, p.longitude)) p.flags |= 0x10;
    BathyFixQualityBody& q = run.out().fixQuality();
    if (auto c = f.character(6)) {
        q.ggkQuality = static_cast<uint8_t>(*c);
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
        if (!rest.empty() && rest.front() == 'E') rest = rest.size() > 3 ? rest.substr(3) : std::string_view();
        FieldScanner s(rest);
        double height;
        if (s.readDouble(height)) {
            p.height = static_cast<float>(height);
            if (within(height, -500, 6500)) p.flags |= 0x80;
        }
    }
    return run.finish(output_);
}

int32_t SituationState::parseRKC(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotRKC), m, text, true, sentenceTimeAllowed(m));
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    std::optional<CalendarDate> date;
    const auto day = f.integer(1), month = f.integer(2), year = f.integer(3);
    if (day && month && year && within(*day, 1, 31) && within(*month, 1, 12) && within(*year, 1990, 2100))
        date = CalendarDate{*day, *month, *year};
    run.useTime(timeOfDay(f, 0), date);
    BathyPositionBody& p = run.out().position();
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
    if (v1 && v2) {
        const double speed = std::sqrt(*v1 * *v1 + *v2 * *v2);
        p.speed = static_cast<float>(speed);
        if (speed <= 30) p.flags |= 0x20;
    }
    BathyEnvironmentBody& e = run.out().environment();
    if (auto v = f.number(10)) {
        e.depth = static_cast<float>(*v);
        if (within(*v, 0, 11000)) e.flags |= 0x20;
    }
    if (auto v = f.number(15)) {
        e.soundSpeed = filterSoundSpeed(static_cast<float>(*v), static_cast<int32_t>(u32(m, 0)));
        e.flags |= 0x10;
    }
    if (auto v = f.number(16)) {
        e.valueA = static_cast<float>(*v * 1000.0);
        if (within(e.valueA, 0, 1'000'000)) e.flags |= 0x04;
    }
    if (auto v = f.number(17)) {
        e.temperature = static_cast<float>(*v);
        if (within(*v, -25, 100)) e.flags |= 0x02;
    }
    if (auto v = f.number(11)) {
        run.out().altitude().altitude = static_cast<float>(*v);
        if (within(*v, 0, 1000)) run.out().altitude().flags |= 0x01;
    }
    return run.finish(output_);
}

int32_t SituationState::parseHYDRO(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotHYDRO), m, text, false, false);
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    BathyAttitudeBody& a = run.out().attitude();
    if (auto v = f.number(0)) {
        a.heading = static_cast<float>(*v);
        if (within(*v, 0, 360)) a.flags |= 0x01;
    }
    if (auto v = f.number(1)) {
        a.roll = static_cast<float>(*v);
        if (within(*v, -180, 180)) {
            a.flags |= 0x08;
            setAttitudeFromRoll(a.roll, static_cast<int32_t>(u32(m, 0)), static_cast<int32_t>(u32(m, 4)));
        }
    }
    if (auto v = f.number(2)) {
        a.pitch = static_cast<float>(-*v);
        if (within(*v, -180, 180)) {
            a.flags |= 0x04;
            acceptPitch(a.pitch);
        }
    }
    if (auto v = f.number(6)) {
        a.heave = static_cast<float>(-*v);
        if (within(*v, -30, 30)) a.flags |= 0x02;
    }
    BathyPositionBody& p = run.out().position();
    if (auto v = f.number(3)) {
        p.latitude = *v;
        if (within(*v, -90, 90)) p.flags |= 0x08;
    }
    if (auto v = f.number(4)) {
        p.longitude = *v > 180 ? *v - 360 : *v;
        if (within(p.longitude, -180, 180)) p.flags |= 0x10;
    }
    if (auto v = f.number(5)) {
        run.out().environment().depth = static_cast<float>(-*v);
        if (within(-*v, 0, 11000)) run.out().environment().flags |= 0x20;
    }
    return run.finish(output_);
}

int32_t SituationState::parsePASHR(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotPASHR), m, text, true, sentenceTimeAllowed(m));
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    run.useTime(timeOfDay(f, 0));
    BathyAttitudeBody& a = run.out().attitude();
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
        if (within(*v, -180, 180)) {
            a.flags |= 0x04;
            acceptPitch(a.pitch);
        }
    }
    if (auto v = f.number(5)) {
        a.heave = static_cast<float>(-*v);
        if (within(*v, -30, 30)) a.flags |= 0x02;
    }
    // The roll's time is the settled one.
    if (a.flags & 0x08) {
        setAttitudeFromRoll(a.roll, static_cast<int32_t>(run.out().seconds()),
                            static_cast<int32_t>(run.out().nanoseconds() / 1'000'000u));
    }
    return run.finish(output_);
}

int32_t SituationState::parseHEAVEA(const SonarMessage& m, std::string_view text) {
    ParseRun run(statistics(SlotHEAVEA), m, text, false, false);
    if (run.corrupt()) return run.refuse();
    const size_t semicolon = text.find(';');
    if (semicolon != std::string_view::npos) {
        // The text after the first ';' split at commas: field 2.
        const nav::SentenceLine line(text.substr(semicolon + 1));
        double heave;
        if (auto field = line.field(2); field && field->readDouble(heave)) {
            run.out().attitude().heave = static_cast<float>(heave);
            if (within(heave, -30, 30)) run.out().attitude().flags |= 0x02;
        }
    }
    return run.finish(output_);
}

int32_t SituationState::parseGXY(const SonarMessage& m, std::string_view text) {
    return parseGrid(m, text, SentenceKind::GXY);
}

int32_t SituationState::parseGGU(const SonarMessage& m, std::string_view text) {
    return parseGrid(m, text, SentenceKind::GGU);
}

int32_t SituationState::parseGrid(const SonarMessage& m, std::string_view text, SentenceKind kind) {
    ParseRun run(statistics(slotOf(kind)), m, text, true, sentenceTimeAllowed(m));
    if (run.corrupt()) return run.refuse();
    const Fields f(text, 1);
    // Each field must read and lie in range, or the parse ends there.
    BathyPositionBody& p = run.out().position();
    const std::optional<double> x = f.number(0);
    if (x && std::fabs(*x) < 1e6) {
        p.gridX = *x;
        p.flags |= 0x02;
        const std::optional<double> y = f.number(2);
        if (y && std::fabs(*y) < 2e7) {
            p.gridY = *y;
            p.flags |= 0x04;
            run.useTime(readTime(f, 4, 24, 60));
        }
    }
    return run.finish(output_);
}

}  // namespace qv::engine

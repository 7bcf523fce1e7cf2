/*
 * Reads proprietary navigation sentences into stored fields and record updates, and finds the
 * parser that belongs to a raw line. findSentence yields a parser and the comma number of its
 * first data field; a SentenceJob carries that number, so data field 0 means the same under a
 * one-part or a two-part sentence name. A parser fills a local struct first and writes j.store and
 * j.record after its required fields have read, so a rejected line leaves both as they were. The
 * standard ids are looked up in a hash table built at compile time.
 */
#include "navigation/parser/SentenceFields.h"
#include "navigation/parser/SentenceParsers.h"

#include <array>
#include <cmath>
#include <numbers>

namespace qv::nav {

using namespace fields;

namespace {

// A missing token returns false and leaves out as it was, so the caller's default stays.
bool readSplitChar(const SplitFields& split, size_t i, char& out) {
    const auto token = split[i];
    if (!token) return false;
    out = token->front();
    return true;
}

bool readSplitFloat(const SplitFields& split, size_t i, float& out) {
    const auto token = split[i];
    return token && FieldScanner(*token).readFloat(out);
}

// "%2i%2i%f". Read as decimal: a leading zero ("08") is an hour, not an octal prefix.
bool readPixseTime(const SentenceJob& j, int k, SentenceTime& t) { return readTime(j, k, t); }

}  // namespace

// Accepts partial lines: a field that does not read leaves its present bit clear and parsing goes
// on, so this parser does not return 0. The bits then decide which values the record is offered.
int parseRkc(SentenceJob& j) {
    RkcFields f;
    auto mark = [&f](RkcField field, bool ok) {
        if (ok) f.present |= 1u << static_cast<int>(field);
    };
    SentenceTime t;
    // An out-of-range time counts as absent: f.time keeps its default and the Time bit stays
    // clear.
    if (readTime(j, 0, t) && inRange(t)) {
        f.time = t;
        mark(RkcField::Time, true);
    }
    mark(RkcField::Day, readInt(j, 1, f.day, 2));
    mark(RkcField::Month, readInt(j, 2, f.month, 2));
    mark(RkcField::Year, readInt(j, 3, f.year, 4));
    mark(RkcField::Flag, readChar(j, 4, f.flag));
    mark(RkcField::Latitude, readDouble(j, 5, f.latitude));
    mark(RkcField::Longitude, readDouble(j, 6, f.longitude));
    // The order must follow the RkcField enumerators from Heading on. The loop uses one number
    // both as data field index and as present bit, so a swapped entry would file a value under
    // another field's bit.
    float* const values[] = {&f.heading, &f.pitch, &f.roll, &f.depth, &f.altitude, &f.speed,
                             &f.valueA, &f.valueB, &f.soundSpeed, &f.valueC, &f.waterTemperature};
    int field = static_cast<int>(RkcField::Heading);
    for (float* v : values) {
        mark(static_cast<RkcField>(field), readFloat(j, field, *v));
        ++field;
    }
    f.seconds = j.descriptor.seconds;
    j.store.rkc = f;

    const NavSourceDescriptor d = j.source(typeid_::RKC);
    NavValueRecord& r = j.record;
    if (f.timeValid()) r.updateTimeFix(d);
    // A position needs both coordinates, but time and date are optional: without them it goes out
    // with nullopt and a default FixDate.
    if (f.has(RkcField::Latitude) && f.has(RkcField::Longitude)) {
        const std::optional<FixTime> fix =
            f.timeValid() ? std::optional<FixTime>(fixTime(f.time)) : std::nullopt;
        const FixDate date = f.dateValid() ? FixDate{f.month, f.day, f.year} : FixDate{};
        r.updatePositionGeographic(d, degreesToUnits(f.longitude), degreesToUnits(f.latitude), fix,
                                   date);
    }
    if (f.has(RkcField::Heading)) r.updateHeading(d, f.heading);
    // Pitch and roll are offered as a pair. If one is missing, the other stays in the store and
    // does not reach the record.
    if (f.has(RkcField::Pitch) && f.has(RkcField::Roll)) r.updatePitchRoll(d, f.pitch, f.roll);
    if (f.has(RkcField::Depth)) r.updateDepth(d, f.depth);
    if (f.has(RkcField::Altitude)) r.updateAltitude(d, f.altitude);
    if (f.has(RkcField::SoundSpeed)) r.updateSoundSpeed(d, f.soundSpeed);
    if (f.has(RkcField::WaterTemperature)) r.updateWaterTemperature(d, f.waterTemperature);
    if (f.has(RkcField::Speed)) r.updateSpeed(d, f.speed);
    // The code does not depend on which fields were read; the stored present bits tell that.
    return result::PositionWithTime;
}

// The indexes count tokens of the whole split line, so j.firstField plays no part here. All five
// tokens must read. The values go to the store alone, hence StoredOnly.
int parsePsimssb(SentenceJob& j) {
    const SplitFields split(j.line);
    PsimssbFields f;
    if (!readSplitChar(split, 5, f.field5) || !readSplitChar(split, 6, f.field6) ||
        !readSplitFloat(split, 8, f.field8) || !readSplitFloat(split, 9, f.field9) ||
        !readSplitFloat(split, 10, f.field10))
        return 0;
    f.seconds = j.descriptor.seconds;
    j.store.psimssb = f;
    return result::StoredOnly;
}

int parsePsimsns(SentenceJob& j) {
    const SplitFields split(j.line);
    PsimsnsFields f;
    if (!readSplitFloat(split, 8, f.field8)) return 0;
    f.seconds = j.descriptor.seconds;
    j.store.psimsns = f;
    return result::StoredOnly;
}

// The sentence gives roll before pitch, while updatePitchRoll takes pitch first.
int parseAtitud(SentenceJob& j) {
    PixseAtitudFields f;
    if (!readFloat(j, 0, f.roll) || !readFloat(j, 1, f.pitch)) return 0;
    f.seconds = j.descriptor.seconds;
    j.store.atitud = f;
    j.record.updatePitchRoll(j.source(typeid_::PixseAtitud), f.pitch, f.roll);
    return result::Values;
}

// All three fields are required. Latitude comes first in the sentence, but the record takes
// longitude first. The sign of the third value picks its use: 12.5 is offered as altitude 12.5,
// and -12.5 as depth 12.5.
int parsePositi(SentenceJob& j) {
    PixsePositiFields f;
    if (!readDouble(j, 0, f.latitude) || !readDouble(j, 1, f.longitude) || !readFloat(j, 2, f.altitude))
        return 0;
    f.seconds = j.descriptor.seconds;
    j.store.positi = f;
    const NavSourceDescriptor d = j.source(typeid_::PixsePositi);
    j.record.updatePositionGeographic(d, degreesToUnits(f.longitude), degreesToUnits(f.latitude),
                                      std::nullopt, FixDate{});
    // Above the surface it is an altitude; at or below it, a depth.
    if (f.altitude > 0.0f) j.record.updateAltitude(d, f.altitude);
    else j.record.updateDepth(d, -f.altitude);
    return result::PositionWithoutTime;
}

int parseLogdvl(SentenceJob& j) {
    PixseLogdvlFields f;
    if (!readFloat(j, 0, f.soundSpeed) || !readFloat(j, 1, f.secondValue) || !readFloat(j, 2, f.altitude))
        return 0;
    f.seconds = j.descriptor.seconds;
    j.store.logdvl = f;
    const NavSourceDescriptor d = j.source(typeid_::PixseLogdvl);
    j.record.updateAltitude(d, f.altitude);
    // The bounds are exclusive, so 1400 itself is not offered. The store keeps the value as read,
    // even outside the range.
    if (f.soundSpeed > 1400.0f && f.soundSpeed < 1700.0f) j.record.updateSoundSpeed(d, f.soundSpeed);
    return result::Values;
}

// Derives speed and course from the horizontal components. The up component must read, but it is
// stored and takes no part in the speed. The course also stays in the store; the record is offered
// the speed.
int parseSpeed(SentenceJob& j) {
    PixseSpeedFields f;
    if (!readFloat(j, 0, f.east) || !readFloat(j, 1, f.north) || !readFloat(j, 2, f.up)) return 0;
    const double east = f.east, north = f.north;
    // East 3 and north 4 give a length of 5, and so 9.72 knots.
    f.knots = static_cast<float>(std::sqrt(east * east + north * north) * 1.9438461);
    // East as the first argument makes the angle run clockwise from north: east 3, north 4 gives
    // 36.87 degrees. Westward motion comes out negative and is wrapped, so -90 becomes 270.
    double course = std::atan2(east, north) * 180.0 / std::numbers::pi;
    if (course < 0.0) course += 360.0;
    f.course = static_cast<float>(course);
    f.seconds = j.descriptor.seconds;
    j.store.speed = f;
    j.record.updateSpeed(j.source(typeid_::PixseSpeed), f.knots);
    return result::HeadingCourseSpeed;
}

int parseDepin(SentenceJob& j) {
    // Starts from the stored copy, so that the last good time survives when this line's time scans
    // but is out of range. The depth is still taken in that case.
    PixseDepinFields f = j.store.depin;
    SentenceTime t;
    if (!readFloat(j, 0, f.depth) || f.depth < 0.0f || !readPixseTime(j, 1, t)) return 0;
    keepTime(true, t, f.time);
    f.seconds = j.descriptor.seconds;
    j.store.depin = f;
    j.record.updateDepth(j.source(typeid_::PixseDepin), f.depth);
    return result::DepthOrAltitude;
}

// Serves both the two-part name, with first data field 2, and the bare "$TIME__" form, with first
// data field 1. Time is the whole content here, so an out-of-range one rejects the line.
int parseTime(SentenceJob& j) {
    PixseTimeFields f;
    if (!readPixseTime(j, 0, f.time) || !inRange(f.time)) return 0;
    f.seconds = j.descriptor.seconds;
    j.store.time = f;
    j.record.updateTimeFix(j.source(typeid_::PixseTime));
    return result::TimeOnly;
}

namespace {

// Three characters as one number.
constexpr uint32_t tag(char a, char b, char c) {
    // The casts through unsigned char keep a byte above 127 from sign-extending over the other
    // two. "GLL" becomes 0x474C4C.
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 | static_cast<unsigned char>(c);
}
// Needs at least three characters; findSentence ensures this with its length check.
constexpr uint32_t tag(std::string_view s) { return tag(s[0], s[1], s[2]); }

struct StandardSentence {
    uint32_t tag = 0;  // 0: an empty row
    SentenceParser parse = nullptr;
};

// The standard sentence ids, each in the row its tag hashes to: one multiplication and one
// comparison find a line's parser, or find that there is none.
constexpr int kStandardRowBits = 5;
// The product wraps modulo 2^32 and its top five bits are the row, 0 to 31; "GLL" lands in row 14.
// A new id may collide under this multiplier, and then the multiplier or the number of row bits
// has to change.
constexpr uint32_t standardRow(uint32_t t) { return (t * 0xb05797c4u) >> (32 - kStandardRowBits); }

constexpr std::array<StandardSentence, size_t{1} << kStandardRowBits> standardTable() {
    constexpr StandardSentence kSentences[] = {
        {tag("GLL"), parseGll}, {tag("GGA"), parseGga}, {tag("GGK"), parseGgk}, {tag("ZDA"), parseZda},
        {tag("VTG"), parseVtg}, {tag("GXY"), parseGxy}, {tag("GGU"), parseGgu}, {tag("EVT"), parseEvt},
        {tag("EMA"), parseEma}, {tag("HDG"), parseHdg}, {tag("RMC"), parseRmc}, {tag("RMA"), parseRma},
        {tag("OSD"), parseOsd}, {tag("MTW"), parseMtw}, {tag("HDT"), parseHdt}, {tag("DPT"), parseDpt},
        {tag("DBT"), parseDbt}, {tag("RKC"), parseRkc},
    };
    std::array<StandardSentence, size_t{1} << kStandardRowBits> table{};
    for (const StandardSentence& s : kSentences) {
        StandardSentence& row = table[standardRow(s.tag)];
        // Two ids in one row would leave one of them unknown: refuse to compile.
        if (row.parse != nullptr) throw "two sentence ids share a row";
        row = s;
    }
    return table;
}
// Being constexpr forces the table to be built by the compiler, which is what turns the throw
// above into a build error.
constexpr auto kStandardTable = standardTable();

SentenceParser standardParser(std::string_view id) {
    const uint32_t t = tag(id);
    const StandardSentence& row = kStandardTable[standardRow(t)];
    // Unknown ids hash to some row too, so the stored tag must match. A tag of 0 matches an empty
    // row and still yields nullptr.
    return row.tag == t ? row.parse : nullptr;
}

}  // namespace

SentenceKind findSentence(std::string_view line, bool eventsEnabled) {
    // Six characters are '$', the talker and the id, so the indexing and the three-character id
    // below stay in range.
    if (line.size() < 6 || line.front() != '$') return {};
    // The proprietary forms all begin "$P" or "$T"; the standard ones are known by the three
    // characters after a two-letter talker.
    if (line[1] == 'P') {
        if (line.starts_with("$PTNL,GGK,")) return {parseGgk, 2};
        struct Named {
            std::string_view name;
            SentenceParser parse;
        };
        static constexpr Named kPixse[] = {
            {"PIXSE,ATITUD", parseAtitud}, {"PIXSE,POSITI", parsePositi}, {"PIXSE,LOGDVL", parseLogdvl},
            {"PIXSE,SPEED_", parseSpeed},  {"PIXSE,DEPIN_", parseDepin},  {"PIXSE,TIME__", parseTime},
        };
        // The names are compared over exactly 12 characters, underscores included. They contain a
        // comma themselves, so the first data field is behind comma 2.
        if (line.substr(1, 6) == "PIXSE,")
            for (const Named& n : kPixse)
                if (line.substr(1, 12) == n.name) return {n.parse, 2};
        if (line.substr(1, 7) == "PSIMSSB") return {parsePsimssb, 1};
        if (line.substr(1, 7) == "PSIMSNS") return {parsePsimsns, 1};
    } else if (line[1] == 'T' && line.substr(1, 6) == "TIME__") {
        return {parseTime, 1};
    }
    // Lines starting "$P" or "$T" that matched nothing above also arrive here, so "$TIHDT" is
    // still found as HDT.
    const std::string_view id = line.substr(3, 3);
    // With events off, these two ids are reported as unknown although the table holds them.
    if (!eventsEnabled && (id == "EVT" || id == "EMA")) return {};
    if (const SentenceParser parse = standardParser(id)) return {parse, 1};
    return {};
}

}  // namespace qv::nav

#pragma once
// The parsers of the individual sentences. Each reads its fields from one line, and on
// success stores them, offers the values to the record and returns its result code; on
// failure it changes nothing and returns 0.

#include "navigation/parser/NavSentenceStore.h"
#include "navigation/parser/NavSourceDescriptor.h"
#include "navigation/parser/NavValueRecord.h"
#include "common/sentences/SentenceScanner.h"

#include <cstdint>
#include <string_view>

namespace qv::nav {

// NavParserState options.
inline constexpr uint32_t kOptionGxyAsGgu = 1u << 0;
inline constexpr uint32_t kOptionTimeFromPositions = 1u << 1;

// Result codes of parseMessage and parseSentence.
namespace result {
inline constexpr int Nothing = 0;
inline constexpr int StoredOnly = 1;
inline constexpr int Values = 2;
inline constexpr int PositionWithoutTime = 3;
inline constexpr int PositionWithTime = 4;
inline constexpr int TimeOnly = 5;
inline constexpr int Event = 6;
inline constexpr int HeadingCourseSpeed = 7;
inline constexpr int WaterTemperature = 8;
inline constexpr int DepthOrAltitude = 9;
}  // namespace result

struct SentenceJob {
    const SentenceLine& line;
    int firstField;  // comma number of the first data field (2 behind "$PIXSE,XXXXXX,")
    NavSourceDescriptor descriptor;  // typeId filled in by the parser
    uint32_t options;
    NavSentenceStore& store;
    NavValueRecord& record;

    // The scanner of data field k (0 = first data field), or none when missing.
    std::optional<FieldScanner> field(int k) const { return line.field(firstField + k); }
    NavSourceDescriptor source(int32_t typeId) const {
        NavSourceDescriptor d = descriptor;
        d.typeId = typeId;
        return d;
    }
};

using SentenceParser = int (*)(SentenceJob&);

// Finds the parser for a line and the comma number of its first data field; none when the
// line is not a sentence this parser knows. EVT and EMA are left out when events are off.
struct SentenceKind {
    SentenceParser parse = nullptr;
    int firstField = 1;
};
SentenceKind findSentence(std::string_view line, bool eventsEnabled);

// std::round, halves away from zero, without the library call (a position takes two).
double roundHalfAway(double x);
// NMEA ddmm.mmmm with its hemisphere letter, in minutes of arc x 10000.
double nmeaToUnits(double ddmm, char hemisphere);
// Signed decimal degrees in minutes of arc x 10000.
double degreesToUnits(double degrees);
// Two-digit year of a date field: 90..99 are 19yy, 0..89 20yy, negative none.
int fourDigitYear(int twoDigitYear);

// Standard NMEA sentences.
int parseGll(SentenceJob& job);
int parseGga(SentenceJob& job);
int parseGgk(SentenceJob& job);
int parseZda(SentenceJob& job);
int parseVtg(SentenceJob& job);
int parseGxy(SentenceJob& job);
int parseGgu(SentenceJob& job);
int parseEvt(SentenceJob& job);
int parseEma(SentenceJob& job);
int parseHdg(SentenceJob& job);
int parseRmc(SentenceJob& job);
int parseRma(SentenceJob& job);
int parseOsd(SentenceJob& job);
int parseMtw(SentenceJob& job);
int parseHdt(SentenceJob& job);
int parseDpt(SentenceJob& job);
int parseDbt(SentenceJob& job);

// Proprietary sentences.
int parseRkc(SentenceJob& job);
int parsePsimssb(SentenceJob& job);
int parsePsimsns(SentenceJob& job);
int parseAtitud(SentenceJob& job);
int parsePositi(SentenceJob& job);
int parseLogdvl(SentenceJob& job);
int parseSpeed(SentenceJob& job);
int parseDepin(SentenceJob& job);
int parseTime(SentenceJob& job);

}  // namespace qv::nav

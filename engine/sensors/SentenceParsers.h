#pragma once
// The sixteen sentences the engine reads from the NmeaTextMessages Quorvane forwards. Each
// parser is a free function of the sentence's text that returns what the sentence gave; it
// keeps nothing and sends nothing. SituationState counts the source, settles the outputs' time,
// passes sound speed and attitude through its own filters and sends (keepSentence).

#include <optional>
#include <string_view>

#include "engine/sensors/SensorOutputs.h"
#include "engine/sensors/SensorSources.h"

namespace qv::engine {

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    float second = 0.0f;
};

struct CalendarDate {
    int day = 0;
    int month = 0;
    int year = 0;
};

// What one sentence gave.
struct SentenceReading {
    // The receiver reports no fix (GLL, RMC, RMA): the sentence is dropped, and not counted
    // against its source.
    bool noFix = false;
    // The sentence's own time of day and date, for the sentences whose time may replace the
    // message's.
    std::optional<TimeOfDay> time;
    std::optional<CalendarDate> date;
    // The outputs, each value written as read and its validity bit set only when it lay in
    // range. A sound speed is the measured sample, before the state's filter.
    SensorBodies bodies;
};

// Each parser returns none when the line's checksum does not match, when the sentence gave no
// value in range, or where the sentence's own rule ends the parse (HDG). Fields are counted
// from the first comma after the sentence id (field 0); a field that cannot be read or is out
// of range leaves its value or validity bit unset and the parse goes on (HDG, GXY and GGU stop
// there instead).
std::optional<SentenceReading> parseGGA(std::string_view text);
std::optional<SentenceReading> parseGLL(std::string_view text);
std::optional<SentenceReading> parseRMC(std::string_view text);
std::optional<SentenceReading> parseRMA(std::string_view text);
std::optional<SentenceReading> parseVTG(std::string_view text);
std::optional<SentenceReading> parseHDG(std::string_view text);
std::optional<SentenceReading> parseHDT(std::string_view text);
std::optional<SentenceReading> parseDBT(std::string_view text);
std::optional<SentenceReading> parseDPT(std::string_view text);
std::optional<SentenceReading> parseGGK(std::string_view text);
std::optional<SentenceReading> parseRKC(std::string_view text);
std::optional<SentenceReading> parseHYDRO(std::string_view text);
std::optional<SentenceReading> parsePASHR(std::string_view text);
std::optional<SentenceReading> parseHEAVEA(std::string_view text);
std::optional<SentenceReading> parseGXY(std::string_view text);
std::optional<SentenceReading> parseGGU(std::string_view text);

// The parser of a sentence kind.
std::optional<SentenceReading> parseSentence(SentenceKind kind, std::string_view text);

// hhmmss followed by a fraction (more than 5 characters): 1 when it gives hour 0..23, minute
// 0..59 and second 0 <= s < 60 (then written out), else 0.
int parseTimeOfDay(std::string_view text, int& hour, int& minute, float& second);

}  // namespace qv::engine

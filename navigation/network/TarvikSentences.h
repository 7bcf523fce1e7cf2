#pragma once
// The survey system's two UDP sentences, parsed:
//   "$KQSSS,<ISO time>,n1,...,n14,<word>" the ship's and the towed sensor's state (TarvikKQSSS);
//   "$KQNTE,<ISO time>,<note>\r" a note (TarvikKQNTE).
// The ISO time "YYYY-MM-DDThh:mm:ss.sssZ" is read as six numbers; its calendar fields are
// whole numbers converted as UTC, the milliseconds the seconds' fraction x 1000 computed in
// single precision and truncated (12.346 s gives 345 ms).
//
// A sentence that does not read is dropped (no record), also when a number bound for an
// integer field is out of that field's range or not finite.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct TarvikKQSSS {
    int32_t time = 0;          // seconds since 1970 UTC
    int32_t milliseconds = 0;
    double sensorY = 0;        // number 1
    double sensorX = 0;        // number 2
    double shipY = 0;          // number 3
    double shipX = 0;          // number 4
    double shipGyro = 0;       // number 5
    double bearingToSensor = 0;  // number 7
    double rangeToSensor = 0;    // number 6
    double sensorSpeed = 0;    // number 8
    uint32_t eventNumber = 0;  // number 9
    double shipSpeed = 0;      // number 10
    double cableOut = 0;       // number 11
    double number12 = 0;
    double shipDepth = 0;      // number 13
    uint8_t valid = 0;         // number 14 not 0
    std::string text;          // the trailing word, at most kMaxWord characters
};

struct TarvikKQNTE {
    int32_t time = 0;
    int32_t milliseconds = 0;
    std::string note;
};

inline constexpr std::string_view kSurveyRecordId = "$KQSSS,";
inline constexpr std::string_view kSurveyNoteId = "$KQNTE,";
inline constexpr size_t kMaxSurveyWord = 299;

struct TarvikTime {
    int32_t seconds = 0;
    int32_t milliseconds = 0;
};

// The ISO time at the start of text; none when its six numbers do not read or do not make a
// time of the 32-bit range.
std::optional<TarvikTime> parseTarvikTime(std::string_view text);

// The sentence (text up to its first NUL), beginning with its id.
std::optional<TarvikKQSSS> parseSurveyRecord(std::string_view sentence);
std::optional<TarvikKQNTE> parseSurveyNote(std::string_view sentence);

}  // namespace qv

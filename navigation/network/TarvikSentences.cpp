#include "navigation/network/TarvikSentences.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/clock/TimeStamp.h"

namespace qv {

namespace {

// Reads numbers and literal characters from a NUL-terminated text as the C library's scanf
// does with "%f", "%lf" and literals: blanks before a number are skipped, a literal must
// match exactly. The text is a copy owned by the caller, so no read passes its end.
class Scan {
public:
    explicit Scan(const char* text) : p_(text) {}

    bool single(float& out) {
        char* end = nullptr;
        out = std::strtof(p_, &end);
        return advance(end);
    }
    bool number(double& out) {
        char* end = nullptr;
        out = std::strtod(p_, &end);
        return advance(end);
    }
    bool literal(char c) {
        if (*p_ != c) return false;
        ++p_;
        return true;
    }
    // A word of up to `limit` characters that are not white space, after white space.
    bool word(size_t limit, std::string& out) {
        while (*p_ != '\0' && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
        const char* start = p_;
        while (*p_ != '\0' && !std::isspace(static_cast<unsigned char>(*p_)) && static_cast<size_t>(p_ - start) < limit)
            ++p_;
        out.assign(start, p_);
        return p_ != start;
    }

private:
    bool advance(char* end) {
        if (end == p_) return false;
        p_ = end;
        return true;
    }
    const char* p_;
};

bool within(float v, float low, float high) { return std::isfinite(v) && v >= low && v < high; }

}  // namespace

std::optional<TarvikTime> parseTarvikTime(std::string_view text) {
    const std::string copy(text.substr(0, text.find('\0')));
    Scan scan(copy.c_str());
    float year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The trailing 'Z' is not checked: the six numbers are what counts.
    if (!(scan.single(year) && scan.literal('-') && scan.single(month) && scan.literal('-') && scan.single(day) &&
          scan.literal('T') && scan.single(hour) && scan.literal(':') && scan.single(minute) &&
          scan.literal(':') && scan.single(second))) {
        return std::nullopt;
    }
    // Whole numbers of their calendar ranges; anything else is no time (and its conversion to
    // an integer would be undefined).
    if (!within(year, 1.0f, 10000.0f) || !within(month, 1.0f, 13.0f) || !within(day, 1.0f, 32.0f) ||
        !within(hour, 0.0f, 24.0f) || !within(minute, 0.0f, 60.0f) || !within(second, 0.0f, 61.0f)) {
        return std::nullopt;
    }
    const int64_t seconds =
        utcSecondsFromCivil(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                            static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second));
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    // Single precision, as the survey system's own readers compute it.
    const float fraction = (second - std::floor(second)) * 1000.0f;
    return TarvikTime{static_cast<int32_t>(seconds), static_cast<int32_t>(fraction)};
}

std::optional<TarvikKQSSS> parseSurveyRecord(std::string_view sentence) {
    sentence = sentence.substr(0, sentence.find('\0'));
    if (!sentence.starts_with(kSurveyRecordId)) return std::nullopt;
    const auto time = parseTarvikTime(sentence.substr(kSurveyRecordId.size()));
    if (!time) return std::nullopt;
    const size_t comma = sentence.find(',', kSurveyRecordId.size());
    if (comma == std::string_view::npos || comma + 1 >= sentence.size()) return std::nullopt;
    const std::string rest(sentence.substr(comma + 1));
    Scan scan(rest.c_str());
    double n[14] = {};
    for (double& value : n) {
        if (!scan.number(value) || !scan.literal(',')) return std::nullopt;
    }
    TarvikKQSSS r;
    if (!scan.word(kMaxSurveyWord, r.text)) return std::nullopt;
    // The event number is a 32-bit unsigned count: a value that does not truncate into it is
    // no event number, and the sentence is malformed.
    if (!(n[8] > -1.0 && n[8] < 4294967296.0)) return std::nullopt;
    r.time = time->seconds;
    r.milliseconds = time->milliseconds;
    r.sensorY = n[0];
    r.sensorX = n[1];
    r.shipY = n[2];
    r.shipX = n[3];
    r.shipGyro = n[4];
    r.rangeToSensor = n[5];
    r.bearingToSensor = n[6];
    r.sensorSpeed = n[7];
    r.eventNumber = static_cast<uint32_t>(n[8]);
    r.shipSpeed = n[9];
    r.cableOut = n[10];
    r.number12 = n[11];
    r.shipDepth = n[12];
    r.valid = n[13] != 0.0 ? 1 : 0;
    return r;
}

std::optional<TarvikKQNTE> parseSurveyNote(std::string_view sentence) {
    sentence = sentence.substr(0, sentence.find('\0'));
    if (!sentence.starts_with(kSurveyNoteId)) return std::nullopt;
    const auto time = parseTarvikTime(sentence.substr(kSurveyNoteId.size()));
    if (!time) return std::nullopt;
    const size_t comma = sentence.find(',', kSurveyNoteId.size());
    if (comma == std::string_view::npos) return std::nullopt;
    const size_t cr = sentence.find('\r', comma + 1);
    if (cr == std::string_view::npos || cr == comma + 1) return std::nullopt;
    return TarvikKQNTE{time->seconds, time->milliseconds, std::string(sentence.substr(comma + 1, cr - comma - 1))};
}

}  // namespace qv

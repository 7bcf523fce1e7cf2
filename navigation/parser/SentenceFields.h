#pragma once
// Small readers shared by the sentence parsers.

#include "navigation/parser/SentenceParsers.h"

#include <optional>

namespace qv::nav::fields {

inline bool readFloat(const SentenceJob& j, int k, float& v) {
    auto f = j.field(k);
    return f && f->readFloat(v);
}
inline bool readDouble(const SentenceJob& j, int k, double& v) {
    auto f = j.field(k);
    return f && f->readDouble(v);
}
inline bool readInt(const SentenceJob& j, int k, int& v, int width = 0) {
    auto f = j.field(k);
    return f && f->readInt(v, width);
}
inline bool readChar(const SentenceJob& j, int k, char& v) {
    auto f = j.field(k);
    return f && f->readChar(v);
}

// "%2d%2d%f" into a scratch time; whether it scanned.
inline bool readTime(const SentenceJob& j, int k, SentenceTime& t) {
    auto f = j.field(k);
    return f && f->readTime(t.hour, t.minute, t.second);
}

inline bool inRange(const SentenceTime& t) { return timeInRange(t.hour, t.minute, t.second); }

inline FixTime fixTime(const SentenceTime& t) {
    return FixTime{t.hour, t.minute, static_cast<int>(t.second)};
}

// A time that scanned and is in range becomes the kept time and the fix time.
inline std::optional<FixTime> keepTime(bool scanned, const SentenceTime& read, SentenceTime& kept) {
    if (!scanned || !inRange(read)) return std::nullopt;
    kept = read;
    return fixTime(read);
}

}  // namespace qv::nav::fields

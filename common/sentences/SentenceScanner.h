#pragma once
// Reading the fields of one sentence line without ever looking past it. Fields are found
// by their comma and read with the formatted-input rules the sentence formats were written
// for: leading blanks are skipped, a number ends at the first character that cannot
// continue it, a width limits how many characters a number may take.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::nav {

// A cursor over the text of one field and everything after it.
class FieldScanner {
public:
    explicit FieldScanner(std::string_view text) : rest_(text) {}

    // "%d" / "%<width>d"
    inline bool readInt(int& out, int width = 0);
    // "%f" and "%lf"; plain decimal numbers only (no "inf", "nan" or hexadecimal forms).
    bool readFloat(float& out) { return readReal(out); }
    bool readDouble(double& out) { return readReal(out); }
    // "%c": the next character, whatever it is.
    bool readChar(char& out) {
        if (rest_.empty()) return false;
        out = rest_.front();
        rest_.remove_prefix(1);
        return true;
    }
    // A literal in the format: the text must continue with exactly these characters.
    bool literal(std::string_view text);
    // "%2d%2d%f", the hhmmss.sss form of a time of day.
    inline bool readTime(int& hour, int& minute, float& second);

    std::string_view rest() const { return rest_; }

private:
    void skipSpace() {
        // A field mostly begins with what it holds: one comparison passes it.
        while (!rest_.empty() && rest_.front() <= ' ' &&
               (rest_.front() == ' ' || (rest_.front() >= '\t' && rest_.front() <= '\r')))
            rest_.remove_prefix(1);
    }
    // Length of the longest decimal number at the front of rest_, 0 when there is none.
    size_t numberLength() const;
    // "%f" for float and double alike: the short decimals sentences carry are read here,
    // inline in the parser reading them; everything else goes through readRealInGeneral.
    template <typename T>
    bool readReal(T& out);
    template <typename T>
    bool readRealInGeneral(T& out);

    std::string_view rest_;
};

namespace detail {

// The powers of ten a float or a double holds exactly (5^10 and 5^22 still fit the mantissa).
template <typename T>
struct ExactDecimal;
template <>
struct ExactDecimal<float> {
    static constexpr uint64_t kMaxMantissa = uint64_t{1} << 24;
    static constexpr int kMaxFractionDigits = 10;
    static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
};
template <>
struct ExactDecimal<double> {
    static constexpr uint64_t kMaxMantissa = uint64_t{1} << 53;
    static constexpr int kMaxFractionDigits = 22;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
};

inline bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace detail

inline bool FieldScanner::readInt(int& out, int width) {
    skipSpace();
    const size_t limit = width > 0 ? static_cast<size_t>(width) : rest_.size();
    size_t i = 0;
    bool negative = false;
    if (i < limit && i < rest_.size() && (rest_[i] == '+' || rest_[i] == '-')) {
        negative = rest_[i] == '-';
        ++i;
    }
    const size_t digitsStart = i;
    int64_t value = 0;
    while (i < limit && i < rest_.size() && detail::isDecimalDigit(rest_[i])) {
        value = value * 10 + (rest_[i] - '0');
        if (value > INT32_MAX) return false;  // a count no sentence carries
        ++i;
    }
    if (i == digitsStart) return false;
    out = static_cast<int>(negative ? -value : value);
    rest_.remove_prefix(i);
    return true;
}

template <typename T>
inline bool FieldScanner::readReal(T& out) {
    using Exact = detail::ExactDecimal<T>;
    skipSpace();
    // The plain decimals sentences carry ("4134.49795459", "-31.442") are converted in the
    // same pass that finds their end: when both the digits as an integer and the power of ten
    // are exact in T, one division rounds exactly as from_chars does. Longer numbers and
    // exponents take the general conversion.
    const char* const begin = rest_.data();
    const char* const end = begin + rest_.size();
    const char* p = begin;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    uint64_t mantissa = 0;
    const char* const whole = p;
    // A digit's value taken as unsigned: anything below '0' wraps far above 9, so one
    // comparison both tests and gives the digit.
    for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) mantissa = mantissa * 10 + d;
    const std::ptrdiff_t wholeDigits = p - whole;
    std::ptrdiff_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        for (unsigned d; p < end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) mantissa = mantissa * 10 + d;
        fractionDigits = p - fraction;
    }
    // Up to 19 digits the integer cannot have wrapped.
    const std::ptrdiff_t digitCount = wholeDigits + fractionDigits;
    const bool exponent = p < end && (*p == 'e' || *p == 'E');
    if (digitCount > 0 && digitCount <= 19 && !exponent && mantissa <= Exact::kMaxMantissa &&
        fractionDigits <= Exact::kMaxFractionDigits) {
        // Converted as a signed integer, which it fits: the unsigned conversion tests the top bit.
        const T value = static_cast<T>(static_cast<int64_t>(mantissa)) / Exact::kPowers[fractionDigits];
        out = negative ? -value : value;
        rest_.remove_prefix(static_cast<size_t>(p - begin));
        return true;
    }
    return readRealInGeneral(out);
}

// A time of day as sentences carry it. Kept only when in range.
bool timeInRange(int hour, int minute, float second);

// One line and the positions of its commas, found as far as the fields read so far need and
// kept: a parser reading field after field does not walk the line again for each.
class SentenceLine {
public:
    // Commas whose positions are kept; fields past them are found by walking on from the last.
    static constexpr int kKeptCommas = 40;

    explicit SentenceLine(std::string_view text) : text_(text) {}
    // Not copied: the positions past those found hold nothing a copy could read.
    SentenceLine(const SentenceLine&) = delete;
    SentenceLine& operator=(const SentenceLine&) = delete;

    // A line as a device or a message body hands it on: it ends at its first NUL, whatever
    // follows, and its commas and its first '*' are all found in one pass over it, so that
    // neither the checksum nor any field needs another search.
    static SentenceLine received(std::string_view text) { return SentenceLine(text, Received{}); }

    std::string_view text() const { return text_; }
    // checksumAcceptable() of the text; a received line knows it from its one pass.
    inline bool checksumAcceptable() const;
    // The text after the n-th comma (n >= 1); none when there is no such comma or nothing
    // at all follows it.
    std::optional<FieldScanner> field(int n) const {
        // Parsers read field after field: once the commas are found, a field is one look-up.
        if (n >= 1 && n <= commaCount_) {
            const size_t pos = commas_[static_cast<size_t>(n - 1)] + 1;
            if (pos >= text_.size()) return std::nullopt;
            return FieldScanner(std::string_view(text_.data() + pos, text_.size() - pos));
        }
        return fieldFarOn(n);
    }

private:
    friend class SplitFields;
    struct Received {};
    SentenceLine(std::string_view text, Received);

    // field() where the commas up to it are still to be found, or it lies past the kept ones.
    std::optional<FieldScanner> fieldFarOn(int n) const;
    // Finds commas up to the n-th (or the end of the line); whether there are n.
    bool findCommas(int n) const;

    std::string_view text_;
    // Only the first commaCount_ are ever read: left uninitialised, a line costs no clearing.
    mutable std::array<size_t, kKeptCommas> commas_;
    mutable int commaCount_ = 0;  // found so far
    mutable size_t scanned_ = 0;  // the line is searched up to here
    bool received_ = false;           // made by received(): the checksum below is known
    bool checksumAcceptable_ = true;  // of a received line
};

// The line cut at its commas into non-empty fields of at most 50 characters; field 0 is the
// sentence tag. Fields past the capacity are not kept.
class SplitFields {
public:
    static constexpr size_t kCapacity = 24;
    static constexpr size_t kMaxFieldLength = 50;

    explicit SplitFields(std::string_view text);
    // The same cut, from the commas the line has found already.
    explicit SplitFields(const SentenceLine& line);
    size_t size() const { return count_; }
    // The field, or none when the line has fewer fields.
    std::optional<std::string_view> operator[](size_t i) const {
        if (i >= count_) return std::nullopt;
        return text_.substr(pieces_[i].start, pieces_[i].length);
    }

private:
    struct Piece {
        size_t start;
        size_t length;
    };
    // Ends the field that begins at `start_` at `end` (a comma or the end of the line),
    // keeping it when it is not empty; whether there is room for more.
    bool cut(size_t end);
    // Cuts the whole text, searching it for its commas.
    void cutEverywhere();

    std::string_view text_;
    // Only the first count_ are ever read: left uninitialised, a line costs no clearing.
    Piece pieces_[kCapacity];
    size_t count_ = 0;
    size_t start_ = 0;
};

// NMEA checksum: XOR of the characters between '$' and '*'. A line whose '*' is followed by
// two hexadecimal digits that do not match it is corrupt; a line without them carries no
// checksum and passes.
bool checksumAcceptable(std::string_view line);

inline bool SentenceLine::checksumAcceptable() const {
    return received_ ? checksumAcceptable_ : qv::nav::checksumAcceptable(text_);
}

inline bool FieldScanner::readTime(int& hour, int& minute, float& second) {
    // Four digits at the front are the hour and the minute as "%2d%2d" reads them; anything
    // else (blanks, signs, fewer digits) takes the general reading.
    using detail::isDecimalDigit;
    if (rest_.size() >= 4 && isDecimalDigit(rest_[0]) && isDecimalDigit(rest_[1]) && isDecimalDigit(rest_[2]) &&
        isDecimalDigit(rest_[3])) {
        hour = (rest_[0] - '0') * 10 + (rest_[1] - '0');
        minute = (rest_[2] - '0') * 10 + (rest_[3] - '0');
        rest_.remove_prefix(4);
        return readFloat(second);
    }
    return readInt(hour, 2) && readInt(minute, 2) && readFloat(second);
}

}  // namespace qv::nav

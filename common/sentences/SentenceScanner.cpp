#include "common/sentences/SentenceScanner.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::nav {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

template <typename T>
bool parseNumber(std::string_view token, T& out) {
    // from_chars takes no leading '+'.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    T value{};
    const auto r = std::from_chars(token.data(), token.data() + token.size(), value);
    if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return false;
    out = value;
    return true;
}

}  // namespace

void FieldScanner::skipSpace() {
    while (!rest_.empty() && isSpace(rest_.front())) rest_.remove_prefix(1);
}

bool FieldScanner::readInt(int& out, int width) {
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
    while (i < limit && i < rest_.size() && isDigit(rest_[i])) {
        value = value * 10 + (rest_[i] - '0');
        if (value > INT32_MAX) return false;  // a count no sentence carries
        ++i;
    }
    if (i == digitsStart) return false;
    out = static_cast<int>(negative ? -value : value);
    rest_.remove_prefix(i);
    return true;
}

size_t FieldScanner::numberLength() const {
    size_t i = 0;
    const size_t n = rest_.size();
    if (i < n && (rest_[i] == '+' || rest_[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && isDigit(rest_[i])) ++i, ++digits;
    if (i < n && rest_[i] == '.') {
        ++i;
        while (i < n && isDigit(rest_[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < n && (rest_[i] == 'e' || rest_[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (rest_[j] == '+' || rest_[j] == '-')) ++j;
        const size_t expStart = j;
        while (j < n && isDigit(rest_[j])) ++j;
        if (j > expStart) i = j;
    }
    return i;
}

namespace {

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

}  // namespace

template <typename T>
bool FieldScanner::readReal(T& out) {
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
    while (p < end && isDigit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    const ptrdiff_t wholeDigits = p - whole;
    ptrdiff_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        while (p < end && isDigit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
        fractionDigits = p - fraction;
    }
    // Up to 19 digits the integer cannot have wrapped.
    const ptrdiff_t digitCount = wholeDigits + fractionDigits;
    const bool exponent = p < end && (*p == 'e' || *p == 'E');
    if (digitCount > 0 && digitCount <= 19 && !exponent && mantissa <= ExactDecimal<T>::kMaxMantissa &&
        fractionDigits <= ExactDecimal<T>::kMaxFractionDigits) {
        const T value = static_cast<T>(mantissa) / ExactDecimal<T>::kPowers[fractionDigits];
        out = negative ? -value : value;
        rest_.remove_prefix(static_cast<size_t>(p - begin));
        return true;
    }
    const size_t len = numberLength();
    if (len == 0 || !parseNumber(rest_.substr(0, len), out)) return false;
    rest_.remove_prefix(len);
    return true;
}

bool FieldScanner::readFloat(float& out) { return readReal(out); }
bool FieldScanner::readDouble(double& out) { return readReal(out); }

bool FieldScanner::readChar(char& out) {
    if (rest_.empty()) return false;
    out = rest_.front();
    rest_.remove_prefix(1);
    return true;
}

bool FieldScanner::literal(std::string_view text) {
    if (rest_.substr(0, text.size()) != text) return false;
    rest_.remove_prefix(text.size());
    return true;
}

bool FieldScanner::readTime(int& hour, int& minute, float& second) {
    return readInt(hour, 2) && readInt(minute, 2) && readFloat(second);
}

bool timeInRange(int hour, int minute, float second) {
    return hour >= 0 && hour <= 24 && minute >= 0 && minute <= 60 && second >= 0.0f &&
           second < 60.0f;
}

namespace {

// A bit for every ',' among the characters text[i..i+16) that lie before `size`, bit k for
// character i + k (i < size). Sixteen characters are compared at once where the processor can.
unsigned commaMask(const char* text, size_t size, size_t i) {
#if defined(__SSE2__)
    const __m128i commas = _mm_set1_epi8(',');
    auto maskAt = [&](const char* p) {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), commas)));
    };
    const size_t left = size - i;
    if (left >= 16) return maskAt(text + i);
    // Never a load past the line: its last sixteen characters, the ones before i shifted out.
    if (size >= 16) return maskAt(text + size - 16) >> (16 - left);
    alignas(16) char tail[16] = {};
    std::memcpy(tail, text + i, left);
    return maskAt(tail);
#else
    unsigned bits = 0;
    for (size_t k = 0; k < 16 && i + k < size; ++k) bits |= static_cast<unsigned>(text[i + k] == ',') << k;
    return bits;
#endif
}

}  // namespace

bool SentenceLine::findCommas(int n) const {
    // Sixteen characters at a time rather than a test on each: commas come every few.
    const char* const text = text_.data();
    const size_t size = text_.size();
    size_t i = scanned_;
    int count = commaCount_;
    while (count < n && count < kKeptCommas && i < size) {
        for (unsigned bits = commaMask(text, size, i); bits != 0 && count < kKeptCommas; bits &= bits - 1)
            commas_[static_cast<size_t>(count++)] = i + static_cast<size_t>(std::countr_zero(bits));
        i = std::min(i + 16, size);
    }
    commaCount_ = count;
    scanned_ = i;
    return count >= n;
}

std::optional<FieldScanner> SentenceLine::fieldFarOn(int n) const {
    size_t pos = 0;
    if (n >= 1) {
        const int kept = std::min(n, kKeptCommas);
        if (!findCommas(kept)) return std::nullopt;
        pos = commas_[static_cast<size_t>(kept - 1)] + 1;
        for (int k = kKeptCommas; k < n; ++k) {
            pos = text_.find(',', pos);
            if (pos == std::string_view::npos) return std::nullopt;
            ++pos;
        }
    }
    if (pos >= text_.size()) return std::nullopt;
    return FieldScanner(text_.substr(pos));
}

SplitFields::SplitFields(std::string_view text) {
    size_t start = 0;
    // Ends the field that begins at `start` at `end`, keeping it when it is not empty; whether
    // there is room for more.
    auto cut = [&](size_t end) {
        if (end > start) fields_[count_++] = text.substr(start, std::min(end - start, kMaxFieldLength));
        start = end + 1;
        return count_ < kCapacity;
    };
    const char* const p = text.data();
    bool room = true;
    for (size_t i = 0; room && i < text.size(); i += 16) {
        for (unsigned bits = commaMask(p, text.size(), i); room && bits != 0; bits &= bits - 1)
            room = cut(i + static_cast<size_t>(std::countr_zero(bits)));
    }
    if (room) cut(text.size());
}

std::optional<std::string_view> SplitFields::operator[](size_t i) const {
    if (i >= count_) return std::nullopt;
    return fields_[i];
}

namespace {

// XOR of n bytes, eight at a time: the order of the bytes does not change an XOR.
unsigned xorOfBytes(const char* p, size_t n) {
    uint64_t wide = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        wide ^= word;
    }
    if (const size_t left = n - i; left > 0) {
        uint64_t word;
        if (n >= 8) {
            // The last eight bytes again, those already taken shifted out (the ones loaded first
            // are the low ones on a little-endian machine, the high ones otherwise).
            std::memcpy(&word, p + n - 8, sizeof word);
            if constexpr (std::endian::native == std::endian::little) word >>= 8 * (8 - left);
            else word <<= 8 * (8 - left);
        } else {
            word = 0;
            std::memcpy(&word, p, n);
        }
        wide ^= word;
    }
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    wide ^= wide >> 8;
    return static_cast<unsigned>(wide & 0xffu);
}

}  // namespace

bool checksumAcceptable(std::string_view line) {
    if (line.empty() || line.front() != '$') return true;
    const size_t star = line.find('*');
    if (star == std::string_view::npos || star + 2 >= line.size()) return true;
    const int hi = hexValue(line[star + 1]);
    const int lo = hexValue(line[star + 2]);
    if (hi < 0 || lo < 0) return true;
    return xorOfBytes(line.data() + 1, star - 1) == static_cast<unsigned>(hi * 16 + lo);
}

}  // namespace qv::nav

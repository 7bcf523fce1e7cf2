#include "common/sentences/SentenceScanner.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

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

bool FieldScanner::readFloat(float& out) {
    skipSpace();
    const size_t len = numberLength();
    if (len == 0 || !parseNumber(rest_.substr(0, len), out)) return false;
    rest_.remove_prefix(len);
    return true;
}

bool FieldScanner::readDouble(double& out) {
    skipSpace();
    const size_t len = numberLength();
    if (len == 0 || !parseNumber(rest_.substr(0, len), out)) return false;
    rest_.remove_prefix(len);
    return true;
}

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

bool SentenceLine::findCommas(int n) const {
    // Fields are short: a plain walk beats a library search per comma.
    const size_t size = text_.size();
    size_t i = scanned_;
    while (commaCount_ < n && commaCount_ < kKeptCommas && i < size) {
        if (text_[i] == ',') commas_[static_cast<size_t>(commaCount_++)] = i;
        ++i;
    }
    scanned_ = i;
    return commaCount_ >= n;
}

std::optional<FieldScanner> SentenceLine::field(int n) const {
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
    while (start <= text.size() && count_ < kCapacity) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) fields_[count_++] = text.substr(start, std::min(end - start, kMaxFieldLength));
        start = end + 1;
    }
}

std::optional<std::string_view> SplitFields::operator[](size_t i) const {
    if (i >= count_) return std::nullopt;
    return fields_[i];
}

bool checksumAcceptable(std::string_view line) {
    if (line.empty() || line.front() != '$') return true;
    const size_t star = line.find('*');
    if (star == std::string_view::npos || star + 2 >= line.size()) return true;
    const int hi = hexValue(line[star + 1]);
    const int lo = hexValue(line[star + 2]);
    if (hi < 0 || lo < 0) return true;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
    return sum == static_cast<unsigned>(hi * 16 + lo);
}

}  // namespace qv::nav

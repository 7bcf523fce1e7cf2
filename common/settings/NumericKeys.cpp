/*
 * Finds the table row that rules a settings key and tells whether a number lies in that row's
 * range. A lookup reduces the section and key to a shape, takes the rows filed under that shape,
 * and lets matchesPattern decide among them; rows with '*' or '?' are scanned one by one
 * afterwards. The index behind this is built from numericKeyTable() on the first lookup and keeps
 * pointers to its rows, so the table must stay in place for the life of the program.
 */
#include "common/settings/NumericKeys.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/settings/NumericKeyTable.h"

namespace qv::settings {

namespace {

// The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte can be.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The name with each number (and each "[a-b]" of a pattern) as '#', in lower case: the rows a
// name may match share its shape.
std::string shapeOf(std::string_view text) {
    // Both "SBSonar[1-3]" and "SBSonar2" become "sbsonar#", so they meet in one bucket. The shape
    // says nothing of the number itself: "SBSonar7" lands there too and is turned down later by
    // matchesPattern.
    std::string shape;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            const size_t end = text.find(']', i);
            if (end != std::string_view::npos) {
                shape += '#';
                i = end + 1;
                continue;
            }
        }
        if (isDigit(text[i])) {
            shape += '#';
            while (i < text.size() && isDigit(text[i])) ++i;
            continue;
        }
        shape += lower(text[i++]);
    }
    return shape;
}

// "[a-b]" at the start of text: its ends and its length.
bool rangeAt(std::string_view text, long& first, long& last, size_t& length) {
    if (text.empty() || text[0] != '[') return false;
    const size_t end = text.find(']');
    if (end == std::string_view::npos) return false;
    const std::string_view inner = text.substr(1, end - 1);
    const size_t dash = inner.find('-');
    if (dash == std::string_view::npos) return false;
    auto a = std::from_chars(inner.data(), inner.data() + dash, first);
    auto b = std::from_chars(inner.data() + dash + 1, inner.data() + inner.size(), last);
    // Both numbers must fill their side of the dash entirely, so "[1-3x]" is no range and
    // matchesPattern then compares its '[' as a plain character. length is set only on success.
    if (a.ec != std::errc() || b.ec != std::errc() || a.ptr != inner.data() + dash ||
        b.ptr != inner.data() + inner.size())
        return false;
    length = end + 1;
    return true;
}

std::string shortNumber(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

bool isWild(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

// The rows by the shape of their names; rows with '*' or '?' apart, tried after.
struct Index {
    std::unordered_map<std::string, std::vector<const NumericKey*>> byShape;
    std::vector<const NumericKey*> wild;
    Index() {
        for (const NumericKey& row : numericKeyTable()) {
            if (isWild(row.section) || isWild(row.key))
                wild.push_back(&row);
            else
                byShape[shapeOf(row.section) + '\n' + shapeOf(row.key)].push_back(&row);
        }
    }
};

}  // namespace

bool NumericKey::holds(double value) const {
    double low = lo;
    double high = hi;
    // The bounds are narrowed as a float value was: 0.1 read as a float is slightly above the
    // double 0.1, and would fall outside an upper end of 0.1 left as a double.
    if (type == NumberType::Float) {
        low = static_cast<float>(lo);
        high = static_cast<float>(hi);
    }
    // Written as a negated "inside" test so that NaN, for which every comparison is false, is
    // refused.
    if (!(value >= low && value <= high)) return false;
    return values.empty() || std::find(values.begin(), values.end(), value) != values.end();
}

std::string NumericKey::rangeText() const {
    if (values.empty()) {
        // A range from the smallest normal float to the largest one only means "positive", so it
        // is told in words instead of two extreme numbers.
        if (type == NumberType::Float && static_cast<float>(lo) == std::numeric_limits<float>::min() &&
            static_cast<float>(hi) == std::numeric_limits<float>::max())
            return "above 0";
        if (type == NumberType::Float)
            return shortNumber(static_cast<float>(lo)) + ".." + shortNumber(static_cast<float>(hi));
        return shortNumber(lo) + ".." + shortNumber(hi);
    }
    std::string text;
    for (int32_t v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
    return text;
}

std::span<const NumericKey> numericKeys() { return numericKeyTable(); }

bool matchesPattern(std::string_view pattern, std::string_view name) {
    size_t p = 0;
    size_t n = 0;
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            // Any run of characters, the shortest first.
            for (size_t k = n; k <= name.size(); ++k)
                if (matchesPattern(pattern.substr(p + 1), name.substr(k))) return true;
            return false;
        }
        long first = 0;
        long last = 0;
        size_t length = 0;
        if (rangeAt(pattern.substr(p), first, last, length)) {
            // The whole run of digits is taken as one number, so "[1-3]" does not accept the "1"
            // of "12". Leading zeros are allowed: "03" counts as 3.
            size_t digits = 0;
            while (n + digits < name.size() && isDigit(name[n + digits])) ++digits;
            // Nine digits fit even a 32-bit long, so the conversion below cannot overflow.
            if (digits == 0 || digits > 9) return false;
            long number = 0;
            std::from_chars(name.data() + n, name.data() + n + digits, number);
            if (number < first || number > last) return false;
            p += length;
            n += digits;
            continue;
        }
        if (n >= name.size() || (pattern[p] != '?' && lower(pattern[p]) != lower(name[n]))) return false;
        ++p;
        ++n;
    }
    return n == name.size();
}

size_t patternNameCount(std::string_view pattern) {
    if (isWild(pattern)) return 0;
    size_t count = 1;
    for (size_t p = 0; p < pattern.size();) {
        long first = 0;
        long last = 0;
        size_t length = 0;
        if (rangeAt(pattern.substr(p), first, last, length)) {
            // Both ends count. For "SBSonar[0-3]_[0-7]" count goes from 1 to 4 to 32.
            count *= static_cast<size_t>(last - first + 1);
            p += length;
        } else {
            ++p;
        }
    }
    return count;
}

const NumericKey* findNumericKey(std::string_view section, std::string_view key, std::string_view variant) {
    // Built once, even when several threads make the first call together, and only read
    // afterwards, so lookups need no lock.
    static const Index index;
    auto matches = [&](const NumericKey* row) {
        // The variant is compared exactly, case included: a row with a named variant is not found
        // when the caller names none.
        return row->variant == variant && matchesPattern(row->section, section) && matchesPattern(row->key, key);
    };
    const auto it = index.byShape.find(shapeOf(section) + '\n' + shapeOf(key));
    if (it != index.byShape.end())
        for (const NumericKey* row : it->second)
            if (matches(row)) return row;
    for (const NumericKey* row : index.wild)
        if (matches(row)) return row;
    return nullptr;
}

}  // namespace qv::settings

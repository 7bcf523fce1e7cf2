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
    bool readInt(int& out, int width = 0);
    // "%f" and "%lf"; plain decimal numbers only (no "inf", "nan" or hexadecimal forms).
    bool readFloat(float& out);
    bool readDouble(double& out);
    // "%c": the next character, whatever it is.
    bool readChar(char& out);
    // A literal in the format: the text must continue with exactly these characters.
    bool literal(std::string_view text);
    // "%2d%2d%f", the hhmmss.sss form of a time of day.
    bool readTime(int& hour, int& minute, float& second);

    std::string_view rest() const { return rest_; }

private:
    void skipSpace();
    // Length of the longest decimal number at the front of rest_, 0 when there is none.
    size_t numberLength() const;
    // "%f" for float and double alike.
    template <typename T>
    bool readReal(T& out);

    std::string_view rest_;
};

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

    std::string_view text() const { return text_; }
    // The text after the n-th comma (n >= 1); none when there is no such comma or nothing
    // at all follows it.
    std::optional<FieldScanner> field(int n) const {
        // Parsers read field after field: once the commas are found, a field is one look-up.
        if (n >= 1 && n <= commaCount_) {
            const size_t pos = commas_[static_cast<size_t>(n - 1)] + 1;
            if (pos >= text_.size()) return std::nullopt;
            return FieldScanner(text_.substr(pos));
        }
        return fieldFarOn(n);
    }

private:
    // field() where the commas up to it are still to be found, or it lies past the kept ones.
    std::optional<FieldScanner> fieldFarOn(int n) const;
    // Finds commas up to the n-th (or the end of the line); whether there are n.
    bool findCommas(int n) const;

    std::string_view text_;
    // Only the first commaCount_ are ever read: left uninitialised, a line costs no clearing.
    mutable std::array<size_t, kKeptCommas> commas_;
    mutable int commaCount_ = 0;  // found so far
    mutable size_t scanned_ = 0;  // the line is searched up to here
};

// The line cut at its commas into non-empty fields of at most 50 characters; field 0 is the
// sentence tag. Fields past the capacity are not kept.
class SplitFields {
public:
    static constexpr size_t kCapacity = 24;
    static constexpr size_t kMaxFieldLength = 50;

    explicit SplitFields(std::string_view text);
    size_t size() const { return count_; }
    // The field, or none when the line has fewer fields.
    std::optional<std::string_view> operator[](size_t i) const;

private:
    std::array<std::string_view, kCapacity> fields_{};
    size_t count_ = 0;
};

// NMEA checksum: XOR of the characters between '$' and '*'. A line whose '*' is followed by
// two hexadecimal digits that do not match it is corrupt; a line without them carries no
// checksum and passes.
bool checksumAcceptable(std::string_view line);

}  // namespace qv::nav

/*
 * Formats depth, altitude and heading as text lines, giving no line for values that cannot be
 * sent. Each function checks its value, has fixed turn it into digits and then adds the
 * surrounding fields. The checksummed sentences go through withChecksum, which also applies the
 * length limit. Nothing is shared or kept between calls.
 */
#include "navigation/serialout/SerialOutputSentences.h"

#include <charconv>
#include <cmath>

namespace qv {

namespace {

constexpr double kFeetPerMetre = 3.28084;
constexpr double kFathomsPerMetre = 0.54681;
constexpr double kLargestAltitude = 99.999;

// "%.<precision>f" of a finite, non-negative value, padded on the left with `pad` to `width`
// characters, in the C locale whatever locale the program runs in. Longer than a line: none.
std::optional<std::string> fixed(double value, int precision, size_t width = 0, char pad = ' ') {
    char digits[kSerialOutputLineLimit + 1];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    // to_chars reports an error when the digits do not fit the buffer. A value such as 1e70 does
    // fit, with 73 characters, and is refused later by bounded once the other fields are added.
    if (error != std::errc()) return std::nullopt;
    std::string text(digits, end);
    if (text.size() < width) text.insert(0, width - text.size(), pad);
    return text;
}

bool usable(double v) { return std::isfinite(v) && v >= 0.0; }

std::optional<std::string> bounded(std::string line) {
    if (line.size() > kSerialOutputLineLimit) return std::nullopt;
    return line;
}

}  // namespace

std::optional<std::string> withChecksum(std::string_view sentence) {
    unsigned sum = 0;
    // A leading '$' is left out of the sum: "$AB" gives 41 xor 42 = 03 in hexadecimal, so the line
    // ends in "*03". The cast below keeps characters above 127 from being sign-extended.
    for (char c : sentence.substr(sentence.empty() || sentence.front() != '$' ? 0 : 1))
        sum ^= static_cast<unsigned char>(c);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line(sentence);
    line += '*';
    line += kHex[(sum >> 4) & 0xF];
    line += kHex[sum & 0xF];
    line += "\r\n";
    return bounded(std::move(line));
}

std::optional<std::string> depthSentence(double metres) {
    if (!usable(metres)) return std::nullopt;
    const auto depth = fixed(metres, 1);
    if (!depth) return std::nullopt;
    return withChecksum("$RKDPT," + *depth + ",0.0,0.0");
}

std::optional<std::string> depthLine(double metres) {
    if (!usable(metres)) return std::nullopt;
    // The width is a minimum: 12.34 gives "012.3", but 1234.5 gives the six characters "1234.5".
    const auto depth = fixed(metres, 1, 5, '0');
    if (!depth) return std::nullopt;
    return bounded("000,000.0," + *depth + ",0,0,0\r\n");
}

std::optional<std::string> depthBelowTransducerSentence(double metres) {
    if (!usable(metres)) return std::nullopt;
    // Each unit is converted from the unrounded metres: 10 m gives 32.8 feet and 5.5 fathoms.
    const auto feet = fixed(metres * kFeetPerMetre, 1);
    const auto m = fixed(metres, 1);
    const auto fathoms = fixed(metres * kFathomsPerMetre, 1);
    if (!feet || !m || !fathoms) return std::nullopt;
    return withChecksum("$RKDBT," + *feet + ",f," + *m + ",M," + *fathoms + ",F");
}

std::optional<std::string> altitudeLine(double metres) {
    if (!usable(metres)) return std::nullopt;
    // fixed would pad zero with a space, as " 0.000".
    if (metres == 0.0) return std::string("00.000m\r\n");
    // The cap keeps the field at six characters: 99.9996 would otherwise round to "100.000".
    if (metres > kLargestAltitude) return std::string("99.999m\r\n");
    const auto altitude = fixed(metres, 3, 6, ' ');
    if (!altitude) return std::nullopt;
    return *altitude + "m\r\n";
}

std::optional<std::string> headingSentence(double degrees) {
    // Both ends are accepted, and 359.996 rounds to "360.00".
    if (!std::isfinite(degrees) || degrees < 0.0 || degrees > 360.0) return std::nullopt;
    const auto heading = fixed(degrees, 2);
    if (!heading) return std::nullopt;
    return withChecksum("$RKHDG," + *heading + ",,,,");
}

}  // namespace qv

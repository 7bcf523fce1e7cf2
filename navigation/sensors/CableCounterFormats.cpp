/*
 * Decodes one text line from a cable counter into a reading, using the rule chosen by a numeric
 * format code. parseCableCounterLine finds the table row, checks the minimum length and runs the
 * row's rule on a fresh reading. Most rules look for a marker character, check the text around it
 * and read numbers at fixed offsets from there, so leading characters before the marker are
 * tolerated. A rule returns false when the layout does not fit; a value that reads but is not
 * usable is instead kept with its valid flag at 0.
 */
#include "navigation/sensors/CableCounterFormats.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace qv {

namespace {

constexpr float kMetresPerFoot = 0.3048f;

// The number at `at` of a NUL-terminated copy of the line. strtof reads as "%f" does and,
// unlike sscanf, has a defined result for any input.
bool numberAt(const std::string& text, size_t at, float& out, size_t* end = nullptr) {
    // Leading white space is skipped and text behind the number is ignored: "12.5M" read from 0
    // gives 12.5 and sets end to 4. The bounds check comes first because at may lie past the end
    // of the text.
    if (at >= text.size()) return false;
    const char* start = text.c_str() + at;
    char* stop = nullptr;
    out = std::strtof(start, &stop);
    if (stop == start) return false;
    if (end) *end = static_cast<size_t>(stop - text.c_str());
    return true;
}

// Three numbers separated by commas ("%f,%f,%f").
bool threeNumbersAt(const std::string& text, size_t at, float (&out)[3]) {
    for (int i = 0; i < 3; ++i) {
        size_t end = 0;
        if (!numberAt(text, at, out[i], &end)) return false;
        if (i < 2) {
            // The comma must follow the number directly, so a blank before it fails, while blanks
            // after it are skipped by strtof. What follows the third number is not checked.
            if (end >= text.size() || text[end] != ',') return false;
            at = end + 1;
        }
    }
    return true;
}

// At least `count` characters from `at` to the end of the line.
bool remaining(std::string_view line, size_t at, size_t count) { return at != std::string_view::npos && line.size() - at >= count; }

// A line carries one value: "L=12.5" sets the cable out, "S=12.5" the second value, and the other
// keeps its initial state. The first L or S in the line decides, so an earlier one without '='
// behind it rejects the line.
bool macArtney(std::string_view line, CableCounterReading& r) {
    const size_t at = line.find_first_of("LS");
    if (at == std::string_view::npos || at + 1 >= line.size() || line[at + 1] != '=') return false;
    float v = 0;
    if (!numberAt(std::string(line), at + 2, v)) return false;
    if (line[at] == 'L') {
        r.cableOut = v;
        r.cableOutValid = 1;
    } else {
        r.secondValue = v;
        r.secondValueValid = 1;
    }
    return true;
}

// Third, second and cable out, all valid.
void takeThree(const float (&v)[3], CableCounterReading& r) {
    r.thirdValue = v[0];
    r.secondValue = v[1];
    r.cableOut = v[2];
    r.thirdValueValid = r.secondValueValid = r.cableOutValid = 1;
}

bool lci90(std::string_view line, CableCounterReading& r) {
    const size_t at = line.find('R');
    // The call to remaining must stay first: it also rejects a marker that was not found, before
    // at is used as an offset.
    if (!remaining(line, at, 33) || line.substr(at + 1, 2) != "D,") return false;
    float v[3] = {};
    if (!threeNumbersAt(std::string(line), at + 3, v)) return false;
    takeThree(v, r);
    return true;
}

// Skips ten blanks and reads the number behind the tenth. Each blank counts by itself, so two in a
// row enclose an empty field.
bool hypack(std::string_view line, CableCounterReading& r) {
    size_t at = 0;
    for (int field = 0; field < 10; ++field) {
        const size_t blank = line.find(' ', at);
        if (blank == std::string_view::npos) return false;
        at = blank + 1;
    }
    float v = 0;
    if (!numberAt(std::string(line), at, v)) return false;
    r.cableOut = v;
    r.cableOutValid = 1;
    return true;
}

// The two characters after '$' may be anything. A negative number is accepted and stored, but
// marked not valid: "$YXXDR,D,-3.5" gives -3.5 with flag 0.
bool transducerSentence(std::string_view line, CableCounterReading& r) {
    const size_t at = line.find('$');
    if (!remaining(line, at, 10) || line.substr(at + 3, 6) != "XDR,D,") return false;
    float v = 0;
    if (!numberAt(std::string(line), at + 9, v)) return false;
    r.cableOut = v;
    r.cableOutValid = v >= 0 ? 1 : 0;
    return true;
}

// The sign is read apart from the number and goes into the flag, not the value: ":-12" stores 12
// with cableOutValid 0.
bool tcount(std::string_view line, CableCounterReading& r) {
    const size_t at = line.find(':');
    if (at == std::string_view::npos || at + 1 >= line.size()) return false;
    const char sign = line[at + 1];
    if (sign != '+' && sign != '-') return false;
    float v = 0;
    if (!numberAt(std::string(line), at + 2, v)) return false;
    r.cableOut = v;
    r.cableOutValid = sign == '+' ? 1 : 0;
    return true;
}

// The number starts at offset 4 from '$' and the unit letter sits at offset 11, which leaves seven
// columns for the number. "$CCA00100.0F" is 100 feet and becomes 30.48 metres. Another unit letter
// rejects the line before the reading is touched.
bool smartCableCounter(std::string_view line, CableCounterReading& r) {
    const size_t at = line.find('$');
    if (!remaining(line, at, 12) || line.substr(at + 1, 2) != "CC") return false;
    const char letter = line[at + 3];
    if (!((letter >= 'A' && letter <= 'D') || (letter >= 'a' && letter <= 'd'))) return false;
    float v = 0;
    if (!numberAt(std::string(line), at + 4, v)) return false;
    switch (line[at + 11]) {
    case 'F':
    case 'f': v *= kMetresPerFoot; break;
    case 'M':
    case 'm': break;
    default: return false;
    }
    r.cableOut = v;
    r.cableOutValid = v >= 0 ? 1 : 0;
    return true;
}

bool mrba(std::string_view line, CableCounterReading& r) {
    // Six comma-separated fields; after each comma a field must follow.
    size_t starts[6] = {0};
    // Records where each field begins. An empty field after a comma rejects the line; an empty
    // first field passes here and fails in strtol below.
    for (int field = 1; field < 6; ++field) {
        const size_t comma = line.find(',', starts[field - 1]);
        if (comma == std::string_view::npos || comma + 1 >= line.size() || line[comma + 1] == ',') return false;
        starts[field] = comma + 1;
    }
    const std::string text(line);
    char* stop = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise reject
    // a good line.
    errno = 0;
    const long unit = std::strtol(text.c_str(), &stop, 10);
    if (stop == text.c_str() || errno == ERANGE || unit < 1 || unit > 32) return false;
    float v2 = 0, v4 = 0, v6 = 0;
    if (!numberAt(text, starts[1], v2) || !numberAt(text, starts[3], v4) || !numberAt(text, starts[5], v6))
        return false;
    // The second, fourth and sixth fields hold the values; here cable out is the middle one,
    // unlike in takeThree.
    r.thirdValue = v2;
    r.cableOut = v4;
    r.secondValue = v6;
    r.thirdValueValid = r.cableOutValid = r.secondValueValid = 1;
    return true;
}

// The two characters at offsets 2 and 3 from the marker are not checked. The numbers start at
// offset 31, well inside the 61 characters required.
bool lci80(std::string_view line, CableCounterReading& r) {
    const size_t at = line.find('\x1e');
    if (!remaining(line, at, 61) || line[at + 1] != '\x01' || line.substr(at + 4, 3) != "RD,") return false;
    float v[3] = {};
    if (!threeNumbersAt(std::string(line), at + 31, v)) return false;
    takeThree(v, r);
    return true;
}

bool dynapar(std::string_view line, CableCounterReading& r) {
    const size_t at = line.find('C');
    if (!remaining(line, at, 13) || line[at + 1] != 'o' || line[at + 2] != '.') return false;
    float v = 0;
    // Reading starts behind the dot of "Co.", so that dot is not taken for a decimal point.
    if (!numberAt(std::string(line), at + 3, v)) return false;
    r.cableOut = v;
    r.cableOutValid = 1;
    return true;
}

// Each row holds the code, the display name, the shortest line accepted and the rule. Codes must
// be unique, since the search stops at the first match.
constexpr CableCounterFormat kFormats[] = {
    {2, "MacArtney MK2", 5, macArtney},
    {3, "LCI-90", 34, lci90},
    {4, "Hypack", 49, hypack},
    {5, "$--XDR,D", 10, transducerSentence},
    {6, "TCount", 4, tcount},
    {7, "HC - Smart Cable Counter", 12, smartCableCounter},
    {8, "MRBA Custom 3PS SD-41", 10, mrba},
    {9, "LCI-80", 62, lci80},
    {10, "Dynapar Max Count 2", 14, dynapar},
};

const CableCounterFormat* formatOf(int code) {
    for (const CableCounterFormat& f : kFormats)
        if (f.code == code) return &f;
    return nullptr;
}

}  // namespace

// The span views the static table and stays valid for the whole run.
std::span<const CableCounterFormat> cableCounterFormats() { return kFormats; }

// Codes 0 and 1 have names but no table row, so parseCableCounterLine returns nullopt for them. An
// unknown code gives an empty name.
std::string_view cableCounterFormatName(int code) {
    if (code == 0) return "Manual";
    if (code == 1) return "Playback";
    const CableCounterFormat* f = formatOf(code);
    return f ? std::string_view(f->name) : std::string_view();
}

std::optional<CableCounterReading> parseCableCounterLine(int code, std::string_view line) {
    const CableCounterFormat* f = formatOf(code);
    if (!f || line.size() < f->shortestLine) return std::nullopt;
    // A new reading for each line means no value or flag carries over from an earlier one.
    CableCounterReading r;
    if (!f->rule(line, r)) return std::nullopt;
    return r;
}

}  // namespace qv

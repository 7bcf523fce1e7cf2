#include "core/app/RangeParse.h"

#include <cctype>
#include <optional>

#include "core/app/ClampedParse.h"

namespace qv {

namespace {

enum class Conversion { None, Integer, Real };

bool blank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Matches the format's literal text against the start of the text; returns the conversion it
// ends with and leaves `text` at the number. None when the text does not fit or the format
// has no single conversion ("%%" is a literal per cent sign).
Conversion matchFormat(std::string_view format, std::string_view& text) {
    size_t f = 0, t = 0;
    while (f < format.size()) {
        const char c = format[f];
        if (blank(c)) {
            while (f < format.size() && blank(format[f])) ++f;
            while (t < text.size() && blank(text[t])) ++t;
            continue;
        }
        if (c == '%' && f + 1 < format.size() && format[f + 1] != '%') {
            size_t k = f + 1;
            if (format[k] == 'l') ++k;
            if (k >= format.size()) return Conversion::None;
            Conversion conversion = Conversion::None;
            switch (format[k]) {
            case 'd': case 'i': case 'u': conversion = Conversion::Integer; break;
            case 'f': case 'e': case 'g': conversion = Conversion::Real; break;
            default: return Conversion::None;
            }
            // A second conversion would need a second value.
            if (format.find('%', k + 1) != std::string_view::npos &&
                format.substr(k + 1).find("%%") != format.substr(k + 1).find('%'))
                return Conversion::None;
            text.remove_prefix(t);
            return conversion;
        }
        if (c == '%') ++f;  // "%%"
        if (t >= text.size() || text[t] != format[f]) return Conversion::None;
        ++f;
        ++t;
    }
    return Conversion::None;
}

}  // namespace

IntInRange parseIntInRange(std::string_view text, std::string_view format, int min, int max) {
    if (matchFormat(format, text) != Conversion::Integer) return {};
    const std::optional<int> value = parseClampedInt(text, min, max);
    if (!value) return {};
    return {*value, true};
}

FloatInRange parseFloatInRange(std::string_view text, std::string_view format, float min, float max) {
    if (matchFormat(format, text) != Conversion::Real) return {};
    const std::optional<float> value = parseClampedFloat(text, min, max);
    if (!value) return {};
    return {*value, true};
}

}  // namespace qv

#pragma once
// The cable counters' line formats, one rule per parser code (2..10), as the layback dialog
// lists them: a line shorter than the code's shortest line, or one that breaks its rule,
// gives nothing; codes 0 ("Manual"), 1 ("Playback") and any other give nothing.
//
// Numbers read as the C library reads them (blanks before them skipped, text after them
// ignored).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qv {

struct CableCounterReading {
    float cableOut = 0;  // metres
    float secondValue = 0;
    float thirdValue = 0;
    int16_t cableOutValid = 0;
    int16_t secondValueValid = 0;
    int16_t thirdValueValid = 0;
};

struct CableCounterFormat {
    int code;
    const char* name;     // as the layback dialog lists it
    size_t shortestLine;  // in characters
    bool (*rule)(std::string_view line, CableCounterReading& out);
};

// The nine formats, codes 2..10 in order.
std::span<const CableCounterFormat> cableCounterFormats();
// The name of a parser code: "Manual" (0), "Playback" (1), a format's name, else empty.
std::string_view cableCounterFormatName(int code);

std::optional<CableCounterReading> parseCableCounterLine(int code, std::string_view line);

}  // namespace qv

#include "navigation/sensors/ModemScreenParser.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace qv {

namespace {

struct FigurePlace {
    char row;
    char column;      // '3' for column 30, '5' for column 50
    size_t needed;    // characters from the figure's start
    bool integer;
    uint32_t weight;
};

constexpr FigurePlace kPlaces[] = {
    {'5', '3', 4, false, 1}, {'5', '5', 6, false, 2},  {'6', '3', 5, false, 4},
    {'6', '5', 5, false, 8}, {'9', '3', 5, true, 16},  {'9', '5', 5, true, 32},
};

constexpr uint32_t kAllFigures = 63;
constexpr size_t kColumnMarkLength = 4;  // ";30H" or ";50H"
constexpr size_t kSkipWhenShort = 5;

const FigurePlace* placeOf(char row, char column) {
    for (const FigurePlace& p : kPlaces)
        if (p.row == row && p.column == column) return &p;
    return nullptr;
}

// The figure at the start of text (a bounded copy, so no read passes the bytes given).
bool readFigure(std::string_view text, const FigurePlace& place, ModemLinkFigures& figures) {
    const std::string copy(text);
    char* end = nullptr;
    if (place.integer) {
        errno = 0;
        const long v = std::strtol(copy.c_str(), &end, 10);
        if (end == copy.c_str() || errno == ERANGE || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max())
            return false;
        (place.weight == 16 ? figures.uplinkRate : figures.downlinkRate) = static_cast<int32_t>(v);
        return true;
    }
    const float v = std::strtof(copy.c_str(), &end);
    if (end == copy.c_str()) return false;
    switch (place.weight) {
    case 1: figures.uplinkSnr = v; break;
    case 2: figures.downlinkSnr = v; break;
    case 4: figures.uplinkAttenuation = v; break;
    default: figures.downlinkAttenuation = v; break;
    }
    return true;
}

}  // namespace

ModemScreen parseModemScreen(std::string_view bytes, ModemLinkFigures& figures) {
    uint32_t tally = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != '1') {
            ++i;
            continue;
        }
        // A row digit with room for the column mark after it; near the end of the bytes the
        // screen is cut off.
        if (bytes.size() - i < 2 + kColumnMarkLength) break;
        const char row = bytes[i + 1];
        if (row != '5' && row != '6' && row != '9') {
            ++i;
            continue;
        }
        const std::string_view mark = bytes.substr(i + 2, kColumnMarkLength);
        if (mark != ";30H" && mark != ";50H") {
            ++i;
            continue;
        }
        const FigurePlace* place = placeOf(row, mark[1]);
        const size_t afterMark = i + 2 + kColumnMarkLength;
        const size_t start = place->column == '3' ? afterMark + 3 : afterMark;
        if (start > bytes.size() || bytes.size() - start < place->needed) {
            i += kSkipWhenShort;
            continue;
        }
        const std::string_view figure = bytes.substr(start);
        if (figure.starts_with("NA")) {
            figures = ModemLinkFigures{};
            return ModemScreen::NotAvailable;
        }
        if (readFigure(figure.substr(0, 32), *place, figures)) {
            // Each figure counts once, however often a screen repeats it.
            tally |= place->weight;
            if (tally == kAllFigures) return ModemScreen::Complete;
            i = start;
        } else {
            i = afterMark;
        }
    }
    return ModemScreen::Incomplete;
}

}  // namespace qv

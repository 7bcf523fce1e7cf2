/*
 * Builds the colour tables, starting from a grey ramp that a palette text then overwrites in
 * place. applyFile loads a bounded block of bytes and hands it to applyText, which splits it into
 * lines, has readNumbers parse each one and interpolates between successive points. Entries
 * written before a rejected line keep their new colours.
 */
#include "display/views/WaterfallPalette.h"

#include <cstdio>
#include <vector>

#include "platform/RegularFile.h"

namespace qv {

namespace {

constexpr size_t kMaxFileBytes = size_t{64} * 1024;

// Up to four whole numbers of one line; a number that overflows or is followed by anything
// but blanks counts as not read.
int readNumbers(std::string_view line, long (&out)[4]) {
    int count = 0;
    size_t i = 0;
    while (count < 4) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        bool negative = false;
        if (line[i] == '-' || line[i] == '+') {
            negative = line[i] == '-';
            ++i;
        }
        if (i >= line.size() || line[i] < '0' || line[i] > '9') break;
        long value = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
            // Further digits are consumed but no longer added, so the value stays below 1000000
            // and cannot overflow, yet remains far above 255 and applyText rejects it.
            if (value < 100000) value = value * 10 + (line[i] - '0');
            ++i;
        }
        out[count++] = negative ? -value : value;
    }
    return count;
}

}  // namespace

WaterfallPalette::WaterfallPalette() {
    for (int i = 0; i < 256; ++i) image[static_cast<size_t>(i)] = rgb(i, i, i);
    background = {kBackground, kMarkColour, kLightGrey, kRed};
}

void WaterfallPalette::applyText(std::string_view text) {
    int prevIndex = -1;
    int prev[3] = {0, 0, 0};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank lines separate groups of points in hand-made files; they end nothing.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        long v[4] = {0, 0, 0, 0};
        if (readNumbers(line, v) != 4) return;
        for (long x : v) {
            if (x < 0 || x > 255) return;
        }
        const int index = static_cast<int>(v[0]);
        const int colour[3] = {static_cast<int>(v[1]), static_cast<int>(v[2]),
                               static_cast<int>(v[3])};
        // The span is at least 1 here, so the division is defined. After point 0 (0, 0, 0), point
        // 4 (100, 200, 40) gives entry 1 the colour (25, 50, 10).
        if (index > prevIndex) {
            const int span = index - prevIndex;
            for (int i = prevIndex + 1; i <= index; ++i) {
                const int b = i - prevIndex;
                int c[3];
                for (int k = 0; k < 3; ++k) c[k] = (b * colour[k] + (index - i) * prev[k]) / span;
                image[static_cast<size_t>(i)] = rgb(c[0], c[1], c[2]);
            }
        }
        // A point that does not advance writes no entry but still becomes the new start: after 200
        // then 100, a point at 150 refills 101 to 150.
        prevIndex = index;
        for (int k = 0; k < 3; ++k) prev[k] = colour[k];
    }
}

void WaterfallPalette::applyFile(const std::string& nativePath) {
    std::FILE* f = platform::openRegularStream(nativePath);
    if (!f) return;
    std::vector<char> bytes(kMaxFileBytes);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // The buffer has no terminator, so the view carries the count actually read; an empty file
    // changes nothing.
    applyText(std::string_view(bytes.data(), got));
}

}  // namespace qv

#pragma once
// The position texts of the status bar: by the document's coordinate kind, X/Y in millimetres
// (1), latitude and longitude in ten-thousandths of an arc minute (2) or X/Y in decimetres (3);
// any other kind has no position.

#include <cstdint>
#include <string>

namespace qv {

struct PositionTexts {
    std::string first;   // X, or the longitude
    std::string second;  // Y, or the latitude
};

// firstFormat and secondFormat, when given, replace the longitude and latitude formats; each
// takes the degrees (int), the minutes (double) and the hemisphere letter (text).
PositionTexts formatPosition(int kind, int32_t x, int32_t y, const char* firstFormat = nullptr,
                             const char* secondFormat = nullptr);

}  // namespace qv

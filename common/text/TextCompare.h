#pragma once
// Comparison of the fixed words the program recognises in text typed by people.

#include <cctype>
#include <string_view>

namespace qv {

// Equal without regard to ASCII case.
inline bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace qv

/*
 * Decides whether a text can serve as a single file or folder name, and compares names without
 * regard to case.
 */
#include "dialogs/survey/SurveyNames.h"

#include <cctype>

namespace qv {

bool isUsableName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSurveyNameChars) return false;
    if (name == "." || name == "..") return false;
    const char first = name.front(), last = name.back();
    if (first == '.' || first == ' ' || last == '.' || last == ' ') return false;
    for (char c : name) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed and be
        // refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\' || c == '/') return false;
    }
    return true;
}

std::string usableNameOrEmpty(std::string_view name) {
    return isUsableName(name) ? std::string(name) : std::string();
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // tolower needs a value in the unsigned char range; letters are compared byte by byte.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace qv

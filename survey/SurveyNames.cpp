#include "survey/SurveyNames.h"

namespace qv {

bool isUsableName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSurveyNameChars) return false;
    if (name == "." || name == "..") return false;
    const char first = name.front(), last = name.back();
    if (first == '.' || first == ' ' || last == '.' || last == ' ') return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\' || c == '/') return false;
    }
    return true;
}

std::string usableNameOrEmpty(std::string_view name) {
    return isUsableName(name) ? std::string(name) : std::string();
}

}  // namespace qv

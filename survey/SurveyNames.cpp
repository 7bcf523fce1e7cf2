#include "survey/SurveyNames.h"

namespace qv {

std::string_view unusableNameReason(std::string_view name) {
    if (name.empty()) return "No File Name";
    if (name.size() > kMaxSurveyNameChars) return "File Name Longer Than 127 Bytes";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "File Name Holds A Control Character";
        if (c == '\\') return "File Name Holds A Backslash";
        if (c == '/') return "File Name Holds A Slash";
    }
    // "." and ".." among them.
    if (name.front() == '.') return "File Name Begins With A Dot";
    if (name.front() == ' ') return "File Name Begins With A Blank";
    if (name.back() == '.') return "File Name Ends With A Dot";
    if (name.back() == ' ') return "File Name Ends With A Blank";
    return {};
}

bool isUsableName(std::string_view name) { return unusableNameReason(name).empty(); }

std::string usableNameOrEmpty(std::string_view name) {
    return isUsableName(name) ? std::string(name) : std::string();
}

}  // namespace qv

/*
 * Runs the checks in a fixed order and gives the first failure as text; the yes/no test and the
 * name-or-empty filter both go through that text, so the three cannot disagree.
 */
#include "survey/SurveyNames.h"

namespace qv {

namespace {

// The name must not be empty, since front() and back() need a character. Each text starts with a
// blank, so the noun can go straight before it: ".." gives "File Name Begins With A Dot".
std::string_view reasonWithoutNoun(std::string_view name) {
    if (name.size() > kMaxSurveyNameChars) return " Name Longer Than 127 Bytes";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return " Name Holds A Control Character";
        if (c == '\\') return " Name Holds A Backslash";
        if (c == '/') return " Name Holds A Slash";
    }
    // "." and ".." among them.
    if (name.front() == '.') return " Name Begins With A Dot";
    if (name.front() == ' ') return " Name Begins With A Blank";
    if (name.back() == '.') return " Name Ends With A Dot";
    if (name.back() == ' ') return " Name Ends With A Blank";
    return {};
}

}  // namespace

std::string unusableNameReason(std::string_view name, std::string_view noun) {
    if (name.empty()) return "No " + std::string(noun) + " Name";
    const std::string_view why = reasonWithoutNoun(name);
    return why.empty() ? std::string() : std::string(noun) + std::string(why);
}

bool isUsableName(std::string_view name) { return unusableNameReason(name).empty(); }

std::string usableNameOrEmpty(std::string_view name) {
    return isUsableName(name) ? std::string(name) : std::string();
}

}  // namespace qv

/*
 * Two guards on names that become record files: isPlainRecordName accepts or refuses a name as it
 * stands, plainRecordName repairs one by dropping characters. The length limit of the first is
 * worked out from the output kinds' endings.
 */
#include "core/settings/RecordFileName.h"

#include <algorithm>
#include <climits>

#include "core/settings/StorageKinds.h"

namespace qv::naming {

namespace {

bool isControl(char ch) {
    // Where char is signed, a byte from 0x80 up is negative and would count as below 0x20 without
    // the cast.
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7F;
}

}  // namespace

size_t longestRecordEnding() {
    size_t longest = 0;
    for (std::string_view ending : kOutputKindEndings) longest = std::max(longest, ending.size());
    return longest;
}

size_t maxRecordNameBytes() { return NAME_MAX - longestRecordEnding() - kRecordNameCounterRoom; }

bool isPlainRecordName(std::string_view name) {
    if (name.size() > maxRecordNameBytes()) return false;
    for (char ch : name)
        if (ch == '\\' || ch == '/' || isControl(ch)) return false;
    return name.find("..") == std::string_view::npos;
}

std::string plainRecordName(std::string_view name) {
    std::string kept;
    for (char ch : name) {
        if (isControl(ch)) continue;
        if (std::string_view("\\/:*?\"<>|").find(ch) != std::string_view::npos) continue;
        kept.push_back(ch);
    }
    // ".." goes wherever it stands, also where dropping one pair makes another.
    for (size_t at = kept.find(".."); at != std::string::npos; at = kept.find("..")) kept.erase(at, 2);
    const auto trimmed = [](char ch) { return ch == ' ' || ch == '.'; };
    while (!kept.empty() && trimmed(kept.back())) kept.pop_back();
    size_t first = 0;
    while (first < kept.size() && trimmed(kept[first])) ++first;
    kept.erase(0, first);
    // Cutting can leave a blank or dot at the new end, so the end is trimmed once more afterwards.
    if (kept.size() > kMaxPlainNameChars) kept.resize(kMaxPlainNameChars);
    while (!kept.empty() && trimmed(kept.back())) kept.pop_back();
    return kept;
}

}  // namespace qv::naming

/*
 * Looks at INI text in two ways: single values come from the parsed document_, while whole
 * sections are cut line by line out of the raw text_. A caller gets the path from arrayFilePath,
 * reads the file with readFile, keeps the string and builds an ArrayFileText on it. The getters
 * work on that text alone and open no file.
 */
#include "bathymetry/state/ArrayFileText.h"

#include <cctype>
#include <iterator>

#include "common/settings/ProfileSection.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

namespace qv {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The name of a section header line ("[name]"), or nothing.
std::optional<std::string_view> headerName(std::string_view line) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // "[ ab ] x" has its ']' at index 5, so 4 characters are taken and trimmed to "ab"; what
    // follows the bracket is ignored.
    return trim(line.substr(1, close - 1));
}

}  // namespace

// text_ is a view, not a copy: the caller's characters must stay alive and unchanged as long as
// sectionLines may be called.
ArrayFileText::ArrayFileText(std::string_view text) : text_(text), document_(settings::IniDocument::parse(text)) {}

std::optional<std::string> ArrayFileText::readFile(const std::string& nativePath) {
    std::string text;
    if (platform::readRegularFile(nativePath, text, kMaxFileBytes) != platform::FileOpen::Ok) return std::nullopt;
    return text;
}

std::string ArrayFileText::string(std::string_view section, std::string_view key, std::string_view fallback) const {
    std::optional<std::string> v = document_.get(section, key);
    return v ? *v : std::string(fallback);
}

int32_t ArrayFileText::integer(std::string_view section, std::string_view key, int32_t fallback) const {
    std::optional<std::string> v = document_.get(section, key);
    if (!v) return fallback;
    return settings::parseSettingInt(*v).value_or(0);
}

float ArrayFileText::real(std::string_view section, std::string_view key, float fallback) const {
    std::optional<std::string> v = document_.get(section, key);
    if (!v) return fallback;
    // An unreadable value does not get the fallback: with a fallback of 30, an absent key gives 30
    // and "abc" gives 0.
    return settings::parseSettingFloat(*v).value_or(0.0f);
}

std::vector<std::string> ArrayFileText::sectionLines(std::string_view section) const {
    std::vector<std::string> lines;
    bool inside = false;
    bool seen = false;
    size_t used = 0;
    std::string_view rest = text_;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (const auto name = headerName(line)) {
            if (inside) break;  // the first section of a name is the one read
            inside = !seen && equalNoCase(*name, section);
            seen = seen || inside;
            continue;
        }
        if (!inside) continue;
        const std::string_view t = trim(line);
        if (t.empty() || t.front() == ';') continue;
        // The first line that no longer fits ends the read, even if a later, shorter one would
        // fit. A 10-character line counts 11.
        if (used + t.size() + 1 > kSectionChars) break;
        used += t.size() + 1;
        lines.emplace_back(t);
    }
    return lines;
}

std::string arrayFilePath(std::string_view folder, std::string_view fileName) {
    // At most one separator is removed, so "data" and "data/" both become "data/" plus the file
    // name.
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
    std::string text = folder.empty() ? std::string(".") : std::string(folder);
    text += "/";
    text += fileName;
    return platform::toNativePath(text);
}

}  // namespace qv

#pragma once
// Reading the array information and calibration files: outside files, read whole (up to a
// limit) and looked at as INI text. Keys compare without regard to case, values are trimmed;
// a whole section is its non-empty lines (comment lines starting with ';' left out), at most
// kSectionChars characters of them counting one terminator per line, as the system's
// whole-section read returns them.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings/IniDocument.h"

namespace qv {

class ArrayFileText {
public:
    static constexpr size_t kSectionChars = 99999;
    static constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

    explicit ArrayFileText(std::string_view text);
    // The file's text; nothing when it cannot be opened for reading (or is larger than the
    // limit).
    static std::optional<std::string> readFile(const std::string& nativePath);

    std::string string(std::string_view section, std::string_view key, std::string_view fallback) const;
    // "%i" and "%f" readings; the fallback when absent, 0 when present but not a number.
    int32_t integer(std::string_view section, std::string_view key, int32_t fallback) const;
    float real(std::string_view section, std::string_view key, float fallback) const;
    std::vector<std::string> sectionLines(std::string_view section) const;

private:
    std::string_view text_;
    settings::IniDocument document_;
};

// A loader's error text, as printf formats it (at most 199 characters).
template <class... Args>
std::string arrayErrorText(const char* pattern, Args... args) {
    char text[200];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// The folder text with a trailing "\" or "/" removed ("." when empty), joined with "/" to the
// file name, as a native path.
std::string arrayFilePath(std::string_view folder, std::string_view fileName);

}  // namespace qv

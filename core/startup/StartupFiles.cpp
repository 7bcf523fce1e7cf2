/*
 * Finds the base folder and the system type number that start-up depends on. readBaseFolder comes
 * first, because its result locates the file readSystemType opens. Unreadable or non-numeric
 * content yields type 0, and a number outside the table yields kOutOfTableType, so callers get a
 * number in every case.
 */
#include "core/startup/StartupFiles.h"

#include <cctype>
#include <cstdio>

#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "core/app/SystemTypeTable.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

namespace qv::startup {

namespace {

// The file holds one small number; anything past this is not part of it.
constexpr std::streamsize kMaxSystemTypeBytes = 256;

std::string readKey(const settings::Profile& profile) {
    settings::ProfileSection section(profile, kStartupSection);
    return section.readString(kBaseFolderKey, ".");
}

}  // namespace

std::string readBaseFolder(settings::Profile& profile, std::string_view startupFile) {
    profile.setApplicationProfile(startupFile);
    std::string base = readKey(profile);
    if (base.empty()) {
        // The profile stays pointed at the fallback file afterwards, even if the key is empty
        // there too.
        profile.setApplicationProfile(kFallbackProfile);
        base = readKey(profile);
    }
    return base;
}

std::string systemTypeFilePath(std::string_view baseFolder) {
    if (baseFolder.empty()) return std::string(kSystemTypeFile);
    return std::string(baseFolder) + "\\" + std::string(kSystemTypeFile);
}

int parseSystemTypeText(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    // Digits past the table's range only need to stay "large": stop counting early so a long
    // run of digits cannot overflow.
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // The value stops growing at four digits: "12345" ends as 1234, still out of range.
        if (value < 1000) value = value * 10 + (text[i] - '0');
    }
    // "-5" is out of the table, but "-0" counts as 0.
    if (negative && value != 0) return kOutOfTableType;
    return value < kSystemTypeCount ? static_cast<int>(value) : kOutOfTableType;
}

int readSystemType(std::string_view baseFolder) {
    std::FILE* f = platform::openRegularStream(platform::toNativePath(systemTypeFilePath(baseFolder)));
    if (!f) return 0;
    std::string text(static_cast<size_t>(kMaxSystemTypeBytes), '\0');
    // Cuts the buffer to the bytes actually read; an empty file leaves empty text, which parses as
    // 0.
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return parseSystemTypeText(text);
}

}  // namespace qv::startup

/*
 * Reads the tag index into a list of records and finds their icon files. Loading empties the list
 * first, then appends a record only once its three fields are read, so a partial one is freed and
 * never reaches callers. The suffix test marks PNG icons on the way.
 */
#include "targets/tags/Tags.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/NativePath.h"
#include "platform/RegularFile.h"

namespace qv::glimmark {

namespace {

// The cast is needed because std::tolower is undefined for negative values other than EOF.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool endsWithIgnoreCase(std::string_view fileName, std::string_view suffix) {
    if (fileName.empty() || suffix.empty()) return false;
    if (fileName.find('.') == std::string_view::npos || suffix.find('.') == std::string_view::npos) return false;
    if (suffix.size() > fileName.size()) return false;
    const std::string_view tail = fileName.substr(fileName.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) { return lower(a) == lower(b); });
}

void tags::load(std::string_view folder) {
    records_.clear();
    const std::string path = platform::toNativePath(std::string(folder) + kTagFileName);
    std::unique_ptr<std::FILE, FileCloser> file(platform::openRegularStream(path));
    if (!file) return;
    for (;;) {
        auto record = std::make_unique<TagRecord>();
        char name[TagRecord::kMaxNameChars + 1] = {};
        char icon[TagRecord::kMaxIconChars + 1] = {};
        // Each field is one word; a longer word is cut to the field and the rest of it
        // skipped, so it never runs into the next field.
        if (std::fscanf(file.get(), "%d", &record->id) != 1) break;
        // For a 60-character name, %49s stores 49 and the suppressed %*[ skips the other 11. The
        // skip is not counted, so the result is 1 with or without a rest. The widths must stay one
        // below the array sizes, for the terminator.
        if (std::fscanf(file.get(), " %49s%*[^ \t\r\n]", name) != 1) break;
        if (std::fscanf(file.get(), " %249s%*[^ \t\r\n]", icon) != 1) break;
        record->name = name;
        std::replace(record->name.begin(), record->name.end(), '_', ' ');
        record->iconFile = icon;
        record->isPng = endsWithIgnoreCase(record->iconFile, ".png");
        records_.push_back(std::move(record));
    }
}

std::string tagIconPath(const TagRecord& record, std::string_view folder) {
    return platform::toNativePath(std::string(folder) + record.iconFile);
}

}  // namespace qv::glimmark

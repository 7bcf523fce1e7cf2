#pragma once
// Reading the project's sources for the checks that scan them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sourcecheck {

// The text with comments, string and character literals replaced by spaces; line breaks stay
// where they are, so positions and line numbers keep their meaning.
std::string blanked(std::string_view src);

struct SourceFile {
    std::string path;  // relative to the root
    std::string text;
};

// Every C++ source and header under the given folders of root (folders that do not exist are
// skipped), except those under any of the excluded folders.
std::vector<SourceFile> readSources(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                    const std::vector<std::string>& excluded);

}  // namespace qv::sourcecheck

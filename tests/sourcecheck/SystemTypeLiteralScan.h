#pragma once
// The compiler refuses a comparison of a SystemType with a number (core/app/SystemType.h).
// What it cannot refuse is a way round it: a SystemType made from a literal number
// (SystemType{62}, systemTypeFromNumber(62), static_cast<SystemType>(62)) and a system type
// turned back into its number to be compared or switched on (systemTypeNumber(t) == 62). This
// scan, with comments and string literals blanked out, finds those outside the system-type
// table (core/app), where a model is asked for its traits instead.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sourcecheck {

struct Finding {
    int line = 0;  // 1-based
    std::string reason;
    std::string text;  // the line as written
};

// The findings in one file's text.
std::vector<Finding> scanSystemTypeLiterals(std::string_view source);

struct FileFinding {
    std::string path;  // relative to the root
    Finding finding;
};

// Every C++ source and header under the given folders of root (folders that do not exist
// are skipped), except those under any of the excluded folders.
std::vector<FileFinding> scanTree(const std::filesystem::path& root,
                                  const std::vector<std::string>& folders,
                                  const std::vector<std::string>& excluded);

}  // namespace qv::sourcecheck

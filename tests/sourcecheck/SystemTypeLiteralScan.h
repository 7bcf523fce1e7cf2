#pragma once
// Finds source lines that compare a system-type number written as a literal: what a sonar
// model can do belongs in the traits of the system-type table (core/app), and everything else
// asks those traits.
//
// A value counts as a system type when its name says so (systemType, systemType_,
// application().systemType.load(), readSystemType(...), systemTypeRow(t).type, sysType), when
// a local variable is initialised from one (const int t = app.systemType;), and inside a
// function whose parameter receives one: the file passes a system type in that position
// (isVehicle(type) makes t of bool isVehicle(int t) one), or a declaration in a header names
// the parameter so (slotRule(int systemType, ...) declared, slotRule(int t, ...) defined).
// With comments and string literals blanked out the scan reports:
//   - a comparison of such a value with a number (t == 62, 50 <= t, t >= 50 && t <= 53);
//     checks of the sign (t < 0, t >= 0) are left alone;
//   - such a value on a line with a brace list of numbers (inList(t, {0, 4, 20}));
//   - an int constant or array named after system types holding numbers
//     (constexpr int kSurveySystemType = 62; kBathySystemTypes[] = {43, 44});
//   - such a value passed to one call with a table of numbers of the file
//     (contains(kOneReflection, systemType));
//   - such a value compared with the bounds of a range table (t >= r.first);
//   - a numeric case label of a switch on such a value.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::sourcecheck {

struct Finding {
    int line = 0;  // 1-based
    std::string reason;
    std::string text;  // the line as written
};

// Functions (by name and parameter count) whose parameter at a position is declared with a
// system-type name somewhere in the tree.
using TypeParameters = std::map<std::pair<std::string, int>, std::set<int>>;

// Adds what the declarations of one file's text say.
void collectTypeParameters(std::string_view source, TypeParameters& into);

// The findings in one file's text; parameters gives what the declarations of other files say.
std::vector<Finding> scanSystemTypeLiterals(std::string_view source,
                                            const TypeParameters& parameters = {});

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

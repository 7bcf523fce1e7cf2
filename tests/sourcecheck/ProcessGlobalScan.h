#pragma once
// Finds what would let code reach a subsystem around the program object: a call of one of the
// process-wide accessors the program object replaced (application(), displayStore(), ...),
// and any new function that hands out a mutable object living for the whole process (a
// reference to a function-local static that is not const). A few such services belong to
// the process by nature and are named where the check is made.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sourcecheck {

struct GlobalFinding {
    int line = 0;  // 1-based
    std::string what;
};

// In one file's text (comments and literals are not read).
std::vector<GlobalFinding> scanProcessGlobals(std::string_view source, const std::set<std::string>& allowedAccessors);

}  // namespace qv::sourcecheck

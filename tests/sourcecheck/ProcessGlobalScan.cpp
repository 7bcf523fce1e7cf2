#include "tests/sourcecheck/ProcessGlobalScan.h"

#include <algorithm>
#include <regex>

#include "tests/sourcecheck/SourceTree.h"

namespace qv::sourcecheck {

namespace {

// The accessors the program object replaced: each is now a member reached by reference.
const std::regex kRemovedAccessor(
    R"(\b(application|generalSettings|getBathyBinningSettings|displayStore|storageIF|networkManager|)"
    R"(configurationManager|subsystemTable|timeSync|timeSyncSettings|targetLink|coverageFeed|)"
    R"(programLinkTime|programClock|linkStateBlock)\s*\(\s*\)|\bSocketManager\s*::\s*instance\b)");

// T& name() { static T object; return object; } with T not const: the object is shared by
// every caller in the process.
const std::regex kStaticAccessor(
    R"(([\w:<>]+)\s*&\s*([\w:]+)\s*\(\s*\)\s*(?:const\s*)?\{\s*static\s+(?!const\b|constexpr\b)[\w:<>]+\s+(\w+)[^;]*;\s*return\s+\3\s*;)");

const char* const kRemovedNames[] = {"application", "generalSettings", "getBathyBinningSettings", "displayStore",
                                     "storageIF", "networkManager", "configurationManager", "subsystemTable",
                                     "timeSync", "timeSyncSettings", "targetLink", "coverageFeed",
                                     "programLinkTime", "programClock", "linkStateBlock", "SocketManager"};

int lineOf(const std::string& text, size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

}  // namespace

std::vector<GlobalFinding> scanProcessGlobals(std::string_view source, const std::set<std::string>& allowedAccessors) {
    const std::string text = blanked(source);
    std::vector<GlobalFinding> out;
    // The regular expressions run only where a cheap search found something to look at.
    if (std::any_of(std::begin(kRemovedNames), std::end(kRemovedNames),
                    [&](const char* name) { return text.find(name) != std::string::npos; })) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kRemovedAccessor); it != std::sregex_iterator(); ++it)
            out.push_back({lineOf(text, static_cast<size_t>(it->position())), "process-wide accessor " + it->str()});
    }
    constexpr size_t kReach = 300;  // an accessor's head and body around its "static"
    size_t searchedTo = 0;
    for (size_t at = text.find("static "); at != std::string::npos; at = text.find("static ", at + 1)) {
        const size_t from = std::max(searchedTo, at > kReach ? at - kReach : 0);
        const size_t to = std::min(text.size(), at + kReach);
        if (from >= to) continue;
        const std::string window = text.substr(from, to - from);
        for (auto it = std::sregex_iterator(window.begin(), window.end(), kStaticAccessor); it != std::sregex_iterator();
             ++it) {
            const std::string name = (*it)[2];
            if (allowedAccessors.count(name)) continue;
            out.push_back({lineOf(text, from + static_cast<size_t>(it->position())),
                           "shared mutable static behind " + name + "()"});
        }
        searchedTo = to;
    }
    std::sort(out.begin(), out.end(), [](const GlobalFinding& a, const GlobalFinding& b) { return a.line < b.line; });
    return out;
}

}  // namespace qv::sourcecheck

/*
 * Searches source text line by line for system types made from a literal number or compared and
 * switched on by their number. A file's text is blanked, split into lines and matched against a
 * fixed list of rules, while the untouched text is split the same way to supply the line that is
 * quoted. scanTree applies this to the files readSources returns and sorts the result. As matching
 * is by line, an expression broken over two lines is not seen as one.
 */
#include "tests/sourcecheck/SystemTypeLiteralScan.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "tests/sourcecheck/SourceTree.h"

namespace qv::sourcecheck {

namespace {

// Line breaks are dropped, and a last line without one is still returned.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

struct Rule {
    std::regex pattern;
    const char* reason;
};

// Built on the first call and kept, since compiling the expressions for each file would be slow.
// The order counts: the first rule that matches a line supplies its reason.
const std::vector<Rule>& rules() {
    static const std::vector<Rule> r = [] {
        // Blanks, an optional sign and one digit are enough: SystemType{ 62 } matches at the 6,
        // while SystemType{systemType} does not.
        const std::string number = R"(\s*[-+]?\s*\d)";
        const std::string compare = R"((==|!=|<=|>=|<|>))";
        // The argument of systemTypeNumber(...), one level of brackets deep.
        const std::string toNumber = R"(\bsystemTypeNumber\s*\((?:[^()]|\([^()]*\))*\))";
        return std::vector<Rule>{
            {std::regex(R"(\bSystemType\s*[{(])" + number), "a system type made from a number"},
            {std::regex(R"(\bsystemTypeFromNumber\s*\()" + number), "a system type made from a number"},
            {std::regex(R"(\bstatic_cast\s*<\s*(qv::)?SystemType\s*>\s*\()" + number),
             "a system type made from a number"},
            {std::regex(toNumber + R"(\s*)" + compare), "a system type compared by its number"},
            {std::regex(compare + R"(\s*)" + toNumber), "a system type compared by its number"},
            {std::regex(R"(\bswitch\s*\(\s*)" + toNumber), "a switch on a system type's number"},
        };
    }();
    return r;
}

}  // namespace

std::vector<Finding> scanSystemTypeLiterals(std::string_view source) {
    // Every rule names a system type; the lines that do are worth a regular expression.
    if (source.find("ystemType") == std::string_view::npos) return {};
    // Blanking comes before splitting because a block comment can span lines. It keeps the line
    // breaks, so index i means the same line in both lists.
    const std::vector<std::string> lines = splitLines(blanked(source));
    const std::vector<std::string> original = splitLines(std::string(source));
    std::vector<Finding> found;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Leaving out the first letter covers both SystemType and systemType.
        if (lines[i].find("ystemType") == std::string::npos) continue;
        for (const Rule& rule : rules()) {
            if (!std::regex_search(lines[i], rule.pattern)) continue;
            found.push_back({static_cast<int>(i) + 1, rule.reason, i < original.size() ? original[i] : ""});
            // One finding a line at most, even where several rules match.
            break;
        }
    }
    return found;
}

std::vector<FileFinding> scanTree(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                  const std::vector<std::string>& excluded) {
    std::vector<FileFinding> out;
    for (const SourceFile& file : readSources(root, folders, excluded)) {
        for (Finding& f : scanSystemTypeLiterals(file.text)) out.push_back({file.path, std::move(f)});
    }
    // Directory order can differ between machines; path and then line give a fixed order, with no
    // ties as a line yields at most one finding.
    std::sort(out.begin(), out.end(), [](const FileFinding& a, const FileFinding& b) {
        return a.path != b.path ? a.path < b.path : a.finding.line < b.finding.line;
    });
    return out;
}

}  // namespace qv::sourcecheck

#pragma once
// A test-only reader of the target logs: lines end in CR LF, a header line names the
// columns, every line is split into its comma-separated fields (a CSV field may be quoted,
// with doubled quotes inside).

#include <string>
#include <vector>

namespace qv::test {

inline std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // Every field ends with its comma: what follows the last one is not a field.
    return fields;
}

// The lines of a log; false in ok when any line does not end in CR LF.
inline std::vector<std::string> logLines(const std::string& text, bool& ok) {
    std::vector<std::string> lines;
    ok = true;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos || end == at || text[end - 1] != '\r') {
            ok = false;
            break;
        }
        lines.push_back(text.substr(at, end - 1 - at));
        at = end + 1;
    }
    return lines;
}

inline std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace qv::test

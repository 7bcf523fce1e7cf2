/*
 * Loads C++ files from disk and blanks out the parts of their text that a pattern search must not
 * see. readSources returns the text as it stands on disk, and the scans call blanked on it
 * themselves, which lets them still quote the original line. The two functions share no state and
 * can be called in either order.
 */
#include "tests/sourcecheck/SourceTree.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace qv::sourcecheck {

namespace fs = std::filesystem;

// One pass with a small state machine: decisions are read from src and blanks written to the copy,
// so the length never changes. The quotes stay and their content goes: in "a\"b" the escape is
// taken as a pair, its quote does not end the string, and four blanks remain between the outer
// quotes.
std::string blanked(std::string_view src) {
    std::string out(src);
    enum class State { Code, LineComment, BlockComment, String, Char } state = State::Code;
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = src[i];
        const char next = i + 1 < src.size() ? src[i + 1] : '\0';
        switch (state) {
            case State::Code:
                if (c == '/' && next == '/') {
                    state = State::LineComment;
                    out[i] = ' ';
                } else if (c == '/' && next == '*') {
                    state = State::BlockComment;
                    out[i] = out[i + 1] = ' ';
                    ++i;
                } else if (c == '"') {
                    state = State::String;
                } else if (c == '\'' &&
                           (i == 0 || !std::isalnum(static_cast<unsigned char>(src[i - 1])))) {
                    // In 1'000 the quote follows a digit and the state stays Code; otherwise the
                    // text up to the next apostrophe would be blanked as a character literal.
                    state = State::Char;  // not a digit separator
                }
                break;
            case State::LineComment:
                if (c == '\n') {
                    state = State::Code;
                } else {
                    out[i] = ' ';
                }
                break;
            case State::BlockComment:
                if (c == '*' && next == '/') {
                    out[i] = out[i + 1] = ' ';
                    ++i;
                    state = State::Code;
                } else if (c != '\n') {
                    out[i] = ' ';
                }
                break;
            case State::String:
            case State::Char:
                if (c == '\\' && next != '\n') {
                    out[i] = out[i + 1] = ' ';
                    ++i;
                } else if ((state == State::String && c == '"') ||
                           (state == State::Char && c == '\'')) {
                    state = State::Code;
                } else if (c != '\n') {
                    // A backslash right before a line break also ends up here and is blanked
                    // alone, so the break survives and line numbers hold.
                    out[i] = ' ';
                }
                break;
        }
    }
    return out;
}

std::vector<SourceFile> readSources(const fs::path& root, const std::vector<std::string>& folders,
                                    const std::vector<std::string>& excluded) {
    static const std::set<std::string> kExtensions = {".cpp", ".h", ".hpp", ".cc", ".cxx"};
    std::vector<SourceFile> files;
    for (const std::string& folder : folders) {
        const fs::path base = root / folder;
        // The directory iterator would throw on a missing folder.
        if (!fs::is_directory(base)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(base)) {
            if (!entry.is_regular_file() || !kExtensions.count(entry.path().extension().string())) continue;
            // Forward slashes on any platform, so the path can be compared with the excluded
            // folders as callers write them.
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            // The added slash makes this a match on whole folder names: excluding core/app leaves
            // core/apple/x.h in.
            if (std::any_of(excluded.begin(), excluded.end(),
                            [&](const std::string& e) { return relative.rfind(e + "/", 0) == 0; }))
                continue;
            // Binary mode keeps the bytes, line endings included, as they are in the file.
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            files.push_back({relative, text.str()});
        }
    }
    // The order is that of the directory iterator, which is unspecified; a caller that needs a
    // stable order sorts.
    return files;
}

}  // namespace qv::sourcecheck

#pragma once
// The text of one INI file held as its lines, so that a write changes one line and keeps
// every other line (comments, blank lines, unknown lines, other sections) as it was.
// Sections and keys compare without regard to ASCII case; the first section of a name and
// the first key of a name within it count.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::settings {

class IniDocument {
public:
    // No setting needs a longer line (paths, binary values as hex, play lists): a longer line
    // is refused. It is no entry, it is left out of the document (so the next write leaves it
    // out of the file), and refusedLines names it. A value that long cannot be written.
    static constexpr size_t kMaxLineBytes = 16 * 1024;
    struct RefusedLine {
        std::string section;  // the section it stood in ("" before the first)
        std::string key;      // its key (the text before '=', cut to 64 bytes)
        size_t bytes = 0;
    };

    IniDocument() = default;
    static IniDocument parse(std::string_view text);
    const std::vector<RefusedLine>& refusedLines() const { return refused_; }

    // The value of key in section, trimmed of blanks; nullopt when absent.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;

    // Sets key in section, adding the key after the section's last entry or the section at the
    // end. Returns false when nothing changed (the key already holds exactly this value).
    bool set(std::string_view section, std::string_view key, std::string_view value);

    std::string text() const;

    // Texts that cannot be stored without changing the file's structure (line breaks, NUL,
    // '=' in a key, ']' in a section name, empty key or section).
    static bool isStorable(std::string_view section, std::string_view key, std::string_view value);

private:
    // Index of the header line of the first section named section, or npos.
    size_t findSection(std::string_view section) const;
    // End of the section starting at header (index of the next header or lines_.size()).
    size_t sectionEnd(size_t header) const;

    std::vector<std::string> lines_;
    std::vector<RefusedLine> refused_;
    std::string eol_ = "\n";
    bool bom_ = false;
};

}  // namespace qv::settings

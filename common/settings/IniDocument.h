#pragma once
// The text of one INI file held as its lines, so that a write changes one line and keeps
// every other line (comments, blank lines, unknown lines, other sections) as it was.
// Sections and keys compare without regard to ASCII case; the first section of a name and
// the first key of a name within it count.
//
// A save pass sets thousands of keys in one document: sections and their keys are indexed
// (case-folded once, when a line is read or written), so a get or set costs a lookup instead
// of a scan of the whole file. The lines themselves are kept section by section, so adding a
// key moves only the blank lines at the end of its own section.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // Hash and equality of names without regard to ASCII case; both take string views, so a
    // lookup makes no folded copy.
    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    using NameIndex = std::unordered_map<std::string, size_t, FoldedHash, FoldedEqual>;

    // The lines before the first header (block 0, no header), or a header line and the lines
    // up to the next header. keys: the first entry line of each key name, by index in lines.
    struct Block {
        std::vector<std::string> lines;
        NameIndex keys;
    };

    // Groups lines into blocks and indexes them.
    void build(std::vector<std::string> lines);
    // Adds a line at the end: a header opens a block.
    void appendLine(std::string line);
    // Groups the lines anew (after a line that reads as a header was put inside a block).
    void regroup();
    // Indexes line i of block b when it is the first entry of its key.
    void indexLine(size_t b, size_t i);
    // The block of the first section named section, or nullptr.
    Block* findSection(std::string_view section);
    const Block* findSection(std::string_view section) const;

    std::vector<Block> blocks_{1};
    NameIndex sections_;  // block index of the first section of each name
    std::vector<RefusedLine> refused_;
    std::string eol_ = "\n";
    bool bom_ = false;
};

}  // namespace qv::settings

/*
 * Checks IniDocument in two ways. Random texts and random calls run through the document and
 * through a small reference reader that rescans its lines for every lookup, and the two must agree
 * after every step; fixed texts then pin down results the random run leaves out, such as CRLF line
 * ends, a byte order mark, return values of set and isStorable. The reference reader keeps plain
 * lines as its sole state, and its get and set share the same helpers for finding a header and
 * splitting an entry, so both read a line alike.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/settings/IniDocument.h"

namespace qv::settings {
namespace {

// The plain reading of an INI text, one scan of all lines per lookup: the document's indexes
// must give exactly what it gives, line for line.
class PlainIni {
public:
    // Splits at LF and leaves a CR in its line, which trim does not remove, so it suits LF texts.
    // A final LF adds no empty line, and text() ends every line with LF, so a text that ends in LF
    // comes back unchanged.
    explicit PlainIni(const std::string& text) {
        size_t from = 0;
        while (from < text.size()) {
            size_t lf = text.find('\n', from);
            if (lf == std::string::npos) lf = text.size();
            lines_.push_back(text.substr(from, lf - from));
            from = lf + 1;
        }
    }
    std::optional<std::string> get(std::string_view section, std::string_view key) const {
        const size_t header = find(trim(section));
        if (header == npos) return std::nullopt;
        // The section ends at the next line that reads as a header. "[broken" has no ']', so it is
        // passed over and the keys after it still belong to the section.
        for (size_t i = header + 1; i < lines_.size() && !name(lines_[i]); ++i) {
            auto kv = entry(lines_[i]);
            if (kv && same(kv->first, trim(key))) return std::string(kv->second);
        }
        return std::nullopt;
    }
    void set(std::string_view section, std::string_view key, std::string_view value) {
        section = trim(section);
        key = trim(key);
        const size_t header = find(section);
        if (header == npos) {
            // A blank line separates the new section from what stands before it, unless the text
            // is empty or already ends in a blank line.
            if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
            lines_.push_back("[" + std::string(section) + "]");
            lines_.push_back(std::string(key) + "=" + std::string(value));
            return;
        }
        // Tracks the last non-blank line of the section, so that a new key goes ahead of the blank
        // tail: with "[General]", "Key=1", "", "[other]" it stays at 1 and the key is inserted at
        // index 2.
        size_t last = header;
        size_t i = header + 1;
        for (; i < lines_.size() && !name(lines_[i]); ++i) {
            auto kv = entry(lines_[i]);
            if (kv && same(kv->first, key)) {
                // Keeps the key's spelling from the file but drops the blanks: "key = 2" set to 3
                // becomes "key=3", while set to 2 it stays as it is. The views in kv point into
                // this line, so the new string is built in full before it replaces it.
                if (kv->second != trim(value)) lines_[i] = std::string(kv->first) + "=" + std::string(value);
                return;
            }
            if (!trim(lines_[i]).empty()) last = i;
        }
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1),
                      std::string(key) + "=" + std::string(value));
    }
    std::string text() const {
        std::string out;
        for (const auto& line : lines_) out += line + "\n";
        return out;
    }

private:
    static constexpr size_t npos = std::string::npos;
    static std::string_view trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    }
    // Compares without regard to ASCII case. The casts matter because tolower is undefined for
    // negative char values.
    static bool same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    // Takes the text up to the first ']', so a header written for "x]y" as "[x]y]" reads back as
    // "x", and setting "x]y" again appends another section. "[]" gives an empty name, which is
    // still a header.
    static std::optional<std::string_view> name(std::string_view line) {
        line = trim(line);
        if (line.empty() || line.front() != '[') return std::nullopt;
        const size_t close = line.find(']');
        if (close == npos) return std::nullopt;
        return trim(line.substr(1, close - 1));
    }
    // Splits at the first '=', so key "a=b" with value 1 is written as "a=b=1" and reads back as
    // key "a" with value "b=1". "Z=" is an entry with an empty value, not a missing one.
    static std::optional<std::pair<std::string_view, std::string_view>> entry(std::string_view line) {
        line = trim(line);
        if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') return std::nullopt;
        const size_t eq = line.find('=');
        if (eq == npos || trim(line.substr(0, eq)).empty()) return std::nullopt;
        return std::pair{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
    }
    // Returns the first match, so later sections of the same name are not reached. The caller
    // trims the section name first.
    size_t find(std::string_view section) const {
        for (size_t i = 0; i < lines_.size(); ++i)
            if (auto n = name(lines_[i]); n && same(*n, section)) return i;
        return npos;
    }
    std::vector<std::string> lines_;
};

TEST(IniDocument, LookupsAndChangesMatchAPlainScanOfTheLines) {
    // Names in several spellings, duplicate sections and keys, comments, blank tails, keys
    // before the first header, and the odd names a hand-edited file or a caller that skips
    // the storable check may bring (a key that reads as a header, a key holding '=').
    const std::vector<std::string> sections = {"General", "GENERAL", " general ", "Other", "x]y", "New"};
    const std::vector<std::string> keys = {"Key", "KEY", " key", "Other", "a=b", "[Hdr]", ";c", "Z"};
    const std::vector<std::string> lines = {"[General]", "[other]", "[ general ]", "Key=1", "key = 2",
                                            "Other=3", "; comment", "", "  ", "Z=", "[broken", "noeq"};
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 random(20261215);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 14);
        for (int i = 0; i < count; ++i) text += pick(lines) + "\n";
        IniDocument doc = IniDocument::parse(text);
        PlainIni plain(text);
        for (int step = 0; step < 25; ++step) {
            const std::string section = pick(sections), key = pick(keys);
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step) + " [" + section +
                         "] " + key + "\n" + plain.text());
            if (random() % 2) {
                // Four possible values, three of them also in the line list, make writes of an
                // unchanged value common.
                const std::string value = std::to_string(random() % 4);
                doc.set(section, key, value);
                plain.set(section, key, value);
                // Comparing the whole text after every change stops the test at the step where the
                // two first part.
                ASSERT_EQ(doc.text(), plain.text());
            }
            ASSERT_EQ(doc.get(section, key), plain.get(section, key));
        }
    }
}

TEST(IniDocument, FindsSectionsAndKeysWithoutRegardToCase) {
    auto doc = IniDocument::parse(
        "; comment=not a key\r\n"
        "[General]\r\n"
        "  CouplingDecimator = 4 \r\n"
        "NoValue\r\n"
        "Empty=\r\n"
        "[ Other ]\r\n"
        "CouplingDecimator=9\r\n"
        "[general]\r\n"
        "Late=1\r\n");
    EXPECT_EQ(doc.get("general", "couplingDecimator"), "4");
    // An empty value is present: an absent key would give no value and fail this comparison.
    EXPECT_EQ(doc.get("GENERAL", "empty"), "");
    EXPECT_EQ(doc.get("other", "COUPLINGDECIMATOR"), "9");
    EXPECT_FALSE(doc.get("General", "NoValue"));
    EXPECT_FALSE(doc.get("General", "; comment"));
    EXPECT_FALSE(doc.get("General", "Late")) << "only the first section of a name counts";
    EXPECT_FALSE(doc.get("Missing", "x"));
}

TEST(IniDocument, SetChangesOneLineAndKeepsTheRest) {
    const std::string text = "\xEF\xBB\xBF[A]\r\n; keep me\r\nKey=1\r\n\r\n[B]\r\nOther=2\r\n";
    auto doc = IniDocument::parse(text);
    EXPECT_FALSE(doc.set("a", "KEY", "1")) << "unchanged value";
    EXPECT_EQ(doc.text(), text);
    EXPECT_TRUE(doc.set("a", "KEY", "5"));
    // New lands before the blank line that ends section A, and takes over the CRLF of the text.
    EXPECT_TRUE(doc.set("A", "New", "x"));
    EXPECT_TRUE(doc.set("C", "Third", "y"));
    EXPECT_EQ(doc.text(),
              "\xEF\xBB\xBF[A]\r\n; keep me\r\nKey=5\r\nNew=x\r\n\r\n[B]\r\nOther=2\r\n\r\n"
              "[C]\r\nThird=y\r\n");
}

// With no parsed text there is no line ending to follow, so lines end in LF.
TEST(IniDocument, NewDocumentUsesLineFeeds) {
    IniDocument doc;
    doc.set("S", "k", "v");
    EXPECT_EQ(doc.text(), "[S]\nk=v\n");
    EXPECT_EQ(IniDocument::parse(doc.text()).get("s", "K"), "v");
}

TEST(IniDocument, NamesWithBlanksFindTheSameEntry) {
    IniDocument doc;
    EXPECT_TRUE(doc.set("General ", " Key", "1"));
    EXPECT_TRUE(doc.set("General", "Key", "2"));
    // False because the trimmed names find the existing entry and its value is already 2.
    EXPECT_FALSE(doc.set(" general", "key ", "2"));
    EXPECT_EQ(doc.text(), "[General]\nKey=2\n");
    EXPECT_EQ(doc.get(" GENERAL ", " KEY "), "2");
}

TEST(IniDocument, RefusesTextsThatWouldChangeTheFileStructure) {
    struct Case {
        std::string_view section, key, value;
        bool storable;
    };
    // A '=' is allowed in a value but not in a key, as the first one ends the key. The NUL case
    // needs its explicit length, since a view made from the bare literal would stop at the NUL.
    const Case cases[] = {
        {"S", "k", "plain value = with equals", true},
        {"S", "k", "line\nInjected=1", false},
        {"S", "k", "cr\r", false},
        {"S", "k", std::string_view("nul\0x", 5), false},
        {"S]", "k", "v", false},
        {"S", "k=1", "v", false},
        {"S", "", "v", false},
        {"", "k", "v", false},
        {"S", "[k", "v", false},
        {"S", ";k", "v", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "|" + std::string(c.key));
        EXPECT_EQ(IniDocument::isStorable(c.section, c.key, c.value), c.storable);
    }
}

}  // namespace
}  // namespace qv::settings

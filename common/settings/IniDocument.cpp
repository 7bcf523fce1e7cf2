#include "common/settings/IniDocument.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace qv::settings {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// ASCII only, the same in every locale (the program runs in the user's) and agreeing with
// the hash; a save pass compares names thousands of times.
constexpr unsigned char foldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(static_cast<unsigned char>(a[i])) != foldAscii(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// "[name]" gives name; anything else nullopt.
std::optional<std::string_view> headerName(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyValue> entry(std::string_view line) {
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = trim(t.substr(0, eq));
    if (key.empty()) return std::nullopt;
    return KeyValue{key, trim(t.substr(eq + 1))};
}

// One pass over the bytes for the line breaks, NUL and the one character the text's place
// forbids (0 for none): a save pass checks thousands of texts, and find_first_of with a set
// searches the set once per byte.
bool hasByteThatBreaksLine(std::string_view s, char forbidden) {
    for (const char c : s) {
        if (c == '\n' || c == '\r' || c == '\0' || c == forbidden) return true;
    }
    return false;
}

}  // namespace

size_t IniDocument::FoldedHash::operator()(std::string_view s) const noexcept {
    // FNV-1a over the ASCII-folded bytes.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= foldAscii(c);
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

bool IniDocument::FoldedEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return iequals(a, b);
}

IniDocument IniDocument::parse(std::string_view text) {
    IniDocument doc;
    if (text.substr(0, kBom.size()) == kBom) {
        doc.bom_ = true;
        text.remove_prefix(kBom.size());
    }
    size_t firstLf = text.find('\n');
    if (firstLf != std::string_view::npos && firstLf > 0 && text[firstLf - 1] == '\r')
        doc.eol_ = "\r\n";
    std::vector<std::string> lines;
    std::string_view section;
    while (!text.empty()) {
        size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineBytes) {
            constexpr size_t kKeyShown = 64;
            const std::string_view key = trim(line.substr(0, std::min(line.find('='), kKeyShown)));
            doc.refused_.push_back({std::string(section), std::string(key), line.size()});
        } else {
            if (const auto name = headerName(line)) section = *name;
            lines.emplace_back(line);
        }
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    doc.build(std::move(lines));
    return doc;
}

void IniDocument::build(std::vector<std::string> lines) {
    blocks_.assign(1, Block{});
    sections_.clear();
    for (std::string& line : lines) appendLine(std::move(line));
}

void IniDocument::appendLine(std::string line) {
    if (const auto name = headerName(line)) {
        sections_.try_emplace(std::string(*name), blocks_.size());
        blocks_.emplace_back();
    }
    blocks_.back().lines.push_back(std::move(line));
    indexLine(blocks_.size() - 1, blocks_.back().lines.size() - 1);
}

void IniDocument::indexLine(size_t b, size_t i) {
    // Lines before the first header belong to no section: no lookup ever finds them.
    if (b == 0) return;
    if (const auto kv = entry(blocks_[b].lines[i])) blocks_[b].keys.try_emplace(std::string(kv->key), i);
}

IniDocument::Block* IniDocument::findSection(std::string_view section) {
    auto it = sections_.find(section);
    return it == sections_.end() ? nullptr : &blocks_[it->second];
}

const IniDocument::Block* IniDocument::findSection(std::string_view section) const {
    auto it = sections_.find(section);
    return it == sections_.end() ? nullptr : &blocks_[it->second];
}

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
    const Block* block = findSection(trim(section));
    if (!block) return std::nullopt;
    auto it = block->keys.find(trim(key));
    if (it == block->keys.end()) return std::nullopt;
    return std::string(entry(block->lines[it->second])->value);
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    // Names are compared trimmed, as the file's own are read.
    section = trim(section);
    key = trim(key);
    Block* block = findSection(section);
    if (!block) {
        std::vector<std::string>& last = blocks_.back().lines;
        if (!last.empty() && !trim(last.back()).empty()) last.emplace_back();
        std::string headerLine = "[";
        headerLine.append(section).append("]");
        appendLine(std::move(headerLine));
        appendLine(std::string(key) + "=" + std::string(value));
        return true;
    }
    if (auto it = block->keys.find(key); it != block->keys.end()) {
        std::string& line = block->lines[it->second];
        const KeyValue kv = *entry(line);
        if (kv.value == trim(value)) return false;  // reads would not differ
        // Keep the key as the file spells it: only its value changes.
        if (kv.key.data() == line.data() && line.size() > kv.key.size() && line[kv.key.size()] == '=') {
            // "key=..." as this store writes it: the value is replaced in place.
            line.resize(kv.key.size() + 1);
            line.append(value);
        } else {
            line = std::string(kv.key) + "=" + std::string(value);
        }
        return true;
    }
    // After the section's last line that is not blank: only blank lines move.
    size_t at = block->lines.size();
    while (at > 1 && trim(block->lines[at - 1]).empty()) --at;
    std::string line = std::string(key) + "=" + std::string(value);
    if (headerName(line)) {
        // A key that reads as a header starts a section of its own; group the lines anew.
        block->lines.insert(block->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        regroup();
        return true;
    }
    block->lines.insert(block->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    indexLine(static_cast<size_t>(block - blocks_.data()), at);
    return true;
}

void IniDocument::regroup() {
    std::vector<std::string> all;
    for (Block& block : blocks_)
        for (std::string& line : block.lines) all.push_back(std::move(line));
    build(std::move(all));
}

std::string IniDocument::text() const {
    size_t size = bom_ ? kBom.size() : 0;
    for (const Block& block : blocks_)
        for (const auto& line : block.lines) size += line.size() + eol_.size();
    std::string out;
    out.reserve(size);
    if (bom_) out += kBom;
    for (const Block& block : blocks_) {
        for (const auto& line : block.lines) {
            out += line;
            out += eol_;
        }
    }
    return out;
}

bool IniDocument::isStorable(std::string_view section, std::string_view key,
                             std::string_view value) {
    if (trim(section).empty() || trim(key).empty()) return false;
    if (section.size() + key.size() + value.size() + 3 > kMaxLineBytes) return false;
    if (hasByteThatBreaksLine(section, ']') || hasByteThatBreaksLine(key, '=') ||
        hasByteThatBreaksLine(value, '\0'))
        return false;
    std::string_view k = trim(key);
    return k.front() != ';' && k.front() != '#' && k.front() != '[';
}

}  // namespace qv::settings

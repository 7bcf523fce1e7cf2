#include "common/settings/IniDocument.h"

#include <algorithm>
#include <cctype>

namespace qv::settings {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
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

bool hasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

IniDocument IniDocument::parse(std::string_view text) {
    IniDocument doc;
    if (text.substr(0, kBom.size()) == kBom) {
        doc.bom_ = true;
        text.remove_prefix(kBom.size());
    }
    size_t firstLf = text.find('\n');
    if (firstLf != std::string_view::npos && firstLf > 0 && text[firstLf - 1] == '\r')
        doc.eol_ = "\r\n";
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
            doc.lines_.emplace_back(line);
        }
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return doc;
}

size_t IniDocument::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = headerName(lines_[i]);
        if (name && iequals(*name, section)) return i;
    }
    return std::string::npos;
}

size_t IniDocument::sectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && !headerName(lines_[i])) ++i;
    return i;
}

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
    section = trim(section);
    key = trim(key);
    size_t header = findSection(section);
    if (header == std::string::npos) return std::nullopt;
    size_t end = sectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        auto kv = entry(lines_[i]);
        if (kv && iequals(kv->key, key)) return std::string(kv->value);
    }
    return std::nullopt;
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    // Names are compared trimmed, as the file's own are read.
    section = trim(section);
    key = trim(key);
    size_t header = findSection(section);
    if (header == std::string::npos) {
        if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::string(key) + "=" + std::string(value));
        return true;
    }
    size_t end = sectionEnd(header);
    size_t lastContent = header;
    for (size_t i = header + 1; i < end; ++i) {
        auto kv = entry(lines_[i]);
        if (kv && iequals(kv->key, key)) {
            if (kv->value == trim(value)) return false;  // reads would not differ
            // Keep the key as the file spells it: only its value changes.
            lines_[i] = std::string(kv->key) + "=" + std::string(value);
            return true;
        }
        if (!trim(lines_[i]).empty()) lastContent = i;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                  std::string(key) + "=" + std::string(value));
    return true;
}

std::string IniDocument::text() const {
    std::string out;
    if (bom_) out += kBom;
    for (const auto& line : lines_) {
        out += line;
        out += eol_;
    }
    return out;
}

bool IniDocument::isStorable(std::string_view section, std::string_view key,
                             std::string_view value) {
    if (trim(section).empty() || trim(key).empty()) return false;
    if (section.size() + key.size() + value.size() + 3 > kMaxLineBytes) return false;
    if (hasLineBreakOrNul(section) || hasLineBreakOrNul(key) || hasLineBreakOrNul(value))
        return false;
    if (section.find(']') != std::string_view::npos) return false;
    if (key.find('=') != std::string_view::npos) return false;
    std::string_view k = trim(key);
    return k.front() != ';' && k.front() != '#' && k.front() != '[';
}

}  // namespace qv::settings

#include "tests/sourcecheck/SystemTypeLiteralScan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "tests/sourcecheck/SourceTree.h"

namespace qv::sourcecheck {

namespace {

namespace fs = std::filesystem;

constexpr size_t kNone = std::string::npos;


struct Source {
    std::string text;  // blanked
    std::vector<std::string> lines;
    std::vector<std::string> original;
    std::vector<size_t> starts;  // offset of each line in text

    int lineAt(size_t pos) const {
        return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), pos) -
                                starts.begin()) -
               1;
    }
};

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

Source prepare(std::string_view source) {
    Source s;
    s.text = blanked(source);
    s.lines = splitLines(s.text);
    s.original = splitLines(std::string(source));
    size_t offset = 0;
    for (const std::string& line : s.lines) {
        s.starts.push_back(offset);
        offset += line.size() + 1;
    }
    return s;
}

// The position of the bracket closing the one at open, or kNone.
size_t matching(const std::string& text, size_t open) {
    const char o = text[open];
    const char c = o == '(' ? ')' : o == '{' ? '}' : ']';
    int depth = 0;
    for (size_t p = open; p < text.size(); ++p) {
        if (text[p] == o) ++depth;
        if (text[p] == c && --depth == 0) return p;
    }
    return kNone;
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == kNone) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Arguments or parameters: split at the commas outside brackets.
std::vector<std::string> splitTopLevel(const std::string& inside) {
    std::vector<std::string> parts;
    int depth = 0;
    int angles = 0;  // template brackets: '<' right after a name
    std::string part;
    char previous = ' ';
    for (char c : inside) {
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') --depth;
        if (c == '<' && (std::isalnum(static_cast<unsigned char>(previous)) || previous == '_'))
            ++angles;
        if (c == '>' && angles > 0 && previous != '-') --angles;
        previous = c;
        if (c == ',' && depth == 0 && angles == 0) {
            parts.push_back(trimmed(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!trimmed(part).empty() || !parts.empty()) parts.push_back(trimmed(part));
    return parts;
}

bool namesSystemType(const std::string& text) {
    return text.find("ystemType") != kNone || text.find("sysType") != kNone;
}

// Names that hold or return a system type: systemType, m_systemType, readSystemType, sysType.
const std::regex& typeNameRegex() {
    static const std::regex r(
        R"(\b(?:[a-z_]\w*(?:SystemType|systemType|sysType)|systemType|sysType)\w*\b)");
    return r;
}

// Names of that form that do not give a system type number.
bool isExcludedName(const std::string& name) {
    static const std::regex r(
        R"((^(judge|admit|rewrite|verify|set|apply|make|show)[A-Z].*)|(.*(File|File_|FilePath|Path|Row|Traits|Check|Handler|Verdict|Count|Bytes)$))");
    return std::regex_match(name, r);
}

bool isTypeName(const std::string& name) {
    return std::regex_match(name, typeNameRegex()) && !isExcludedName(name);
}

// An identifier that holds a system type within a range of lines.
struct Alias {
    std::string name;
    int first;
    int last;
};

class Aliases {
public:
    bool add(const std::string& name, int first, int last) {
        for (const Alias& a : list_) {
            if (a.name == name && a.first <= first && a.last >= last) return false;
        }
        list_.push_back({name, first, last});
        return true;
    }

    // One pattern of the names in force on the line; null when there are none.
    const std::regex* at(int line) {
        std::set<std::string> names;
        for (const Alias& a : list_) {
            if (a.first <= line && line <= a.last) names.insert(a.name);
        }
        if (names.empty()) return nullptr;
        std::string alternatives;
        for (const std::string& n : names) alternatives += (alternatives.empty() ? "" : "|") + n;
        auto it = patterns_.find(alternatives);
        if (it == patterns_.end())
            it =
                patterns_.emplace(alternatives, std::regex("\\b(?:" + alternatives + ")\\b")).first;
        return &it->second;
    }

private:
    std::vector<Alias> list_;
    std::map<std::string, std::regex> patterns_;
};

// The system-type values of a piece of one line: their position and length, including a
// leading member chain (app_.systemType, application().systemType) and a trailing .load() or
// call.
struct Span {
    size_t begin;
    size_t end;
};

std::vector<Span> typeValues(const std::string& line, const std::regex* aliases) {
    std::vector<Span> spans;
    auto extend = [&](size_t begin, size_t end) {
        static const std::regex chain(R"((?:\b\w+(?:\(\))?(?:\.|->))+$)");
        std::smatch m;
        const std::string before = line.substr(0, begin);
        if (std::regex_search(before, m, chain)) begin = static_cast<size_t>(m.position(0));
        static const std::regex tail(R"(^(?:\.load\(\)|\([^()]*\)))");
        const std::string after = line.substr(end);
        if (std::regex_search(after, m, tail)) end += static_cast<size_t>(m.length(0));
        spans.push_back({begin, end});
    };
    if (namesSystemType(line)) {
        for (auto it = std::sregex_iterator(line.begin(), line.end(), typeNameRegex());
             it != std::sregex_iterator(); ++it) {
            if (isExcludedName(it->str())) continue;
            extend(static_cast<size_t>(it->position()),
                   static_cast<size_t>(it->position() + it->length()));
        }
        static const std::regex rowType(R"(\bsystemTypeRow\([^()]*\)\.type\b)");
        for (auto it = std::sregex_iterator(line.begin(), line.end(), rowType);
             it != std::sregex_iterator(); ++it)
            spans.push_back({static_cast<size_t>(it->position()),
                             static_cast<size_t>(it->position() + it->length())});
    }
    if (aliases) {
        for (auto it = std::sregex_iterator(line.begin(), line.end(), *aliases);
             it != std::sregex_iterator(); ++it) {
            // A member of something else (s.t, x->t) is not the alias.
            const size_t p = static_cast<size_t>(it->position());
            if (p > 0 && (line[p - 1] == '.' || (p > 1 && line.compare(p - 2, 2, "->") == 0)))
                continue;
            extend(p, p + static_cast<size_t>(it->length()));
        }
    }
    return spans;
}

// Whether the whole of text is one system-type value.
bool isWholeValue(const std::string& text, const std::regex* aliases) {
    const std::vector<Span> spans = typeValues(text, aliases);
    return std::any_of(spans.begin(), spans.end(),
                       [&](const Span& s) { return s.begin == 0 && s.end == text.size(); });
}

// A function head: its name, parameters (or arguments) and where its body lies.
struct Function {
    std::string name;
    std::vector<std::string> parameters;  // as written
    size_t open = kNone;                  // the parenthesis
    size_t close = kNone;
    size_t bodyOpen = kNone;  // the brace of a definition
    size_t bodyClose = kNone;
    bool declaration = false;  // ends with ';' and every parameter has a type and a name
};

bool isKeyword(const std::string& word) {
    static const std::set<std::string> kWords = {
        "if",           "for",      "while",    "switch",        "return",           "sizeof",
        "catch",        "alignof",  "decltype", "static_cast",   "reinterpret_cast", "const_cast",
        "dynamic_cast", "noexcept", "requires", "static_assert", "defined"};
    return kWords.count(word) != 0;
}

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A parameter's name and type; an empty name when it has no type in front.
std::pair<std::string, std::string> parameter(const std::string& written) {
    std::string p = trimmed(written.substr(0, written.find('=')));
    while (!p.empty() && (p.back() == ']' || p.back() == '[')) {
        const size_t b = p.rfind('[');
        p = trimmed(p.substr(0, b == kNone ? 0 : b));
    }
    size_t nameStart = p.size();
    while (nameStart > 0 && isWordChar(p[nameStart - 1])) --nameStart;
    if (nameStart == 0 || nameStart == p.size()) return {};
    const char before = p[nameStart - 1];
    if (before != ' ' && before != '\t' && before != '&' && before != '*' && before != '>')
        return {};
    const std::string type = trimmed(p.substr(0, nameStart));
    const bool typeLike = std::all_of(type.begin(), type.end(), [](char c) {
        return isWordChar(c) || c == ':' || c == '<' || c == '>' || c == ',' || c == '&' ||
               c == '*' || std::isspace(static_cast<unsigned char>(c));
    });
    if (type.empty() || !typeLike || type == "return" ||
        std::isdigit(static_cast<unsigned char>(type[0])))
        return {};
    return {p.substr(nameStart), type};
}

bool isIntegral(const std::string& type) {
    static const std::regex r(
        R"(\b(int|int32_t|int64_t|int16_t|uint8_t|uint16_t|uint32_t|unsigned|short|long|auto)\b)");
    return std::regex_search(type, r) && type.find('*') == kNone;
}

std::vector<Function> functions(const Source& s) {
    std::vector<Function> out;
    const std::string& text = s.text;
    for (size_t open = text.find('('); open != kNone; open = text.find('(', open + 1)) {
        size_t end = open;
        while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
        size_t begin = end;
        while (begin > 0 && isWordChar(text[begin - 1])) --begin;
        if (begin == end || std::isdigit(static_cast<unsigned char>(text[begin]))) continue;
        Function f;
        f.name = text.substr(begin, end - begin);
        if (isKeyword(f.name)) continue;
        f.open = open;
        f.close = matching(text, f.open);
        if (f.close == kNone) continue;
        f.parameters = splitTopLevel(text.substr(f.open + 1, f.close - f.open - 1));
        const bool typed =
            std::all_of(f.parameters.begin(), f.parameters.end(),
                        [](const std::string& p) { return !parameter(p).first.empty(); });
        // What follows the parameters: qualifiers, then a body, an initialiser list or ';'.
        size_t p = f.close + 1;
        for (bool more = true; more && p < text.size();) {
            more = false;
            while (p < text.size() &&
                   (std::isspace(static_cast<unsigned char>(text[p])) || text[p] == '&'))
                ++p;
            for (const char* word : {"const", "override", "final", "noexcept", "volatile"}) {
                const size_t n = std::char_traits<char>::length(word);
                if (text.compare(p, n, word) == 0 &&
                    (p + n >= text.size() || !isWordChar(text[p + n]))) {
                    p += n;
                    more = true;
                }
            }
        }
        if (p >= text.size()) continue;
        if (text[p] == ';' && typed) {
            f.declaration = true;
        } else if (typed && (text[p] == '{' ||
                             (text[p] == ':' && p + 1 < text.size() && text[p + 1] != ':'))) {
            size_t brace = p;
            if (text[p] == ':') {
                // Past the initialiser list to the body.
                int depth = 0;
                for (brace = p + 1; brace < text.size(); ++brace) {
                    const char c = text[brace];
                    if (c == '(' || c == '[') ++depth;
                    if (c == ')' || c == ']') --depth;
                    if (c == '{' && depth == 0) {
                        // A brace initialiser of a member: name{...} followed by ',' or '{'.
                        const size_t end = matching(text, brace);
                        if (end == kNone) break;
                        size_t after = end + 1;
                        while (after < text.size() &&
                               std::isspace(static_cast<unsigned char>(text[after])))
                            ++after;
                        if (after < text.size() && (text[after] == ',' || text[after] == '{')) {
                            brace = end;
                            continue;
                        }
                        break;
                    }
                    if (c == ';') break;
                }
                if (brace >= text.size() || text[brace] != '{') continue;
            }
            f.bodyOpen = brace;
            f.bodyClose = matching(text, brace);
            if (f.bodyClose == kNone) continue;
        }
        out.push_back(std::move(f));
    }
    return out;
}

// Tables of the file (kName[] = {...} or kName{...}) whose initialiser holds numbers.
std::set<std::string> numericTables(const Source& s) {
    static const std::regex def(R"(\b(k[A-Z]\w*)\s*(?:\[[^\]]*\])?\s*=?\s*\{)");
    static const std::regex number(R"(\b\d+\b)");
    std::set<std::string> names;
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const std::string& line = s.lines[i];
        if (line.find('{') == kNone || line.find('k') == kNone) continue;
        std::smatch m;
        if (!std::regex_search(line, m, def)) continue;
        const size_t open = s.starts[i] + static_cast<size_t>(m.position(0) + m.length(0)) - 1;
        const size_t close = matching(s.text, open);
        if (close == kNone) continue;
        if (std::regex_search(s.text.substr(open, close - open), number)) names.insert(m[1].str());
    }
    return names;
}

// The end of the block a declaration at pos stands in.
int blockEnd(const Source& s, size_t pos) {
    int depth = 0;
    for (size_t p = pos; p < s.text.size(); ++p) {
        if (s.text[p] == '{') ++depth;
        if (s.text[p] == '}' && --depth < 0) return s.lineAt(p);
    }
    return static_cast<int>(s.lines.size()) - 1;
}

Aliases collectAliases(const Source& s, const std::vector<Function>& fns,
                       const TypeParameters& parameters) {
    Aliases aliases;
    auto aliasParameter = [&](const Function& f, int index) {
        if (f.bodyOpen == kNone || index >= static_cast<int>(f.parameters.size())) return false;
        const auto [name, type] = parameter(f.parameters[static_cast<size_t>(index)]);
        if (name.empty() || !isIntegral(type) || isTypeName(name)) return false;
        return aliases.add(name, s.lineAt(f.open), s.lineAt(f.bodyClose));
    };
    // Parameters the declarations name as system types.
    for (const Function& f : fns) {
        auto it = parameters.find({f.name, static_cast<int>(f.parameters.size())});
        if (it == parameters.end()) continue;
        for (int index : it->second) aliasParameter(f, index);
    }
    static const std::regex decl(
        R"(\b(?:const\s+|constexpr\s+|static\s+)*(?:int|auto|int32_t|int64_t|uint8_t|uint32_t|unsigned)\s+(\w+)\s*(?:=\s*|\{\s*)([^;{}]*?)\s*[;}])");
    // A row of the system-type table: its type field is a system type.
    static const std::regex row(R"(\bSystemTypeRow\s*[&*]?\s*(\w+)\s*[=({])");
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const std::string& line = s.lines[i];
        if (line.find("SystemTypeRow") == kNone) continue;
        for (auto m = std::sregex_iterator(line.begin(), line.end(), row);
             m != std::sregex_iterator(); ++m) {
            const size_t pos = s.starts[i] + static_cast<size_t>(m->position());
            aliases.add((*m)[1].str() + "\\.type", static_cast<int>(i), blockEnd(s, pos));
        }
    }
    for (int pass = 0; pass < 4; ++pass) {
        bool changed = false;
        // Locals initialised from a value.
        for (size_t i = 0; i < s.lines.size(); ++i) {
            const std::string& line = s.lines[i];
            const std::regex* inForce = aliases.at(static_cast<int>(i));
            if (!namesSystemType(line) && !(inForce && std::regex_search(line, *inForce))) continue;
            for (auto m = std::sregex_iterator(line.begin(), line.end(), decl);
                 m != std::sregex_iterator(); ++m) {
                if (!isWholeValue((*m)[2].str(), inForce)) continue;
                const size_t pos = s.starts[i] + static_cast<size_t>(m->position());
                changed |= aliases.add((*m)[1].str(), static_cast<int>(i), blockEnd(s, pos));
            }
        }
        // Parameters the file passes a value to.
        for (const Function& call : fns) {
            if (call.bodyOpen != kNone || call.declaration) continue;
            const int line = s.lineAt(call.open);
            const std::regex* inForce = aliases.at(line);
            for (size_t a = 0; a < call.parameters.size(); ++a) {
                if (!isWholeValue(call.parameters[a], inForce)) continue;
                for (const Function& f : fns) {
                    if (f.name == call.name && f.parameters.size() == call.parameters.size())
                        changed |= aliasParameter(f, static_cast<int>(a));
                }
            }
        }
        if (!changed) break;
    }
    return aliases;
}

void addTypeParameters(const std::vector<Function>& fns, TypeParameters& into) {
    for (const Function& f : fns) {
        if (!f.declaration) continue;
        for (size_t i = 0; i < f.parameters.size(); ++i) {
            const auto [name, type] = parameter(f.parameters[i]);
            if (isTypeName(name) && isIntegral(type))
                into[{f.name, static_cast<int>(f.parameters.size())}].insert(static_cast<int>(i));
        }
    }
}

}  // namespace

void collectTypeParameters(std::string_view source, TypeParameters& into) {
    addTypeParameters(functions(prepare(source)), into);
}

std::vector<Finding> scanSystemTypeLiterals(std::string_view source,
                                            const TypeParameters& parameters) {
    const Source s = prepare(source);
    const std::vector<Function> fns = functions(s);
    TypeParameters declared = parameters;
    addTypeParameters(fns, declared);
    Aliases aliases = collectAliases(s, fns, declared);
    const std::set<std::string> tables = numericTables(s);
    std::optional<std::regex> tablePattern;
    if (!tables.empty()) {
        std::string alternatives;
        for (const std::string& t : tables) alternatives += (alternatives.empty() ? "" : "|") + t;
        tablePattern.emplace("\\b(?:" + alternatives + ")\\b");
    }

    std::vector<Finding> findings;
    std::set<int> reported;
    auto report = [&](int index, const char* reason) {
        if (!reported.insert(index).second) return;
        findings.push_back({index + 1, reason,
                            index < static_cast<int>(s.original.size()) ? s.original[index] : ""});
    };

    static const std::regex compareRight(R"(^\s*(==|!=|<=|>=|<|>)\s*-?\d+\b(?!\.))");
    static const std::regex compareLeft(R"(\b\d+\s*(==|!=|<=|>=|<|>)\s*$)");
    // Int constants of the file that hold a number: comparing with one is comparing with it.
    std::optional<std::regex> constantRight;
    std::optional<std::regex> constantLeft;
    {
        static const std::regex constant(
            R"(\b(?:constexpr|const)\s+(?:static\s+)?(?:int|int32_t|unsigned)\s+(k\w+)\s*=\s*-?\d+\s*;)");
        std::string names;
        for (const std::string& line : s.lines) {
            if (line.find("const") == kNone) continue;
            for (auto m = std::sregex_iterator(line.begin(), line.end(), constant);
                 m != std::sregex_iterator(); ++m)
                names += (names.empty() ? "" : "|") + (*m)[1].str();
        }
        if (!names.empty()) {
            constantRight.emplace("^\\s*(==|!=|<=|>=|<|>)\\s*(?:" + names + ")\\b");
            constantLeft.emplace("\\b(?:" + names + ")\\s*(==|!=|<=|>=|<|>)\\s*$");
        }
    }
    // Whether the value is a valid number at all is no question of the sonar model.
    static const std::regex signRight(R"(^\s*(<|>=)\s*0\b(?!\.))");
    static const std::regex signLeft(R"(\b0\s*(>|<=)\s*$)");
    static const std::regex boundRight(R"(^\s*(==|!=|<=|>=|<|>)\s*\w+(?:\.|->)(first|last)\b)");
    static const std::regex boundLeft(R"(\w+(?:\.|->)(first|last)\s*(==|!=|<=|>=|<|>)\s*$)");
    static const std::regex numberList(R"(\{\s*-?\d+\s*[,}])");
    static const std::regex innermostGroup(R"(\(([^()]*)\))");
    static const std::regex namedConstant(
        R"(\b(?:constexpr|const)\b[^;=()]*\bint\b[^;=()]*\b\w*(?:SystemType|systemType)\w*\s*(?:\[[^\]]*\])?\s*=\s*\{?\s*-?\d)");

    for (int i = 0; i < static_cast<int>(s.lines.size()); ++i) {
        const std::string& line = s.lines[static_cast<size_t>(i)];
        if (namesSystemType(line) && std::regex_search(line, namedConstant)) {
            report(i, "a constant names a system-type number");
            continue;
        }
        const std::regex* inForce = aliases.at(i);
        const std::vector<Span> spans = typeValues(line, inForce);
        if (spans.empty()) continue;
        for (const Span& v : spans) {
            const std::string before = line.substr(0, v.begin);
            const std::string after = line.substr(v.end);
            const bool right =
                (std::regex_search(after, compareRight) && !std::regex_search(after, signRight)) ||
                (constantRight && std::regex_search(after, *constantRight));
            const bool left =
                (std::regex_search(before, compareLeft) && !std::regex_search(before, signLeft)) ||
                (constantLeft && std::regex_search(before, *constantLeft));
            if (right || left) {
                report(i, "compares a system type with a number");
                break;
            }
            if (std::regex_search(after, boundRight) || std::regex_search(before, boundLeft)) {
                report(i, "compares a system type with a range table");
                break;
            }
        }
        if (std::regex_search(line, numberList))
            report(i, "a system type beside a list of numbers");
        // A table of numbers and the value as arguments of one call.
        if (tablePattern && std::regex_search(line, *tablePattern)) {
            for (auto g = std::sregex_iterator(line.begin(), line.end(), innermostGroup);
                 g != std::sregex_iterator(); ++g) {
                const std::string arguments = (*g)[1].str();
                if (std::regex_search(arguments, *tablePattern) &&
                    !typeValues(arguments, inForce).empty()) {
                    report(i, "a system type looked up in a table of numbers");
                    break;
                }
            }
        }
    }

    // Numeric case labels of a switch on a system type.
    static const std::regex numericCase(R"(\bcase\s+-?\d+\s*:)");
    const std::string& text = s.text;
    for (size_t head = text.find("switch"); head != kNone; head = text.find("switch", head + 1)) {
        if (head > 0 &&
            (std::isalnum(static_cast<unsigned char>(text[head - 1])) || text[head - 1] == '_'))
            continue;
        size_t p = head + 6;
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
        if (p >= text.size() || text[p] != '(') continue;
        const size_t close = matching(text, p);
        if (close == kNone) continue;
        const std::string condition = text.substr(p + 1, close - p - 1);
        if (typeValues(condition, aliases.at(s.lineAt(p))).empty()) continue;
        const size_t open = text.find('{', close);
        if (open == kNone) continue;
        const size_t end = matching(text, open);
        if (end == kNone) continue;
        const std::string body = text.substr(open, end - open);
        for (auto c = std::sregex_iterator(body.begin(), body.end(), numericCase);
             c != std::sregex_iterator(); ++c)
            report(s.lineAt(open + static_cast<size_t>(c->position())),
                   "a switch on a system type has a number case");
    }

    std::sort(findings.begin(), findings.end(),
              [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}

std::vector<FileFinding> scanTree(const fs::path& root, const std::vector<std::string>& folders,
                                  const std::vector<std::string>& excluded) {
    const std::vector<SourceFile> files = readSources(root, folders, excluded);
    TypeParameters parameters;
    for (const SourceFile& f : files) collectTypeParameters(f.text, parameters);
    std::vector<FileFinding> out;
    for (const SourceFile& file : files) {
        for (Finding& f : scanSystemTypeLiterals(file.text, parameters))
            out.push_back({file.path, std::move(f)});
    }
    std::sort(out.begin(), out.end(), [](const FileFinding& a, const FileFinding& b) {
        return a.path != b.path ? a.path < b.path : a.finding.line < b.finding.line;
    });
    return out;
}

}  // namespace qv::sourcecheck

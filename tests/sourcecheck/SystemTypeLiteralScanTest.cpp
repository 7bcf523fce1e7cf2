// No file outside core/app compares a system-type number: the scan over the source tree, and
// the scan's own cases, so that the check cannot silently stop finding anything.

#include "tests/sourcecheck/SystemTypeLiteralScan.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::sourcecheck {
namespace {

struct Case {
    const char* what;
    const char* source;
    int line;  // the line reported, 0: none
};

// clang-format off
const Case kOffending[] = {
    {"equality", "if (systemType == 62) survey();", 1},
    {"inequality on the right", "return 29 != app_.systemType.load();", 1},
    {"member of the application", "if (application().systemType == 18) yards();", 1},
    {"member of a context", "return context.systemType == 5 || context.systemType == 64;", 1},
    {"trailing underscore", "const bool survey = systemType_ == 62;", 1},
    {"range", "bool remote(int systemType) { return systemType >= 72 && systemType <= 74; }", 1},
    {"local alias", "const int t = app.systemType.load();\nif (t == 1 || t == 12) plain();", 2},
    {"alias of a call", "int type = readSystemType(base);\nif (type > 75) refuse();", 2},
    {"alias range", "const int type = app_.systemType;\nreturn between(type, 69, 75) || type == 66;", 2},
    {"number list", "if (inList(systemType, {0, 4, 20, 22})) classic();", 1},
    {"list before the value", "return in({5, 64, 65}, systemType_);", 1},
    {"list with an alias", "const int t = systemType;\nif (oneOf(t, {49, 64})) off();", 2},
    {"named constant", "inline constexpr int kSurveyEditionSystemType = 62;", 1},
    {"named array", "constexpr int kBathySystemTypesWithFallingEdgeFix[] = {43, 44, 45, 46};", 1},
    {"table of the file", "constexpr int kOneReflection[] = {5, 29, 50};\n"
                          "bool one(int systemType) {\n"
                          "    return contains(kOneReflection, systemType);\n}", 3},
    {"range table bounds", "for (const TypeRange& r : kArrangements)\n"
                           "    if (systemType >= r.first && systemType <= r.last) return r.a;", 2},
    {"switch", "switch (systemType) {\n    case 0: return 1;\n    default: return 0;\n}", 2},
    {"switch on an alias", "const int t = systemType;\nswitch (t) {\ncase 48:\n    break;\n}", 3},
    {"row's type", "if (systemTypeRow(t).type == 68) kavrin();", 1},
    {"parameter of a helper", "bool vehicle(int t) { return t == 52 || t == 53; }\n"
                              "void load() { if (vehicle(app.systemType)) x(); }", 1},
    {"helper of a helper", "bool classic(int t) { return inList(t, {0, 4}); }\n"
                           "int band(int t) { return classic(t) ? 1 : 2; }\n"
                           "int shown() { return band(systemType_); }", 1},
    {"parameter named by its declaration", "SlotRule slotRule(int systemType, int slot);\n"
                                           "SlotRule slotRule(int t, int slot) {\n"
                                           "    if (t == 0) return off();\n}", 3},
    {"a number behind a name", "constexpr int kNerrinType = 62;\n"
                               "const SystemTypeRow& row = systemTypeRow(type);\n"
                               "if (row.type == kNerrinType) nerrin();", 3},
    // Only the helper's parameter holds the type, not every t of the file.
    {"one function's parameter", "bool vehicle(int t) { return t == 52; }\n"
                                 "void g() { vehicle(app.systemType); }\n"
                                 "void h(int t) { if (t == 3) three(); }", 1},
};

const Case kInnocent[] = {
    {"a trait", "if (systemTypeTraits(systemType).surveyEdition) survey();", 0},
    {"the application's traits", "if (app_.traits().multiPingController) start();", 0},
    {"comparison in a comment", "// systemType == 62 is the survey edition\nrun();", 0},
    {"comparison in a string", "log(\"systemType == 62\");", 0},
    {"a message type", "if (h.type == 3001 || type == SonarDataMessage) skip();", 0},
    {"a subsystem", "if (subsystem == 20 && side == 1) pair();", 0},
    {"a sonar type", "if (sonarType == 38) swap();", 0},
    {"a named bound", "if (systemType < 0 || systemType >= kSystemTypeCount) return kUnknown;", 0},
    {"passing the type on", "return sampleCountValues(app_.systemType.load(), slot, config, rate, 1500);", 0},
    {"a default member value", "struct S {\n    int systemType = 0;\n};", 0},
    {"a byte count", "constexpr std::streamsize kMaxSystemTypeBytes = 256;", 0},
    {"a switch on a family", "switch (systemTypeTraits(systemType).viewFamily) {\ncase V::None: return 0;\n}", 0},
    {"a member of another object", "const int t = systemType;\nif (s.t == 4) four();", 0},
    {"a helper given other values", "bool small(int t) { return t == 52; }\nvoid f() { small(count); }", 0},
    {"a row's other fields", "constexpr int kLimit = 5;\n"
                             "const SystemTypeRow& row = systemTypeRow(type);\n"
                             "if (row.frameResource == 170 || count == kLimit) x();", 0},
    {"a table used without the type", "constexpr int kOrder[] = {0, 1, 2};\n"
                                      "const ViewFamily family = familyOf(systemType);\n"
                                      "for (int v : kOrder) add(v, family);", 0},
};
// clang-format on

TEST(SystemTypeLiteralScan, FindsTheUsualForms) {
    for (const Case& c : kOffending) {
        const std::vector<Finding> found = scanSystemTypeLiterals(c.source);
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found.front().line, c.line) << c.what;
        EXPECT_FALSE(found.front().reason.empty()) << c.what;
    }
}

TEST(SystemTypeLiteralScan, LeavesOtherNumbersAlone) {
    for (const Case& c : kInnocent) {
        const std::vector<Finding> found = scanSystemTypeLiterals(c.source);
        EXPECT_TRUE(found.empty())
            << c.what << ": line " << found.front().line << " " << found.front().reason;
    }
}

TEST(SystemTypeLiteralScan, NoSourceOutsideTheTableComparesASystemTypeNumber) {
    const std::vector<FileFinding> found =
        scanTree(QV_SOURCE_DIR,
                 {"platform", "common", "ui", "core", "navigation", "display", "recording",
                  "bathymetry", "alarms", "survey", "mainframe", "pages", "dialogs", "standins", "apps"},
                 {"core/app"});
    std::string report;
    for (const FileFinding& f : found)
        report += f.path + ":" + std::to_string(f.finding.line) + ": " + f.finding.reason + ": " +
                  f.finding.text + "\n";
    EXPECT_TRUE(found.empty()) << "ask the system-type table's traits instead:\n" << report;
}

TEST(SystemTypeLiteralScan, TheTreeScanReadsTheSourceTree) {
    // The table itself compares and lists numbers: scanning it proves the walk reaches files.
    const std::vector<FileFinding> found = scanTree(QV_SOURCE_DIR, {"core/app"}, {});
    EXPECT_FALSE(found.empty());
}

}  // namespace
}  // namespace qv::sourcecheck

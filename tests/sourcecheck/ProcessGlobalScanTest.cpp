// No code reaches a subsystem around the program object: the process-wide accessors stay
// gone, and no new one appears.
#include <gtest/gtest.h>

#include "tests/sourcecheck/ProcessGlobalScan.h"
#include "tests/sourcecheck/SourceTree.h"

namespace qv::sourcecheck {
namespace {

// Services that belong to the process, not to one program: the message-box service, the
// lock table of the settings files and the computer's serial device mapping.
const std::set<std::string> kProcessServices = {"MessageBoxService::instance", "IniStore::global", "prefixStorage"};

// The snippets go through scanProcessGlobals with the same allowed set as the walk over the tree,
// so a change to either pattern or to that set shows here first. applicationName() gives 0 because
// the pattern wants a bracket after the name with nothing but blanks between, and myapplication()
// because the name must start at a word boundary.
TEST(ProcessGlobalScan, FindsAccessorsAndSharedStatics) {
    struct Case {
        const char* what;
        const char* source;
        int findings;
    } cases[] = {
        {"a removed accessor", "void f() { application().systemType = 4; }", 1},
        {"with blanks", "auto& s = displayStore ( );", 1},
        {"the socket manager's", "SocketManager::instance().stop();", 1},
        {"a new shared object", "Foo& foo() {\n  static Foo f;\n  return f;\n}", 1},
        {"a member accessor", "Store& Store::instance() { static Store s{1}; return s; }", 1},
        {"a constant table", "const Table& table() { static const Table t{}; return t; }", 0},
        {"a member of an object", "int x = program.application().systemType;", 1},
        {"another name", "void f() { applicationName(); myapplication(); }", 0},
        {"in a comment", "// application() used to be global\nint x;", 0},
        {"in a string", "const char* s = \"timeSync()\";", 0},
        {"a service of the process", "MessageBoxService& MessageBoxService::instance() { static MessageBoxService s; return s; }", 0},
    };
    // The number of findings is compared, not their lines or wording; the name of the case is
    // printed on a mismatch.
    for (const Case& c : cases) EXPECT_EQ(scanProcessGlobals(c.source, kProcessServices).size(), size_t(c.findings)) << c.what;
}

// Findings are gathered into one report, so a single run lists them together instead of stopping
// at the first.
TEST(ProcessGlobalScan, NoSourceOrTestReachesAProcessWideSubsystem) {
    std::string report;
    size_t files = 0;
    // readSources skips a folder that does not exist, so a renamed folder drops out of this list
    // without an error and has to be updated by hand.
    for (const SourceFile& f : readSources(QV_SOURCE_DIR,
                                           {"platform", "common", "ui", "core", "navigation", "display", "recording",
                                            "engine", "targets", "bathymetry", "alarms", "survey", "mainframe", "pages", "dialogs",
                                            "standins", "apps", "tests", "bench"},
                                           {"tests/sourcecheck"})) {
        ++files;
        for (const GlobalFinding& g : scanProcessGlobals(f.text, kProcessServices))
            report += f.path + ":" + std::to_string(g.line) + ": " + g.what + "\n";
    }
    // A walk that read nothing would also leave the report empty and pass, hence the minimum
    // number of files.
    EXPECT_GT(files, 100u) << "the walk did not reach the sources";
    EXPECT_TRUE(report.empty()) << "give it to the program object's members instead:\n" << report;
}

}  // namespace
}  // namespace qv::sourcecheck

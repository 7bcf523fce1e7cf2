/*
 * Checks how parseCommandLine turns the arguments into one action: start minimised, play back a
 * data file, or nothing. The first argument that is neither empty nor an option decides, and its
 * text is kept as fileName whatever the action. For a playback the path is also split into folder
 * and file name.
 */
#include <gtest/gtest.h>

#include "core/startup/CommandLine.h"

namespace qv::startup {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, MinimisedInAnyCase) {
    for (const char* text : {"minimized", "MINIMIZED", "Minimized"}) {
        EXPECT_EQ(parseCommandLine({text}).action, Action::Minimised) << text;
    }
    // Only the z spelling counts, although the enumerator is written with an s.
    EXPECT_EQ(parseCommandLine({"minimised"}).action, Action::None);
}

TEST(CommandLine, DataFilePlaysFromTheFolderBeforeTheLastSeparator) {
    struct Case {
        const char* text;
        Action action;
        const char* folder;
        const char* file;
    } cases[] = {
        {"C:\\Data\\Line 7\\run01.okd", Action::Playback, "C:\\Data\\Line 7", "run01.okd"},
        {"/home/crew/data/run01.okd", Action::Playback, "/home/crew/data", "run01.okd"},
        {"run01.okd", Action::Playback, "", "run01.okd"},
        {"/run01.okd", Action::Playback, "/", "run01.okd"},  // at the root: never the folder in force
        {"C:\\Data\\run01.OKD", Action::None, "", ""},  // exact case only
        {"run01.okg", Action::None, "", ""},
        {"ok", Action::None, "", ""},
    };
    for (const auto& c : cases) {
        CommandLine line = parseCommandLine({c.text});
        EXPECT_EQ(line.action, c.action) << c.text;
        EXPECT_EQ(line.fileName, c.text);
        EXPECT_EQ(line.playback.folder, c.folder) << c.text;
        EXPECT_EQ(line.playback.fileName, c.file) << c.text;
        if (c.action == Action::Playback) { EXPECT_EQ(line.playback.path, c.text); }
    }
}

TEST(CommandLine, FirstArgumentThatIsNotAnOptionCounts) {
    EXPECT_EQ(parseCommandLine({}).action, Action::None);
    // The option and the empty string are passed over, run.okd decides, and the minimized behind
    // it has no effect.
    CommandLine line = parseCommandLine({"--verbose", "", "run.okd", "minimized"});
    EXPECT_EQ(line.action, Action::Playback);
    EXPECT_EQ(line.fileName, "run.okd");
}

}  // namespace
}  // namespace qv::startup

// Record names from outside the program: the check that refuses a name that would change where
// the recorder writes, and the clean-up that makes a survey line name into a file name.
#include <gtest/gtest.h>

#include <string>

#include "core/settings/RecordFileName.h"

namespace qv::naming {
namespace {

TEST(RecordFileName, ANameThatWouldLeaveTheRecordFolderOrNotFitIsNotPlain) {
    struct Case {
        std::string name;
        bool plain;
    };
    const Case cases[] = {
        {"Line7", true},           {"Survey 2 north.a", true}, {"...", false},       {"..", false},
        {"..\\Other", false},      {"a\\b", false},            {"a/b", false},       {"/etc/passwd", false},
        {"x..y", false},           {std::string("a\0b", 3), false}, {"tab\tname", false}, {"del\x7f", false},
        // Every ending the recording appends, and a counter, must still fit a file name.
        {std::string(maxRecordNameBytes(), 'L'), true}, {std::string(maxRecordNameBytes() + 1, 'L'), false},
        {std::string(300, 'L'), false},
        {".hidden", true},         {"C:name", true},
    };
    for (const Case& c : cases) EXPECT_EQ(isPlainRecordName(c.name), c.plain) << c.name;
}

TEST(RecordFileName, PlainNamesKeepOnlyWhatAFileNameHolds) {
    const std::pair<std::string, std::string> cases[] = {
        {"Line 7", "Line 7"},
        {"..\\..\\Windows\\evil", "Windowsevil"},
        {"C:/data/x", "Cdatax"},
        {" .Line. ", "Line"},
        {"a...b", "a.b"},  // ".." goes, also where dropping one pair makes another
        {"what?<>|*\"", "what"},
        {"line\r\n", "line"},
        {"....", ""},
        {"", ""},
        {"../../etc/cron.d/x", "etccron.dx"},
        {std::string("li\0ne\x01\x7f", 7), "line"},
        {std::string(100, 'x'), std::string(kMaxPlainNameChars, 'x')},
        {std::string(63, 'L') + " .x", std::string(63, 'L')},  // no blank or dot left at the cut
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(plainRecordName(in), out) << in;
}

}  // namespace
}  // namespace qv::naming

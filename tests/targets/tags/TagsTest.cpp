/*
 * Checks the suffix comparison and the loading of the tag list. The TagFile fixture writes a text
 * under kTagFileName in a temporary folder and loads it through tags::load, so the tests judge the
 * reader by the records it yields.
 */
#include <gtest/gtest.h>

#include "targets/tags/Tags.h"
#include "tests/support/TempDir.h"

namespace qv::glimmark {
namespace {

TEST(TagSuffix, ComparesTheEndWithoutCase) {
    struct Case {
        const char* name;
        const char* suffix;
        bool expected;
    } cases[] = {
        {"icon.PNG", ".png", true},   {"icon.png", ".PnG", true}, {"icon.bmp", ".png", false},
        {"png", ".png", false},       // no '.' in the name
        {"a.png", "png", false},      // no '.' in the suffix
        {"", ".png", false},          {"icon.png", "", false},
        {".png", "x.png", false},     // suffix longer than the name
        {"x.tar.png", ".png", true},
    };
    for (const Case& c : cases) EXPECT_EQ(endsWithIgnoreCase(c.name, c.suffix), c.expected) << c.name << " " << c.suffix;
}

class TagFile : public test::TempDirTest {
protected:
    // The slash belongs to the folder string: the icon path is expected to be this string followed
    // directly by the file name.
    std::string folder() const { return tmp.path().string() + "/"; }
    // Each call fills a new tags object, so no records carry over from one case to the next.
    tags load(const std::string& text) {
        tmp.write(kTagFileName, text);
        tags t;
        t.load(folder());
        return t;
    }
};

TEST_F(TagFile, ReadsRecordsInFileOrderWithBlanksForUnderscores) {
    // The second line ends in CR LF and the others in LF; neither may disturb the line after it.
    const tags t = load("3 Two_Words icon.PNG\n7 Wreck wreck.bmp\r\n12 A_B_C c.png\n");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t.records()[0]->id, 3);
    EXPECT_EQ(t.records()[0]->name, "Two Words");
    EXPECT_EQ(t.records()[0]->iconFile, "icon.PNG");
    EXPECT_TRUE(t.records()[0]->isPng);
    EXPECT_EQ(t.records()[1]->name, "Wreck");
    EXPECT_FALSE(t.records()[1]->isPng);
    EXPECT_EQ(t.records()[2]->name, "A B C");
    EXPECT_EQ(tagIconPath(*t.records()[2], folder()), folder() + "c.png");
}

TEST_F(TagFile, RecordsThatCannotBeReadWholeAreDropped) {
    struct Case {
        const char* text;
        size_t records;
    } cases[] = {
        {"1 One one.png\n\n", 1},           // empty last line
        {"1 One one.png\n2 Two\n", 1},      // short last line
        {"1 One one.png\n2\n", 1},          // id alone
        {"1 One one.png\nx Two two.png\n3 Three three.png\n", 1},  // an id that is no number ends the list
        {"", 0},
    };
    for (const Case& c : cases) {
        const tags t = load(c.text);
        EXPECT_EQ(t.size(), c.records) << c.text;
        // A half-read record that was kept would show up here as one without an icon.
        for (const auto& r : t.records()) EXPECT_FALSE(r->iconFile.empty()) << c.text;
    }
}

TEST_F(TagFile, OverlongWordsAreCutWithoutShiftingTheNextRecord) {
    const std::string longName(60, 'n');
    const std::string longIcon(300, 'i');
    // The words have 60 and 304 characters. If the cut-off rest stayed in the input, it would be
    // taken for the start of the next record and "Next" would not be found.
    const tags t = load("1 " + longName + " " + longIcon + ".png\n2 Next next.png\n");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t.records()[0]->name.size(), TagRecord::kMaxNameChars);
    EXPECT_EQ(t.records()[0]->iconFile.size(), TagRecord::kMaxIconChars);
    EXPECT_EQ(t.records()[1]->name, "Next");
}

TEST_F(TagFile, MissingFileGivesNoTags) {
    tags t;
    // Nothing creates this subfolder, so the file cannot be opened.
    t.load(folder() + "absent/");
    EXPECT_TRUE(t.empty());
}

}  // namespace
}  // namespace qv::glimmark

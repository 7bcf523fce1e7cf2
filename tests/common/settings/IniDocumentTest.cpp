#include <gtest/gtest.h>

#include "common/settings/IniDocument.h"

namespace qv::settings {
namespace {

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
    EXPECT_TRUE(doc.set("A", "New", "x"));
    EXPECT_TRUE(doc.set("C", "Third", "y"));
    EXPECT_EQ(doc.text(),
              "\xEF\xBB\xBF[A]\r\n; keep me\r\nKey=5\r\nNew=x\r\n\r\n[B]\r\nOther=2\r\n\r\n"
              "[C]\r\nThird=y\r\n");
}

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
    EXPECT_FALSE(doc.set(" general", "key ", "2"));
    EXPECT_EQ(doc.text(), "[General]\nKey=2\n");
    EXPECT_EQ(doc.get(" GENERAL ", " KEY "), "2");
}

TEST(IniDocument, RefusesTextsThatWouldChangeTheFileStructure) {
    struct Case {
        std::string_view section, key, value;
        bool storable;
    };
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

// The ring of recent sentence lines.

#include "navigation/parser/NavParserState.h"
#include "tests/navigation/parser/NmeaTestLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qv::nav {
namespace {

// Checks the ring that keeps the latest lines together with their origin and result. An entry is a
// block of characters: source class, channel, a three-character mark, then the text from byte 5
// on. Most tests fill it through the parser, the last one adds lines directly to control their
// length. Ring entries are addressed by position, while the search counts back from the newest
// line.
std::string lineOf(const NavSentenceLog::Entry& e) { return std::string(e.data() + 5); }

TEST(SentenceLog, ResetShowsNone) {
    NavParserState st;
    // The placeholder starts at byte 2, where the mark of a real line would stand.
    EXPECT_STREQ(st.sentenceLog().entry(0).data() + 2, "<== None ==>");
    EXPECT_EQ(st.sentenceLog().count(), 0u);
    EXPECT_FALSE(st.findStoredSentence(0, -1, -1));
}

TEST(SentenceLog, RingOverwritesOldestAndSearchesNewestFirst) {
    NavParserState st;
    for (int i = 0; i < 31; ++i) {
        // Even lines come from channel 2 and odd ones from channel 5, so a search by channel has
        // to step over every other entry.
        const int channel = i % 2 ? 5 : 2;
        st.parseSentence(NavSourceDescriptor{0, 3, channel, 0, 0},
                         test::sentence("GPHDT," + std::to_string(i) + ".0,T"), 100, 0);
    }
    EXPECT_EQ(st.sentenceLog().count(), 31u);
    // Entry 0 held line 0 and now holds line 30.
    EXPECT_EQ(lineOf(st.sentenceLog().entry(0)), test::sentence("GPHDT,30.0,T"));
    EXPECT_EQ(lineOf(*st.findStoredSentence(0, -1, -1)), test::sentence("GPHDT,30.0,T"));
    EXPECT_EQ(lineOf(*st.findStoredSentence(1, -1, -1)), test::sentence("GPHDT,29.0,T"));
    EXPECT_EQ(lineOf(*st.findStoredSentence(0, 3, 5)), test::sentence("GPHDT,29.0,T"));
    EXPECT_EQ(lineOf(*st.findStoredSentence(1, -1, 2)), test::sentence("GPHDT,28.0,T"));
    EXPECT_EQ(lineOf(*st.findStoredSentence(29, -1, -1)), test::sentence("GPHDT,1.0,T"));
    EXPECT_FALSE(st.findStoredSentence(30, -1, -1));  // line 0 is gone
    EXPECT_FALSE(st.findStoredSentence(31, -1, -1));
    // No line came from class 7, so a filter without a match finds nothing even in a full ring.
    EXPECT_FALSE(st.findStoredSentence(0, 7, -1));
    const auto& newest = st.sentenceLog().entry(0);
    EXPECT_EQ(newest[0], 3);
    EXPECT_EQ(newest[1], 2);
    EXPECT_EQ(std::string(newest.data() + 2, 3), "OK:");
}

TEST(SentenceLog, ResetClearsEverything) {
    NavParserState st;
    st.setOptions(kOptionTimeFromPositions);
    st.parseSentence(NavSourceDescriptor{0, 3, 2, 0, 0}, test::sentence("GPZDA,193913.00,07,09,2018,00,00"), 100, 0);
    st.reset();
    EXPECT_EQ(st.options(), 0u);
    EXPECT_EQ(st.navigation().zda.seconds, 0);
    EXPECT_EQ(st.record().validMask(), 0);
    EXPECT_FALSE(st.findStoredSentence(0, -1, -1));
    // The cleared state of this field is all bits set, so zeroing the record as a whole would not
    // be a reset.
    EXPECT_EQ(st.record().values().annotationWritten[5], ~uint32_t{0});
}

TEST(SentenceLog, EveryLengthKeepsItsFirst74CharactersAndNothingOfTheLineBefore) {
    NavSentenceLog log;
    const std::string full(100, '#');
    for (size_t length = 0; length <= 100; ++length) {
        std::string line(length, ' ');
        // Letters that change with the position show a shifted copy as well as a short one.
        for (size_t i = 0; i < length; ++i) line[i] = static_cast<char>('a' + i % 26);
        // The slot this line lands in held a full-length line before.
        for (int k = 0; k < NavSentenceLog::kEntries; ++k) log.add(1, 2, true, full);
        log.add(1, 2, false, line);
        // The count is already one past the new line, hence the minus one.
        const auto& e = log.entry(static_cast<int>((log.count() - 1) % NavSentenceLog::kEntries));
        const size_t kept = std::min<size_t>(length, NavSentenceLog::kMaxLineChars);
        EXPECT_EQ(std::string(e.data() + NavSentenceLog::kTextOffset, kept), line.substr(0, kept)) << length;
        // The rest of the entry must be zero up to its last byte, not just ended by one NUL.
        for (size_t i = NavSentenceLog::kTextOffset + kept; i < e.size(); ++i)
            ASSERT_EQ(e[i], '\0') << "length " << length << ", byte " << i;
        EXPECT_EQ(std::string(e.data() + 2, 3), "??:");
    }
}

}  // namespace
}  // namespace qv::nav

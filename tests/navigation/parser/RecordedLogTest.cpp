// Replaying the excerpts of logs recorded from real devices.

#include "navigation/parser/NavParserState.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace qv::nav {
namespace {

// Runs whole log files through one parser state and checks the final values along with how many
// lines of each tag were taken or refused. The replay helper makes the line ends uniform, gives
// each line its own second and sorts the tags by result code. Because one state sees the whole
// log, ranking between sentence types takes part in the outcome.
struct Replay {
    std::map<std::string, int> understood;  // sentence tag -> lines parsed
    std::map<std::string, int> refused;
};

// Feeds every sentence line of a log, one second apart, as a serial reader on COM1 would.
Replay replay(NavParserState& st, const std::string& file) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/data/nmea/" + file);
    // A missing file is reported here but does not stop the replay; the maps then stay empty and
    // the later at calls throw, which also fails the test.
    EXPECT_TRUE(in) << file;
    Replay r;
    std::string line;
    int32_t seconds = 1000;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // getline removes the line feed but leaves a carriage return, so either way the parser
        // gets a line ending in a single line feed.
        if (line.back() == '\r') line.back() = '\n';
        else line += '\n';
        // Type id and seconds are 0 in the descriptor: the parser sets the type from the sentence
        // and the time from the argument.
        const int code = st.parseSentence(NavSourceDescriptor{0, 3, 1, 0, 0}, line, seconds++, 0);
        (code ? r.understood : r.refused)[line.substr(1, 5)]++;
    }
    return r;
}

TEST(RecordedLogs, DepthSounder) {
    NavParserState st;
    const Replay r = replay(st, "sounder.log");
    EXPECT_EQ(r.refused.size(), 0u);
    EXPECT_EQ(r.understood.at("SDDBT"), 5);
    EXPECT_EQ(r.understood.at("ECGLL"), 5);
    const NavValues& v = st.record().values();
    EXPECT_FLOAT_EQ(v.altitude, 2.4f);
    // 51 degrees are 3060 minutes, plus 19.881 gives 3079.881, counted in ten-thousandths of a
    // minute.
    EXPECT_EQ(v.latitude, 30798810);   // 5119.881 N
    EXPECT_EQ(v.longitude, 851690);    // 00125.169 E
    EXPECT_EQ(v.fixHour, 16);
}

TEST(RecordedLogs, FishingSonarWithGps) {
    NavParserState st;
    st.setOptions(kOptionTimeFromPositions);
    const Replay r = replay(st, "humminbird-M37.log");
    EXPECT_EQ(r.refused.size(), 0u);
    for (const char* tag : {"INDPT", "INMTW", "INGGA", "INRMC", "INGLL", "INVTG", "INZDA"})
        EXPECT_GT(r.understood.count(tag), 0u) << tag;
    EXPECT_FLOAT_EQ(st.record().values().waterTemperature, 17.9f);
    EXPECT_EQ(st.navigation().zda.year, 2006);
    EXPECT_EQ(st.navigation().rmc.month, 9);
    EXPECT_TRUE(st.record().isValid(NavSlot::Depth));
    EXPECT_TRUE(st.record().isValid(NavSlot::Course));
}

TEST(RecordedLogs, HeadingReceiverBeforeAndAfterItsFix) {
    NavParserState st;
    const Replay r = replay(st, "hemi.log");
    // Before the fix every field is empty: nothing is taken from those lines.
    EXPECT_EQ(r.refused.at("GPHDT"), 6);
    EXPECT_EQ(r.refused.at("GPGGA"), 1);
    EXPECT_EQ(r.refused.at("GPVTG"), 1);
    EXPECT_GT(r.understood.at("GPHDT"), 0);
    EXPECT_FLOAT_EQ(st.record().values().heading, 274.12f);
    // 71 * 60 + 1.9438087 = 4261.9438087 minutes, so 42619438.087 units, negative for west.
    EXPECT_EQ(st.record().values().longitude, -42619438);  // 07101.9438087 W, rounded
}

TEST(RecordedLogs, RtkReceiverWithCrLf) {
    NavParserState st;
    const Replay r = replay(st, "nmea-rtk.log");
    EXPECT_EQ(r.refused.size(), 0u);
    EXPECT_EQ(r.understood.at("GNGGA"), 5);
    EXPECT_EQ(r.understood.at("GNRMC"), 5);
    // GGA and RMC both offer positions a second or so apart; RMC holds the slot at the end, and it
    // is the one of the two that carries a date.
    EXPECT_EQ(st.record().slot(NavSlot::Position).source.typeId, typeid_::RMC);
    EXPECT_EQ(st.record().values().fixYear, 2020);
}

}  // namespace
}  // namespace qv::nav

// The "Connection Information" windows without a window: the variant and the links per system
// type, and the counters as the boxes show them.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/topside/TopsideState.h"
#include "dialogs/connection/ConnectionInfo.h"

namespace qv {
namespace {

using topside::TopsideState;

// The box whose heading (or, without one, caption) and caption are given: its source.
std::optional<ConnectionSource> sourceOf(const ConnectionWindowSpec& spec, std::string_view heading,
                                         std::string_view caption) {
    // Both boxes of a pair share the pair's heading, so only the caption tells them apart. The
    // first match in pair order wins, and a missing box gives nullopt, which fails the comparison
    // with an expected source.
    for (const ConnectionPair& pair : spec.pairs)
        for (const ConnectionBox& box : {pair.first, pair.second})
            if (pair.heading == heading && box.caption == caption) return box.source;
    return std::nullopt;
}

// Several system types share one variant: 0, 5 and 75 all open the TopsideStatusInfo row.
TEST(ConnectionInfo, EachTypeGroupHasItsVariant) {
    const struct {
        int type;
        ChildRow row;
    } cases[] = {
        {0, ChildRow::TopsideStatusInfo},         {5, ChildRow::TopsideStatusInfo},
        {75, ChildRow::TopsideStatusInfo},        {4, ChildRow::TopsideStatusInfo2},
        {63, ChildRow::TopsideStatusInfo2},       {27, ChildRow::TopsideStatusInfoTesmir},
        {46, ChildRow::TopsideStatusInfoTesmir},  {29, ChildRow::TopsideStatusInfo4},
        {43, ChildRow::TopsideStatusInfoWendrikSB}, {74, ChildRow::TopsideStatusInfoWendrikSB},
    };
    for (const auto& c : cases) {
        const ConnectionWindowSpec spec = connectionWindowSpec(SystemType{c.type});
        EXPECT_EQ(spec.row, c.row) << "type " << c.type;
        // The class name is held against the child row table, so the window spec and that table
        // must agree for each type.
        EXPECT_EQ(spec.className, childRowSpec(c.row).className) << "type " << c.type;
    }
}

// Types 0 and 5 open the same variant, yet their data box reads Link0 and Link1, so the source
// depends on the system type and not on the row alone.
TEST(ConnectionInfo, TheLinksEachBoxShows) {
    EXPECT_EQ(sourceOf(connectionWindowSpec(SystemType{5}), "External Topside Interface", "Sonar Data"), ConnectionSource::Link1);
    EXPECT_EQ(sourceOf(connectionWindowSpec(SystemType{0}), "External Topside Interface", "Sonar Data"), ConnectionSource::Link0);
    // The number in a heading is not the link number: interfaces 1, 2 and 3 read links 3, 2 and 4,
    // and link 1 serves the sub-bottom box.
    const ConnectionWindowSpec four = connectionWindowSpec(SystemType{29});
    EXPECT_EQ(sourceOf(four, "External Interface 1", "Sonar Control"), ConnectionSource::Link3);
    EXPECT_EQ(sourceOf(four, "External Interface 2", "Sonar Control"), ConnectionSource::Link2);
    EXPECT_EQ(sourceOf(four, "External Interface 3", "Sonar Data"), ConnectionSource::Link4);
    EXPECT_EQ(sourceOf(four, "External Sub-Bottom Interface", "Sonar Data"), ConnectionSource::Link1);
    // These pairs have an empty heading, so the box is found by its caption. Nmea and Situation
    // are sources of their own beside the numbered links.
    const ConnectionWindowSpec wendrik = connectionWindowSpec(SystemType{43});
    EXPECT_EQ(sourceOf(wendrik, "", "Hypack RTK Output"), ConnectionSource::Nmea);
    EXPECT_EQ(sourceOf(wendrik, "", "Hypack Navigation Output"), ConnectionSource::Situation);
    EXPECT_EQ(sourceOf(wendrik, "", "Sub-Bottom Data"), ConnectionSource::Link1);
}

class ConnectionInfoModelTest : public ::testing::Test {
protected:
    // Slot i points at links[i] in the fixture, so a test can change a link after the model is
    // built and see it at the next refresh. The fixture outlives the models, which are locals of
    // the test bodies.
    ConnectionStates states() {
        ConnectionStates s{};
        for (size_t i = 0; i < s.size(); ++i) s[i] = &links[i];
        return s;
    }
    std::array<TopsideState, kConnectionSources> links;
};

TEST_F(ConnectionInfoModelTest, ALinkWithoutClientsShowsZeros) {
    ConnectionInfoModel model(connectionWindowSpec(SystemType{27}), states());
    model.refresh();
    for (int position = 0; position < 4; ++position)
        for (int field = 0; field < kConnectionFields; ++field)
            EXPECT_EQ(model.text(position, field), "0") << position << " " << field;
}

TEST_F(ConnectionInfoModelTest, CountersShowTheirRemaindersAndFollowTheLink) {
    // Type 5: the one-link window on link 1.
    ConnectionInfoModel model(connectionWindowSpec(SystemType{5}), states());
    // With this type, position 0 shows the link's commandStats and position 1 its dataStats and
    // dataDrops.
    TopsideState& link = links[1];
    // Large counters are shown as remainders: 100,000,003 modulo 100,000,000 gives "3".
    link.dataStats.connects = 100'000'000 + 3;
    link.dataStats.disconnects = 2;
    link.dataStats.messagesReceived = 1'000'000'000 + 7;
    link.dataStats.messagesSent = 11;
    link.dataStats.bytesReceived = 100'000'000'000'000 + 5;
    // The largest value below 100,000,000,000,000 has to appear with all its digits, while the
    // received bytes above have passed that limit and show 5.
    link.dataStats.bytesSent = 99'999'999'999'999;
    link.dataStats.statusValue = 65535;
    // The remainder keeps the sign of the counter, as % does in C++, so this shows "-4".
    link.dataDrops = -1'000'000'004;
    link.commandStats.messagesReceived = 9;
    links[0].commandStats.messagesReceived = 1234;  // another link: not shown
    model.refresh();
    EXPECT_EQ(model.text(0, 2), "9");
    // The order is the field order of a box: connects, disconnects, messages received and sent,
    // bytes received and sent, status value, drops. Field 2 is thus the received messages in the
    // command box too.
    const std::string expected[] = {"3", "2", "7", "11", "5", "99999999999999", "65535", "-4"};
    for (int field = 0; field < kConnectionFields; ++field) EXPECT_EQ(model.text(1, field), expected[field]) << field;

    // The next refresh shows the counters as they stand then.
    link.dataStats.connects = 4;
    model.refresh();
    EXPECT_EQ(model.text(1, 0), "4");
}

TEST_F(ConnectionInfoModelTest, TheLayoutPlacesEveryControlOfTheModel) {
    // One system type for each of the five variants listed in the first test.
    for (int type : {0, 4, 27, 29, 43}) {
        const ConnectionWindowSpec spec = connectionWindowSpec(SystemType{type});
        const ConnectionInfoModel model(spec, states());
        const ui::FormLayout layout = connectionInfoLayout(spec);
        // Cells with id 0 are no controls of the model and stay out of the count.
        size_t placed = 0;
        for (const ui::LayoutGroup& group : layout.groups)
            for (const auto& row : group.rows)
                for (const ui::LayoutCell& cell : row)
                    if (cell.id != 0) {
                        EXPECT_NE(model.find(cell.id), nullptr) << "type " << type << " id " << cell.id;
                        ++placed;
                    }
        // The lookup above shows that each placed id is known to the model; the equal count shows
        // that none of its controls is left out. A pair adds two boxes of kConnectionFields
        // controls each.
        EXPECT_EQ(placed, model.controls().size()) << "type " << type;
        EXPECT_EQ(placed, spec.pairs.size() * 2 * kConnectionFields) << "type " << type;
    }
}

}  // namespace
}  // namespace qv

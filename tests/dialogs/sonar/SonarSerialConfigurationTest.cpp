// The sonar's ports dialog without its window, on system information bodies built here: what
// each port shows, which controls a port's flags leave usable, what a change sends, and
// bodies whose counts lie.

#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/sonar/SonarSerialConfigurationDialog.h"
#include "tests/dialogs/sonar/FakeSonarOptions.h"

namespace qv {
namespace {

using D = SonarSerialConfigurationDialog;

using Port = test::SonarPort;
using test::infoBody;

class PortsTest : public ::testing::Test {
protected:
    const ui::FormControl& c(int id) const { return *dialog.find(id); }
    const SonarPortIds& ids(int k) const { return kSonarPortIds[static_cast<size_t>(k)]; }
    std::string status() const { return c(kSonarOptionStatus).text; }

    test::FakeSonarOptions sonar;
    D dialog{sonar};
};

TEST_F(PortsTest, PortsShowTheirKindChannelAndParser) {
    sonar.setInfoBody(infoBody({
        {.channel = 3, .port = 2, .baud = 19200, .parser = 4, .kind = 1},
        {.channel = 5, .port = 4001, .parser = 1, .kind = 4, .address = {192, 168, 0, 7}},
        {.channel = 6, .port = 0, .parser = 27, .kind = 0},
        {.channel = 9, .port = 1, .parser = 26, .flags = 0x30, .kind = 2},
    }));
    dialog.refresh();
    EXPECT_EQ(status(), "");
    ASSERT_EQ(dialog.portCount(), 4);
    // A serial port: its number, its baud selected, its parser.
    EXPECT_EQ(c(ids(0).channelText).text, "3");
    EXPECT_EQ(c(ids(0).kindText).text, "Standard Serial Port");
    EXPECT_EQ(c(ids(0).portText).text, "2");
    EXPECT_TRUE(c(ids(0).baud).visible);
    EXPECT_EQ(c(ids(0).baud).itemCodes.at(static_cast<size_t>(c(ids(0).baud).value)), 19200);
    EXPECT_EQ(c(ids(0).baud).items.at(static_cast<size_t>(c(ids(0).baud).value)), " 19200");
    EXPECT_EQ(c(ids(0).parser).value, 3);
    EXPECT_EQ(c(ids(0).parser).items[3], "NMEA / TSS1 - Time, Position, Heading, Roll, Pitch, Heave ");
    EXPECT_EQ(c(ids(0).enabled).value, 1);
    EXPECT_TRUE(c(ids(0).parser).enabled);
    // A network port: address and port, no baud controls; parser 1 shows "None".
    EXPECT_EQ(c(ids(1).portText).text, "192.168.0.7 - 4001");
    EXPECT_EQ(c(ids(1).kindText).text, "TCP Client Port");
    EXPECT_FALSE(c(ids(1).baud).visible);
    EXPECT_FALSE(c(ids(1).baudLabel).visible);
    EXPECT_EQ(c(ids(1).parser).value, 0);
    // No port: "???", "Unknown"; parser 27 shows "None".
    EXPECT_EQ(c(ids(2).portText).text, "???");
    EXPECT_EQ(c(ids(2).kindText).text, "Unknown");
    EXPECT_EQ(c(ids(2).parser).value, 0);
    // Fixed by the sonar: shown, nothing usable.
    EXPECT_EQ(c(ids(3).parser).value, 25);
    for (int id : {ids(3).enabled, ids(3).baud, ids(3).parser, ids(3).channelText, ids(3).kindText, ids(3).portText})
        EXPECT_FALSE(c(id).enabled) << id;
    EXPECT_TRUE(c(ids(3).group).visible);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(c(ids(k).group).enabled) << "a greyed group greys every control in it";
    // The groups beyond the ports are hidden.
    for (int k = 4; k < 8; ++k) {
        EXPECT_FALSE(c(ids(k).group).visible) << k;
        EXPECT_FALSE(c(ids(k).parser).visible) << k;
    }
    EXPECT_EQ(dialog.toolTip(ids(1).enabled), "Channel 5 Active when checked");
    EXPECT_EQ(dialog.toolTip(ids(0).baud), "Select Baud Rate for Channel 3");
    EXPECT_EQ(dialog.toolTip(ids(1).parser), "Select Parser for Channel 5");
}

// A changed baud or parser sends the whole record once; an "Enabled" tick on an enabled port
// sends nothing; clearing it sends the record without the enabled bit and greys the port.
TEST_F(PortsTest, ChangesSendTheWholeRecordOnce) {
    sonar.setInfoBody(infoBody({{.channel = 11, .port = 2, .baud = 9600, .parser = 4}}));
    dialog.refresh();
    const std::vector<uint8_t> original(dialog.port(0).bytes().begin(), dialog.port(0).bytes().end());

    const auto& baudCodes = c(ids(0).baud).itemCodes;
    const int to38400 = static_cast<int>(std::find(baudCodes.begin(), baudCodes.end(), 38400) - baudCodes.begin());
    dialog.selectItem(ids(0).baud, to38400);
    dialog.selectItem(ids(0).baud, to38400);  // focus loss with the same choice
    ASSERT_EQ(sonar.sent.size(), 1u);
    EXPECT_EQ(sonar.sent[0].type, SonarSerialConfigMessage);
    EXPECT_EQ(sonar.sent[0].subsystem, 100);
    EXPECT_EQ(sonar.sent[0].channel, 11);
    std::vector<uint8_t> expected = original;
    const int32_t baud = 38400;
    std::memcpy(expected.data() + 8, &baud, 4);
    EXPECT_EQ(sonar.sent[0].body, expected) << "every other byte as the sonar sent it";

    dialog.selectItem(ids(0).parser, 12);  // code 13
    ASSERT_EQ(sonar.sent.size(), 2u);
    EXPECT_EQ(dialog.port(0).parser(), 13);

    dialog.enterState(ids(0).enabled, 1);
    dialog.click(ids(0).enabled);
    EXPECT_EQ(sonar.sent.size(), 2u);
    dialog.enterState(ids(0).enabled, 0);
    dialog.click(ids(0).enabled);
    ASSERT_EQ(sonar.sent.size(), 3u);
    EXPECT_EQ(sonar.sent[2].body[16] & 0x10, 0);
    EXPECT_FALSE(c(ids(0).parser).enabled);
    EXPECT_FALSE(c(ids(0).baud).enabled);
}

TEST_F(PortsTest, TwelvePortsShowTheFirstEight) {
    std::vector<Port> ports;
    for (int i = 0; i < 12; ++i) ports.push_back({.channel = i + 1});
    sonar.setInfoBody(infoBody(ports, 2));
    dialog.refresh();
    EXPECT_EQ(dialog.portCount(), 8);
    EXPECT_EQ(c(ids(7).channelText).text, "8");
    EXPECT_TRUE(c(ids(7).group).visible);
}

TEST_F(PortsTest, LinkDownAndLyingBodies) {
    sonar.linkWord = 2;
    sonar.setInfoBody(infoBody({{.channel = 1}}));
    dialog.refresh();
    EXPECT_EQ(status(), "Sonar Not Connected");
    EXPECT_FALSE(c(ids(0).group).visible);

    struct Case {
        const char* what;
        uint32_t offset, value;  // a count overwritten in the body
        size_t cut;              // bytes cut from its end
    };
    const Case cases[] = {
        {"one byte short", 0, 0, 1},
        {"more ports than it holds", 16, 3, 0},
        {"more subsystems than it holds", 12, 2, 0},
        {"port count near the top", 16, 0xFFFFFFFFu, 0},
        {"subsystem count near the top", 12, 0xFFFFFFFFu, 0},
    };
    sonar.linkWord = 3;
    for (const Case& k : cases) {
        std::vector<uint8_t> b = infoBody({{.channel = 1}, {.channel = 2}});
        if (k.offset) std::memcpy(b.data() + k.offset, &k.value, 4);
        b.resize(b.size() - k.cut);
        sonar.setInfoBody(b);
        dialog.refresh();
        EXPECT_EQ(status(), "No Valid Ports") << k.what;
        EXPECT_EQ(dialog.portCount(), 0) << k.what;
        EXPECT_FALSE(c(ids(0).group).visible) << k.what;
    }
}

}  // namespace
}  // namespace qv

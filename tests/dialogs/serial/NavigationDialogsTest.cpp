// The NMEA navigation input and output dialogs without their windows: the baud box of the
// primary input, the newest parsed lines (rebuilt at most once a second), and the output's
// sentence flags, port and baud.

#include <gtest/gtest.h>

#include <fstream>

#include "common/messages/MessageTypes.h"
#include "core/settings/GeneralSettings.h"
#include "dialogs/serial/NavigationDialogs.h"
#include "navigation/serial/NmeaTextMessage.h"
#include "platform/Clock.h"
#include "tests/dialogs/serial/SerialDialogFixture.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using test::SerialDialogFixture;
using Strings = std::vector<std::string>;

// The sentences of the recorded logs, without their line ends.
Strings recordedSentences(size_t count) {
    Strings lines;
    for (const char* file : {"sounder.log", "hemi.log", "humminbird-M37.log"}) {
        std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/nmea/" + file);
        std::string line;
        while (lines.size() < count && std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            if (!line.empty() && line[0] == '$') lines.push_back(line);
        }
    }
    return lines;
}

// What the list shows of a line after its status: at most 74 characters of it, on one row
// (the line end the parser kept with a short line is not shown).
std::string shownText(const std::string& item) {
    EXPECT_EQ(item.find_first_of("\r\n"), std::string::npos) << item;
    return item.substr(3);
}

class ConfigNavTest : public SerialDialogFixture {
protected:
    void post(const std::string& sentence) {
        SonarMessagePtr m = makeNmeaTextMessage(sentence + "\r\n", 1, neighbours.programTime());
        ASSERT_EQ(bus.postMessage(std::move(m), MessageSourceSensor), kPostQueued);
        while (bus.queueLength() > 0) bus.step();
    }
    std::shared_ptr<uint32_t> stamp = std::make_shared<uint32_t>(0);
};

TEST_F(ConfigNavTest, ShowsTheNewestLinesNewestFirstRebuiltAtMostOnceASecond) {
    platform::FakeClock clock(50'000);
    platform::ScopedClock scoped(clock);
    startNavigation();
    const Strings sent = recordedSentences(40);
    ASSERT_EQ(sent.size(), 40u);
    ConfigNav nav(navigation, stamp);
    nav.refresh();
    EXPECT_TRUE(items(nav, ConfigNav::kLines).empty());  // nothing arrived yet

    for (size_t i = 0; i < 5; ++i) post(sent[i]);
    nav.refresh();  // within the second of the last rebuild
    EXPECT_TRUE(items(nav, ConfigNav::kLines).empty());
    clock.advance(1001);
    nav.refresh();
    Strings shown = items(nav, ConfigNav::kLines);
    ASSERT_EQ(shown.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(shownText(shown[i]), sent[4 - i].substr(0, 74)) << i;
        EXPECT_TRUE(shown[i].starts_with("OK:") || shown[i].starts_with("??:")) << shown[i];
    }
    EXPECT_EQ(nav.find(ConfigNav::kLines)->value, 0);

    // A second dialog of the program opened within the second shares the stamp: empty.
    ConfigNav second(navigation, stamp);
    second.refresh();
    EXPECT_TRUE(items(second, ConfigNav::kLines).empty());

    for (size_t i = 5; i < 40; ++i) post(sent[i]);
    clock.advance(1001);
    nav.refresh();
    shown = items(nav, ConfigNav::kLines);
    ASSERT_EQ(shown.size(), 12u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(shownText(shown[i]), sent[39 - i].substr(0, 74)) << i;
}

// The readers and the merge run on their own threads while the dialog refreshes.
TEST_F(ConfigNavTest, LinesFromAPseudoTerminalParsedOnTheBusShowWhileRefreshing) {
    test::PseudoTerminalPort com1(tmp.path(), 1);
    navigation.updateSettings([](NavSettings& s) { s.ports[0] = {4800, 1, 1}; });
    startNavigation(MessageProcessor::WorkerMode::Thread);
    ASSERT_TRUE(test::waitUntil([&] { return navigation.portOpen(0); }));
    const Strings sent = recordedSentences(12);
    ConfigNav nav(navigation, stamp);
    size_t next = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        if (next < sent.size()) com1.send(sent[next++] + "\r\n");
        *stamp = platform::clock().tickCount32() - 2 * ConfigNav::kRebuildMs;  // rebuild at this refresh
        nav.refresh();
        const Strings shown = items(nav, ConfigNav::kLines);
        return shown.size() == sent.size() && shownText(shown.front()) == sent.back().substr(0, 74);
    }));
    // The logged sounder's position lines were understood.
    const Strings shown = items(nav, ConfigNav::kLines);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (sent[sent.size() - 1 - i].starts_with("$ECGLL")) {
            EXPECT_TRUE(shown[i].starts_with("OK:")) << shown[i];
        }
    }
    bus.stop();
}

TEST_F(ConfigNavTest, BaudBoxAlwaysWritesAndAStoredBaudOutsideTheListShows4800) {
    navigation.updateSettings([](NavSettings& s) { s.ports[0].baud = 9600; });
    ConfigNav nav(navigation, stamp);
    nav.refresh();
    EXPECT_EQ(selected(nav, ConfigNav::kBaud), "  9600");
    EXPECT_EQ(nav.toolTip(ConfigNav::kBaud), "Select Input Baud Rate of Primary Navigation");
    const int32_t before = blockCount();
    choose(nav, ConfigNav::kBaud, 9600);  // the baud in force: the readers reopen all the same
    EXPECT_EQ(blockCount(), before + 1);
    choose(nav, ConfigNav::kBaud, 38400);
    EXPECT_EQ(navPort(0).baud, 38400);

    navigation.updateSettings([](NavSettings& s) { s.ports[0].baud = 1200; });
    nav.refresh();
    EXPECT_EQ(selected(nav, ConfigNav::kBaud), "  4800");
    EXPECT_EQ(navPort(0).baud, 1200);
}

class ConfigNavOutTest : public SerialDialogFixture {
protected:
    test::RecordingOutput output;
};

TEST_F(ConfigNavOutTest, ChecksWriteTheirFlagsWithoutMarkingTheSettingsChanged) {
    basics.general.headingOutput = 1;
    ConfigNavOut out(basics.general, output, [this] { return present; });
    out.refresh();
    EXPECT_EQ(out.find(ConfigNavOut::kHeading)->value, 1);
    EXPECT_EQ(out.find(ConfigNavOut::kAltitude2)->text, "Altitude   - 2P3");
    const int32_t changes = basics.general.changeCount.load();
    out.enterState(ConfigNavOut::kAltitude2, 1);
    out.click(ConfigNavOut::kAltitude2);
    EXPECT_EQ(basics.general.altitudeOutput2.load(), 1);
    out.enterState(ConfigNavOut::kHeading, 0);
    out.click(ConfigNavOut::kHeading);
    EXPECT_EQ(basics.general.headingOutput.load(), 0);
    EXPECT_EQ(basics.general.changeCount.load(), changes);
}

TEST_F(ConfigNavOutTest, NewPortSendsTheCachedBaudBeforeThePortThenOneReopen) {
    output.port = 7;  // not present: "OFF", and the setting stays
    output.baud = 19200;
    ConfigNavOut out(basics.general, output, [this] { return present; });
    out.refresh();
    EXPECT_EQ(selected(out, ConfigNavOut::kPort), "OFF");
    EXPECT_EQ(output.port, 7);
    choose(out, ConfigNavOut::kPort, 2);
    EXPECT_EQ(output.calls, (Strings{"setBaud 19200", "setPort 2", "reopen"}));
    output.calls.clear();
    choose(out, ConfigNavOut::kPort, 2);
    EXPECT_TRUE(output.calls.empty());
    choose(out, ConfigNavOut::kBaud, 4800);
    EXPECT_EQ(output.calls, (Strings{"setBaud 4800", "reopen"}));

    // Changed elsewhere: shown at the next refresh.
    output.port = 3;
    out.refresh();
    EXPECT_EQ(selected(out, ConfigNavOut::kPort), "COM3");
}

}  // namespace
}  // namespace qv

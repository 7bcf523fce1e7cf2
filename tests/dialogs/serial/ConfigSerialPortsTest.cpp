// The "Configure Serial Ports" dialogs without their windows: the port lists, what each box
// writes and which reader it reopens, the logical ports the sonar offers, and the refresh
// that follows changes made elsewhere.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "common/messages/MessageTypes.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/dialogs/serial/SerialDialogFixture.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using test::SerialDialogFixture;
using Strings = std::vector<std::string>;

// The flags keep which ports exist, not the order they were reported in: 7, 1, 3 comes out as 1,
// 3, 7, and 0, 256 and -4 get no item. The list's value is an index into the items, so port 3
// selects 2.
TEST(PortListsTest, PortListIsOffThenPresentPortsAscendingAndBaudListHasTheEightRates) {
    ui::FormControl list;
    const PortFlags flags = portFlags([] { return std::vector<int>{7, 1, 3, 0, 256, -4}; });
    fillPortCombo(list, flags, 3);
    EXPECT_EQ(list.items, (Strings{"OFF", "COM1", "COM3", "COM7"}));
    EXPECT_EQ(list.itemCodes, (std::vector<int>{0, 1, 3, 7}));
    EXPECT_EQ(list.value, 2);
    // A configured port that is not present shows "OFF".
    fillPortCombo(list, flags, 5);
    EXPECT_EQ(list.value, 0);

    // The last argument is the baud to fall back on when the wanted one is not in the list. 19200
    // is found at index 4; 1200 is not, so a fallback of 0 leaves -1 and a fallback of 4800
    // selects index 1.
    fillBaudList(list, 19200, 0);
    // Labels are padded to six characters, which is why later tests compare with " 19200" and "
    // 38400" while choosing by the plain number.
    EXPECT_EQ(list.items.front(), "  2400");
    EXPECT_EQ(list.items.back(), "115200");
    EXPECT_EQ(list.itemCodes, (std::vector<int>{2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200}));
    EXPECT_EQ(list.value, 4);
    fillBaudList(list, 1200, 0);
    EXPECT_EQ(list.value, -1);  // no default: no selection
    fillBaudList(list, 1200, 4800);
    EXPECT_EQ(list.value, 1);
}

// The device nodes of the COM prefix: exactly the pseudo-terminals, one held open included.
TEST_F(SerialDialogFixture, PresentPortsAreTheDeviceNodesOfThePrefixBusyOnesIncluded) {
    // The nodes are made in the test's temporary directory, where the fixture's SetUp has pointed
    // the device prefix, so ports of the machine running the test do not appear.
    test::PseudoTerminalPort com2(tmp.path(), 2), com5(tmp.path(), 5), com9(tmp.path(), 9);
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal. The
    // descriptor stays open across the scan to show that a port in use is still listed.
    const int held = ::open(serialDevicePath(5)->c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    EXPECT_EQ(presentDevicePorts(), (std::vector<int>{2, 5, 9}));
    ::close(held);
    // Removing one node between two scans shows that the result follows the directory and is not
    // remembered from the first call.
    com9.remove();
    EXPECT_EQ(presentDevicePorts(), (std::vector<int>{2, 5}));
}

TEST_F(SerialDialogFixture, ToolTipsOfTheClassesAndTheMissingFallback) {
    auto c = open(SerialPortsDialog::SerialC);
    EXPECT_EQ(c->toolTip(1243), "Primary Navigation input port");
    EXPECT_EQ(c->toolTip(1371), "Sonar Logical port to output");
    // 1686 is a box of ConfigSerialD, so on ConfigSerialC the lookup finds nothing and the answer
    // carries the id. 1246 on the Nerrin dialog below is the same case.
    EXPECT_EQ(c->toolTip(1686), "missing toolTip: 1686");
    auto nerrin = open(SerialPortsDialog::Nerrin);
    EXPECT_EQ(nerrin->toolTip(1243), "Navigation input port");
    EXPECT_EQ(nerrin->toolTip(1246), "missing toolTip: 1246");
    auto d = open(SerialPortsDialog::SerialD);
    EXPECT_EQ(d->toolTip(1687), "Baud rate for USBL position input");
}

TEST_F(SerialDialogFixture, HalvernGroupOfConfigSerialCOnlyWhileRemoteDiagnosticAndAPort) {
    struct Case {
        int remoteDiagnostic, port;
        bool shown;
    };
    // Port 4 is not among the fixture's default ports 1 to 3; without it here the box would show
    // "OFF" and the "COM4" checks would fail.
    present = {1, 2, 3, 4};
    // The settings are written before the dialog is opened, and a new dialog is opened for each
    // combination; the group shows when both the diagnostic flag and a port are set.
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, false}, Case{0, 4, false}, Case{1, 4, true}}) {
        basics.general.RemoteDiagnostic = c.remoteDiagnostic;
        basics.general.HalvernPort = c.port;
        auto model = open(SerialPortsDialog::SerialC);
        for (int id : {kHalvernGroupId, kHalvernLabelId, kHalvernNoteId, 1249})
            EXPECT_EQ(model->find(id)->visible, c.shown) << c.remoteDiagnostic << "/" << c.port << " " << id;
        if (c.shown) {
            EXPECT_EQ(selected(*model, 1249), "COM4");
        }
    }
    // ConfigSerial always shows it.
    basics.general.RemoteDiagnostic = 0;
    // HalvernPort is still 4 from the last case of the loop, so the box has a port to show
    // although the diagnostic flag is now 0.
    auto serial = open(SerialPortsDialog::Serial);
    EXPECT_EQ(selected(*serial, 1249), "COM4");
}

// Port lists are chosen by item code, which is the port number with 0 for "OFF". On these dialogs
// one choice writes two fields: 2 gives port 2 and enable 1, 0 gives port 0 and enable 0.
TEST_F(SerialDialogFixture, PortChoiceSetsTheEnableWhereThereIsNoCheckBox) {
    auto f = open(SerialPortsDialog::SerialF);
    choose(*f, 1246, 2);
    EXPECT_EQ(navPort(1).port, 2);
    EXPECT_EQ(navPort(1).enable, 1);
    choose(*f, 1246, 0);
    EXPECT_EQ(navPort(1).port, 0);
    EXPECT_EQ(navPort(1).enable, 0);

    auto nerrin = open(SerialPortsDialog::Nerrin);
    choose(*nerrin, 1243, 3);
    EXPECT_EQ(navPort(0).port, 3);
    EXPECT_EQ(navPort(0).enable, 1);

    // On ConfigSerialC the enable follows check box 1247 only.
    auto c = open(SerialPortsDialog::SerialC);
    // The ConfigSerialF part left port and enable of input 1 at 0, so an enable still 0 after this
    // choice shows that the port box leaves it alone.
    choose(*c, 1246, 2);
    EXPECT_EQ(navPort(1).port, 2);
    EXPECT_EQ(navPort(1).enable, 0);
    // The state is entered first because the click acts on what the box holds by then. Clearing
    // the box later drops the enable but keeps port 2.
    c->enterState(1247, 1);
    c->click(1247);
    EXPECT_EQ(navPort(1).enable, 1);
    EXPECT_EQ(c->secondaryCheck, 1);
    c->enterState(1247, 0);
    c->click(1247);
    EXPECT_EQ(navPort(1).enable, 0);
    EXPECT_EQ(navPort(1).port, 2);
}

// On a running navigation input: the time-only box writes port and enable, its reader opens
// the port, and choosing the item in force writes nothing.
TEST_F(SerialDialogFixture, TimeOnlyInputWritesPortAndEnableAndItsReaderOpensThePort) {
    test::PseudoTerminalPort com3(tmp.path(), 3);
    startNavigation();
    auto c = open(SerialPortsDialog::SerialC);
    choose(*c, 1273, 3);
    EXPECT_EQ(navPort(kNavTimePortIndex).port, 3);
    EXPECT_EQ(navPort(kNavTimePortIndex).enable, 1);
    // The reader opens and closes its port on its own time, so both states are waited for and not
    // checked straight after the choice.
    EXPECT_TRUE(test::waitUntil([&] { return navigation.portOpen(kNavTimePortIndex); }));

    // The block count rises when the navigation settings are written, so an equal count proves
    // that neither box wrote. Turning the port off then adds exactly 1: port and enable go in one
    // update, not two.
    const int32_t before = blockCount();
    choose(*c, 1273, 3);  // the item in force
    choose(*c, 1265, navPort(kNavTimePortIndex).baud);
    EXPECT_EQ(blockCount(), before);

    choose(*c, 1273, 0);
    EXPECT_EQ(navPort(kNavTimePortIndex).port, 0);
    EXPECT_EQ(navPort(kNavTimePortIndex).enable, 0);
    EXPECT_EQ(blockCount(), before + 1);
    EXPECT_TRUE(test::waitUntil([&] { return !navigation.portOpen(kNavTimePortIndex); }));
}

// Another thread changing the offsets while the dialog commits: both changes stay.
TEST_F(SerialDialogFixture, ConcurrentOffsetWritesAreNotLostByACommit) {
    auto c = open(SerialPortsDialog::SerialC);
    constexpr int kWrites = 400;
    // Each increment reads and writes the offset inside one updateSettings call. A commit that
    // stored a whole copy taken earlier would wipe out increments made in between, and the sum
    // would end below 400.
    std::thread writer([&] {
        for (int i = 0; i < kWrites; ++i)
            navigation.updateSettings([](NavSettings& s) { s.configuredOffsets[kOffsetAft] += 1.0f; });
    });
    // Ports cycle through 1, 2, 3 and bauds alternate, so successive choices differ and are real
    // writes, not choices of the item in force.
    for (int i = 0; i < 200; ++i) {
        choose(*c, 1243, 1 + i % 3);
        choose(*c, 1242, i % 2 ? 9600 : 19200);
    }
    // The sum is read after the join, when the 400 increments are done. Adding 1.0f that often is
    // exact in a float, so the comparison needs no tolerance.
    writer.join();
    const NavSettings s = navigation.getSettings();
    EXPECT_EQ(s.configuredOffsets[kOffsetAft], static_cast<float>(kWrites));
    EXPECT_EQ(s.ports[0].port, 2);  // the last choice: 1 + 199 % 3
    EXPECT_EQ(s.ports[0].baud, 9600);
}

TEST_F(SerialDialogFixture, GeneralSettingsInputsWriteMarkAndReopenTheirReaderOnce) {
    auto d = open(SerialPortsDialog::SerialD);
    const int32_t changes = basics.general.changeCount.load();
    choose(*d, 1686, 2);
    choose(*d, 1687, 38400);
    choose(*d, 1687, 38400);  // in force: nothing
    EXPECT_EQ(basics.general.USBLPort.load(), 2);
    EXPECT_EQ(basics.general.USBLBaud.load(), 38400);
    // Three choices leave two entries: the port and the first 38400 reopen the reader once each,
    // and the repeated 38400 adds nothing.
    EXPECT_EQ(reopened, (Strings{"usbl", "usbl"}));
    EXPECT_GT(basics.general.changeCount.load(), changes);

    // Emptied so that the next list holds just the two readers chosen on ConfigSerialC; each box
    // must reopen its own reader and not the other's.
    reopened.clear();
    auto c = open(SerialPortsDialog::SerialC);
    choose(*c, 1255, 1);
    choose(*c, 1264, 3);
    EXPECT_EQ(basics.general.CableCounterPort.load(), 1);
    EXPECT_EQ(basics.general.KPPort.load(), 3);
    EXPECT_EQ(reopened, (Strings{"cableCounter", "kp"}));
}

TEST_F(SerialDialogFixture, BridgePortChangeSendsTheCachedBaudThenThePortThenOneReopen) {
    bridges.bridges[2] = {1, 19200, -1};
    auto c = open(SerialPortsDialog::SerialC);
    EXPECT_EQ(selected(*c, 1314), "COM1");  // bridge 2's port box on ConfigSerialC
    EXPECT_EQ(selected(*c, 1300), " 19200");
    choose(*c, 1314, 3);
    // The baud is sent although it did not change: it is read back from the bridge and goes ahead
    // of the port, so the reopen that ends the sequence finds both set.
    EXPECT_EQ(bridges.calls, (Strings{"setBaud 2 19200", "setPort 2 3", "reopen 2"}));
    bridges.calls.clear();
    choose(*c, 1314, 3);
    EXPECT_TRUE(bridges.calls.empty());
    // A baud change does not repeat the port, so the sequence is one call shorter than for a port
    // change.
    choose(*c, 1300, 4800);
    EXPECT_EQ(bridges.calls, (Strings{"setBaud 2 4800", "reopen 2"}));

    // The same boxes are bridge 1 on ConfigSerial.
    bridges.calls.clear();
    auto serial = open(SerialPortsDialog::Serial);
    choose(*serial, 1314, 2);
    // Bridge 1 was not set up by this test, so the baud sent is the 9600 that RecordingBridges
    // starts with.
    EXPECT_EQ(bridges.calls, (Strings{"setBaud 1 9600", "setPort 1 2", "reopen 1"}));
}

// Builds a body with one 64-byte record per pair after the first 64 + 792 bytes. The pair's first
// number opens the record and its second sits 16 bytes in: for the second pair, at 920 and 936.
// Bytes not written stay 0.
SonarMessagePtr systemInfoMessage(const std::vector<std::pair<int32_t, int32_t>>& ports) {
    std::vector<uint8_t> body(64 + 792 + ports.size() * 64, 0);
    auto put = [&](size_t at, int32_t v) { std::memcpy(body.data() + at, &v, 4); };
    put(12, 1);
    put(16, static_cast<int32_t>(ports.size()));
    for (size_t i = 0; i < ports.size(); ++i) {
        put(64 + 792 + i * 64, ports[i].first);
        put(64 + 792 + i * 64 + 16, ports[i].second);
    }
    return test::makeReply(SystemInfoMessage, 0, 0, body);
}

TEST_F(SerialDialogFixture, LogicalPortBoxesListTheSonarsOfferedPortsElseOnlyOffDisabled) {
    auto before = open(SerialPortsDialog::SerialD);
    for (int id : {1259, 1262, 1267, 1268}) {
        EXPECT_EQ(items(*before, id), (Strings{"OFF"})) << id;
        EXPECT_FALSE(before->find(id)->enabled) << id;
    }
    // The bridges' own port and baud stay usable.
    EXPECT_TRUE(before->find(1258)->enabled);

    // Of the four records two become items: 20 is left out because its second number is 0, and 300
    // although its second number is 1.
    systemInfo.storeLive(*systemInfoMessage({{7, 1}, {12, 1}, {20, 0}, {300, 1}}));
    bridges.bridges[0].logical = 12;
    auto after = open(SerialPortsDialog::SerialD);
    EXPECT_EQ(items(*after, 1259), (Strings{"OFF", "COM7", "COM12"}));
    EXPECT_TRUE(after->find(1259)->enabled);
    EXPECT_EQ(selected(*after, 1259), "COM12");
    // The dialog already open keeps what it found at its opening.
    before->refresh();
    EXPECT_EQ(items(*before, 1259), (Strings{"OFF"}));
}

// A logical port changed elsewhere, or by the box itself, shows after one refresh.
TEST_F(SerialDialogFixture, LogicalPortChangedElsewhereRefillsWithinOneRefresh) {
    // Both ports must be stored before the dialog opens, since an open dialog keeps the list it
    // found then.
    systemInfo.storeLive(*systemInfoMessage({{7, 1}, {12, 1}}));
    bridges.bridges[1].logical = 7;
    auto c = open(SerialPortsDialog::SerialC);
    EXPECT_EQ(selected(*c, 1262), "COM7");
    // Written straight into the field, not through setLogicalPort, so the call list stays empty
    // and the check below sees the dialog's own calls alone.
    bridges.bridges[1].logical = 12;
    c->refresh();
    EXPECT_EQ(selected(*c, 1262), "COM12");

    choose(*c, 1262, 7);
    EXPECT_EQ(bridges.calls, (Strings{"setLogicalPort 1 7", "reopen 1"}));
    c->refresh();
    EXPECT_EQ(selected(*c, 1262), "COM7");
    EXPECT_FALSE(c->pushPending());
}

TEST_F(SerialDialogFixture, NavigationChangedElsewhereShowsAfterOneRefresh) {
    auto c = open(SerialPortsDialog::SerialC);
    navigation.updateSettings([](NavSettings& s) {
        // The entry's order is baud, port, enable: this is port 2 at 38400, switched on.
        s.ports[0] = {38400, 2, 1};
        s.ports[1].baud = 57600;
    });
    basics.general.KPPort = 9;  // not present: "OFF", and the setting stays
    c->refresh();
    EXPECT_EQ(selected(*c, 1243), "COM2");
    EXPECT_EQ(selected(*c, 1242), " 38400");
    EXPECT_EQ(c->primaryCheck, 1);
    EXPECT_EQ(c->find(1244)->value, 1);
    EXPECT_EQ(selected(*c, 1245), " 57600");
    EXPECT_EQ(selected(*c, 1264), "OFF");
    // Showing "OFF" for an absent port must not write back, or opening a dialog with a device
    // unplugged would erase its configured port.
    EXPECT_EQ(basics.general.KPPort.load(), 9);
}

}  // namespace
}  // namespace qv

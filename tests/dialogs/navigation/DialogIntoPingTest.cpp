// From the layback dialog to the ping: a navigation input of the test's own merges a fix from
// a pseudo-terminal into pings on its bus, and the towpoint height typed into the dialog
// changes the layback the merge writes into the next ping header (hypotenuse method).
#include <gtest/gtest.h>

#include <cmath>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/serial/SerialDevicePath.h"
#include "common/settings/ProfileSection.h"
#include "core/bus/MessageProcessor.h"
#include "dialogs/navigation/LaybackConfiguration.h"
#include "dialogs/navigation/NavOffsetsConfig.h"
#include "navigation/serial/NmeaTextMessage.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/dialogs/navigation/NavigationDialogFixture.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

class Pings : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m) return;
        if (m->header.type == MessageType::NmeaTextMessage && source == MessageSourceSensor) ++sentences;
        if (m->header.type == MessageType::SonarDataMessage) headers.push_back(*sonarDataHeader(*m));
    }
    size_t sentences = 0;  // bus worker only: the test steps the bus itself
    std::vector<SonarDataHeader> headers;
};

class DialogIntoPingTest : public test::NavigationDialogFixture {
protected:
    void SetUp() override {
        NavigationDialogFixture::SetUp();
        setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path()));
        settings::ProfileSection nav0(profile, "Nav0");
        nav0.writeInt("Enable", 1);
        nav0.writeInt("Port", 3);
        nav0.writeInt("Baud", 38400);
        navigation.loadSettings();
        // The hypotenuse of a 100 m cable and a towfish 60 m down (plus the towpoint height).
        neighbours.ping.laybackSource = 1;
        neighbours.ping.cableOutSource = 0;
        neighbours.ping.manualCableOut = 100;
        neighbours.ping.depthSource = 0;
        neighbours.ping.manualDepth = 60;
        ASSERT_TRUE(bus.start(1000, MessageProcessor::WorkerMode::Manual));
        navigation.start(0, bus);
        bus.addObserver(&pings);
    }
    void TearDown() override {
        navigation.stop();
        bus.stop();
        setSerialDevicePrefix("");
    }

    SonarDataHeader pingThrough() {
        SonarMessagePtr ping = makeMessage(MessageType::SonarDataMessage, kSonarDataHeaderSize, CommandReply);
        ping->header.subsystem = SubsystemSideScan0;
        sonarDataHeader(*ping)->pingTime = neighbours.clock.getProgramTime().seconds;
        EXPECT_EQ(bus.postMessage(std::move(ping), MessageSourceSonarData), kPostQueued);
        while (bus.queueLength() > 0) bus.step();
        if (pings.headers.empty()) {
            ADD_FAILURE() << "no ping came through";
            return SonarDataHeader{};
        }
        return pings.headers.back();
    }

    test::PseudoTerminalPort device{tmp.path(), 3};
    MessageProcessor bus{"sonarInputBus"};
    Pings pings;
};

TEST_F(DialogIntoPingTest, TheTowpointHeightTypedInTheDialogChangesTheNextPingsLayback) {
    ASSERT_TRUE(test::waitUntil([&] { return navigation.portOpen(0); }));
    device.send("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    ASSERT_TRUE(test::waitUntil([&] {
        while (bus.queueLength() > 0) bus.step();
        return pings.sentences >= 1;
    }));
    SonarDataHeader h = pingThrough();
    EXPECT_TRUE(h.validityFlags & ValidPosition);
    EXPECT_NEAR(h.latitudeOrY, 28870380, 1);
    EXPECT_NEAR(h.layback, 80.0f, 1e-3) << "sqrt(100^2 - 60^2)";

    LaybackConfiguration dialog(services());
    dialog.commitBox(laybackctl::kHeight, 20);
    h = pingThrough();
    EXPECT_NEAR(h.layback, 60.0f, 1e-3) << "sqrt(100^2 - 80^2)";
    EXPECT_TRUE(h.validityFlags & ValidPosition) << "the fix is still fresh";
    EXPECT_NEAR(h.latitudeOrY, 28870380, 1);

    // The aft distance typed there is the offsets dialog's, in the merge's block too.
    dialog.commitBox(laybackctl::kAft, 12.5);
    CNavOffsetsConfig offsets(services());
    offsets.refresh();
    EXPECT_EQ(offsets.find(offsetsctl::kAft)->text, " 12.50");
    EXPECT_EQ(navigation.getSettings().activeOffsets[kOffsetAft], 12.5f);
}

}  // namespace
}  // namespace qv

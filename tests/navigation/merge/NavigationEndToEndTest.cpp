// From a navigation port to the ping: sentences written into a pseudo-terminal configured as
// a navigation port travel as NMEA text messages over the sonarInputBus, and the merge fills
// the next ping with them.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/serial/SerialDevicePath.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "core/bus/MessageProcessor.h"
#include "core/clock/ProgramClock.h"
#include "navigation/merge/NavigationInput.h"
#include "navigation/serial/NmeaTextMessage.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/navigation/merge/FakeNeighbours.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

class Recorder : public MessageObserver {
public:
    // Runs inside bus.step(), which the test calls itself, so the vectors need no lock. Messages
    // are copied out as text or header because the pointer belongs to the bus.
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m) return;
        if (m->header.type == MessageType::NmeaTextMessage) {
            auto f = readNmeaTextMessage(*m);
            // Only text from the sensor readers counts here, while the channel below is noted for
            // every text message; the two vectors need not have the same length.
            if (f && source == MessageSourceSensor) texts.emplace_back(f->text);
            channels.push_back(m->header.channel);
        } else if (m->header.type == MessageType::SonarDataMessage) {
            pings.push_back(*sonarDataHeader(*m));
        }
    }
    std::vector<std::string> texts;
    std::vector<uint8_t> channels;
    std::vector<SonarDataHeader> pings;
};

// Minutes of arc x 10000 of an NMEA "ddmm.mmmm" / "dddmm.mmmm" field.
double minutesTimes10000(const std::string& field, int degreeDigits, char hemisphere) {
    double deg = std::stod(field.substr(0, static_cast<size_t>(degreeDigits)));
    double min = std::stod(field.substr(static_cast<size_t>(degreeDigits)));
    // For "4807.038" with two degree digits: (48 * 60 + 7.038) * 10000 = 28870380, the unit of the
    // ping's position fields.
    double v = (deg * 60 + min) * 10000;
    return hemisphere == 'S' || hemisphere == 'W' ? -v : v;
}

// Keeps empty fields as empty strings, so an index is always the field's place in the sentence.
// The last field still has its checksum attached.
std::vector<std::string> fields(const std::string& sentence) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t comma = sentence.find(',', start);
        // Without a further comma the length becomes huge, and substr cuts it at the end of the
        // string.
        out.push_back(sentence.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

class NavigationEndToEndTest : public test::TempDirTest {
protected:
    // The port settings must be in the profile and the device prefix set before nav.start(), which
    // opens the port from them. The recorder joins after the merge, so the pings it copies are
    // already completed.
    void SetUp() override {
        profile.setApplicationProfile(tmp.file("settings.ini"));
        setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path()));
        settings::ProfileSection(profile, "Nav0").writeInt("Enable", 1);
        settings::ProfileSection(profile, "Nav0").writeInt("Port", 3);
        settings::ProfileSection(profile, "Nav0").writeInt("Baud", 38400);
        // The same sources as neutral() in PingCompletionTest.cpp: they leave depth, cable out and
        // layback of the ping as they are, so only the sentences change it.
        neighbours.ping.depthSource = 5;
        neighbours.ping.cableOutSource = 11;
        neighbours.ping.laybackSource = 3;
        ASSERT_TRUE(bus.start(1000, MessageProcessor::WorkerMode::Manual));
        nav.start(0, bus);
        bus.addObserver(&recorder);
    }
    // Navigation stops first because its readers post to the bus. The prefix is shared by the
    // whole process and would otherwise point the next test at this temporary directory.
    void TearDown() override {
        nav.stop();
        bus.stop();
        setSerialDevicePrefix("");
    }

    // Writes the lines (CR LF ends) and steps the bus until all of them went through it.
    void sendAndPump(const std::vector<std::string>& lines) {
        std::string wire;
        for (const auto& l : lines) wire += l + "\r\n";
        // Counted from what is already recorded, since one test calls this many times.
        const size_t want = recorder.texts.size() + lines.size();
        device.send(wire);
        ASSERT_TRUE(test::waitUntil([&] {
            while (bus.queueLength() > 0) bus.step();
            return recorder.texts.size() >= want;
        }));
    }
    // Heading is in hundredths of a degree, so 9000 is 90 degrees. Without headingValid the ping
    // arrives with no heading of its own and the merge may fill it.
    SonarDataHeader pingThrough(uint16_t heading = 0, bool headingValid = false) {
        SonarMessagePtr ping = makeMessage(MessageType::SonarDataMessage, kSonarDataHeaderSize, CommandReply);
        ping->header.subsystem = SubsystemSideScan0;
        SonarDataHeader* h = sonarDataHeader(*ping);
        // Taken from the clock the merge also asks, so ping and sentences are dated on one time
        // scale.
        h->pingTime = neighbours.clock.getProgramTime().seconds;
        h->heading = heading;
        if (headingValid) h->validityFlags |= ValidHeading;
        // The bus takes the message over here; h must not be used afterwards, and the result is
        // read from the recorder's copy.
        EXPECT_EQ(bus.postMessage(std::move(ping), MessageSourceSonarData), kPostQueued);
        while (bus.queueLength() > 0) bus.step();
        if (recorder.pings.empty()) {
            // ASSERT macros need a void function, so the failure is added by hand and an empty
            // header returned instead of calling back() on an empty vector.
            ADD_FAILURE() << "no ping came through";
            return SonarDataHeader{};
        }
        return recorder.pings.back();
    }

    test::PseudoTerminalPort device{tmp.path(), 3};
    test::FakeNeighbours neighbours;
    settings::Profile profile;
    MessageProcessor bus{"sonarInputBus"};
    // Built from neighbours and profile, which therefore have to be declared above it.
    NavigationInput nav{neighbours, profile};
    Recorder recorder;
};

TEST_F(NavigationEndToEndTest, GgaHdtVtgFillTheNextPing) {
    // The sentences are written only once, so the reader must have the port open before they are
    // sent.
    ASSERT_TRUE(test::waitUntil([&] { return nav.portOpen(0); }));
    sendAndPump({"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
                 "$GPHDT,274.07,T*03", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48"});
    EXPECT_EQ(recorder.channels.back(), 3);  // the port is the channel

    SonarDataHeader h = pingThrough();
    EXPECT_TRUE(h.validityFlags & ValidPosition);
    EXPECT_EQ(h.coordinateUnits, CoordinatesGeographic);
    // 48 degrees 07.038 minutes are 2887.038 minutes; 11 degrees 31 minutes are 691. Both are
    // stored times 10000.
    EXPECT_NEAR(h.latitudeOrY, 28870380, 1);
    EXPECT_NEAR(h.longitudeOrX, 6910000, 1);
    EXPECT_EQ(h.fixHour, 12);
    EXPECT_EQ(h.fixMinute, 35);
    EXPECT_EQ(h.fixSecond, 19);
    EXPECT_TRUE(h.validityFlags & ValidHeading);
    EXPECT_EQ(h.heading, 27407);
    EXPECT_TRUE(h.validityFlags & ValidCourse);
    EXPECT_NEAR(h.courseDegrees(), 54.7, 0.011);
    EXPECT_TRUE(h.validityFlags & ValidSpeed);
    EXPECT_NEAR(h.speedKnots(), 5.5, 0.011);

    // A heading the sonar set is kept.
    SonarDataHeader own = pingThrough(9000, true);
    // No sentence was sent since the first ping: the position still comes from the same GGA, and
    // the 274.07 degrees of the HDT do not replace the sonar's 90.
    EXPECT_EQ(own.heading, 9000);
    EXPECT_TRUE(own.validityFlags & ValidPosition);

    // NavigationInputTest expects 3 with no port enabled and 0 for an enabled port that delivers
    // nothing.
    EXPECT_EQ(nav.navigationFreshness(), 2);
    EXPECT_EQ(nav.findLastSentence(0).value().substr(0, 9), "OK:$GPVTG");
}

// A recorded log of a heading GNSS receiver replayed through the port: every ping carries
// the position of the GGA sentence before it, and the heading once the log has one.
TEST_F(NavigationEndToEndTest, RecordedLogPositionsReachEveryPing) {
    ASSERT_TRUE(test::waitUntil([&] { return nav.portOpen(0); }));
    std::ifstream log(QV_TEST_DATA_DIR "/nmea/hemi.log");
    ASSERT_TRUE(log);
    std::vector<std::string> pending;
    std::string line;
    int pings = 0;
    double lastHeading = -1;
    while (std::getline(log, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Sentences are held back until a GGA with a position closes the group, then sent in log
        // order, so the ping that follows has exactly these behind it.
        pending.push_back(line);
        auto f = fields(line);
        // An HDT with an empty field leaves the previous heading as the expected one.
        if (f[0] == "$GPHDT" && !f[1].empty()) lastHeading = std::stod(f[1]);
        if (f[0] != "$GPGGA" || f[2].empty()) continue;
        sendAndPump(pending);
        pending.clear();
        SonarDataHeader h = pingThrough();
        SCOPED_TRACE(line);
        ASSERT_TRUE(h.validityFlags & ValidPosition);
        EXPECT_NEAR(h.latitudeOrY, minutesTimes10000(f[2], 2, f[3][0]), 1);
        EXPECT_NEAR(h.longitudeOrX, minutesTimes10000(f[4], 3, f[5][0]), 1);
        // Adding 0.5 before the cast rounds to the nearest hundredth, so a product just below
        // 27407 does not become 27406.
        if (lastHeading >= 0) { EXPECT_EQ(h.heading, static_cast<uint16_t>(lastHeading * 100 + 0.5)); }
        ++pings;
    }
    // Without this the test would pass on a log that has no usable position at all.
    EXPECT_GE(pings, 5);
}

}  // namespace
}  // namespace qv

// Two quorvane processes as a vehicle and its vessel: an embedded program (type 69) beside the
// sonar stand-in, and a remote topside program (type 72) whose sonar links reach the embedded
// program's TopsideCommand and TopsideData ports. A relay on each of the two connections shows
// what the programs say to each other. Both have the same window title, so each runs in a
// presence scope of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/messages/MessageTypes.h"
#include "core/app/SystemTypeTable.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/FreePort.h"
#include "tests/support/MessageRelay.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using test::MessageRelay;
using Direction = test::MessageRelay::Direction;

constexpr int kEmbedded = 69;
constexpr int kRemote = 72;
constexpr uint32_t kSonarType = 47;  // what both models take as their sonar

int32_t firstWord(std::span<const uint8_t> body) {
    int32_t w = 0;
    if (body.size() >= 4) std::memcpy(&w, body.data(), 4);
    return w;
}

// The topside servers: the two given, every other one on a free port of its own.
std::string topsidePorts(uint16_t command, uint16_t data) {
    std::string text;
    for (const char* name : {"TopsideCommand", "TopsideData", "SituationData", "NMEAData", "SBTopsideCommand",
                             "SBTopsideData", "KARVTopsideCommand", "KARVTopsideData"}) {
        const std::string n(name);
        const uint16_t port = n == "TopsideCommand" ? command : n == "TopsideData" ? data : 0;
        text += "[Message" + n + "]\nPort=" + std::to_string(port) + "\n";
    }
    return text;
}

std::string sonarLinks(uint16_t command, uint16_t data) {
    return "[Message]\nEnableNetworkIO=1\nEnableTimeSync=0\n[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" +
           std::to_string(command) + "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" + std::to_string(data) +
           "\n[MessageTargetData]\nPort=0\n[MessageCoverageMap]\nPort=0\n";
}

void writeProgram(const test::TempDir& folder, int systemType, const std::string& settings) {
    folder.write("systemType.ncf", std::to_string(systemType));
    folder.write(std::string(systemTypeRow(SystemType{systemType}).lastUsedName).substr(1), settings);
}

std::string presenceScope(const std::string& which) {
    const char* scope = std::getenv("QV_PRESENCE_SCOPE");
    return "QV_PRESENCE_SCOPE=" + std::string(scope ? scope : "remote-topside") + "-" + which;
}

// Each request of the type sent towards the embedded program has a reply with its counter.
bool everyKeepAliveAnswered(const MessageRelay& relay) {
    int asked = 0;
    for (const auto& request : relay.messages(Direction::ToTarget)) {
        if (request.type() != KeepAliveMessage || request.commandType() != CommandGet) continue;
        ++asked;
        bool answered = false;
        for (const auto& reply : relay.messages(Direction::FromTarget))
            answered = answered || (reply.type() == KeepAliveMessage && reply.commandType() == CommandReply &&
                                    firstWord(reply.body()) == firstWord(request.body()));
        if (!answered) return false;
    }
    return asked > 0;
}

TEST(QuorvaneRemoteTopside, TheRemoteRunsTheSonarThroughTheEmbeddedProgram) {
    standin::SonarStandin sonar({.model = {.sonarType = kSonarType, .subsystems = {{0, true}, {20, true}, {21, true}, {22, true}}}});
    ASSERT_TRUE(sonar.start());
    const uint16_t topsideCommand = test::freeLoopbackPort(), topsideData = test::freeLoopbackPort();
    MessageRelay commandRelay(topsideCommand), dataRelay(topsideData);
    ASSERT_NE(commandRelay.port(), 0);
    ASSERT_NE(dataRelay.port(), 0);

    test::TempDir embeddedFolder, remoteFolder;
    writeProgram(embeddedFolder, kEmbedded,
                 sonarLinks(sonar.commandPort(), sonar.dataPort()) + topsidePorts(topsideCommand, topsideData));
    // The remote's own range for the low frequency, and keep-alives after a second of silence.
    writeProgram(remoteFolder, kRemote,
                 sonarLinks(commandRelay.port(), dataRelay.port()) + topsidePorts(0, 0) +
                     "[Network]\nAliveTimeout=1000\n[SBSonar1]\nPingRate=37\nRangeOrRate=1\n");

    test::ChildProgram embedded(QUORVANE_PROGRAM, embeddedFolder, "quorvane", {}, {presenceScope("embedded")});
    ASSERT_TRUE(embedded.started());
    // Its topside servers listen before it connects to the sonar.
    ASSERT_TRUE(test::waitUntil([&] { return sonar.connected(standin::SonarPort::Command); }, 60'000))
        << embedded.err();
    test::ChildProgram remote(QUORVANE_PROGRAM, remoteFolder, "quorvane", {}, {presenceScope("remote")});
    ASSERT_TRUE(remote.started());

    // The remote's range: a summary at connect, taken by the embedded program, sent to the sonar.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const auto body = sonar.model().lastSet(RangeMessage, SubsystemSideScan0, 0);
            return body && firstWord(*body) == 37000;
        },
        60'000))
        << "embedded:\n" << embedded.err() << "\nremote:\n" << remote.err();
    bool summarySent = false;
    for (const auto& m : commandRelay.messages(Direction::ToTarget))
        summarySent = summarySent || (m.type() == SubsystemSummaryMessage && m.commandType() == CommandSet);
    EXPECT_TRUE(summarySent);
    // The vehicle update after the connect: the connect, the bathymetry state, the display track
    // and the navigation override reach the embedded program as sets.
    for (const uint16_t type : {VehicleConnectMessage, BathyProcessingStateMessage, DisplayTrackStateMessage,
                                NavigationOverrideMessage}) {
        EXPECT_TRUE(test::waitUntil(
            [&] {
                for (const auto& m : commandRelay.messages(Direction::ToTarget))
                    if (m.type() == type && m.commandType() == CommandSet) return true;
                return false;
            },
            60'000))
            << "type " << type << "\nremote:\n" << remote.err();
    }

    // Keep-alives on both links are answered with their counters.
    EXPECT_TRUE(test::waitUntil([&] { return everyKeepAliveAnswered(commandRelay); }, 60'000));
    EXPECT_TRUE(test::waitUntil([&] { return everyKeepAliveAnswered(dataRelay); }, 60'000));

    // The sonar's answers to what the remote asked reach it through the embedded program.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            for (const auto& m : commandRelay.messages(Direction::FromTarget))
                if (m.type() == PulseTableMessage && m.commandType() == CommandReply) return true;
            return false;
        },
        60'000));
    bool askedPulseTable = false;
    for (const auto& m : commandRelay.messages(Direction::ToTarget))
        askedPulseTable = askedPulseTable || (m.type() == PulseTableMessage && m.commandType() == CommandGet);
    EXPECT_TRUE(askedPulseTable);
    EXPECT_EQ(commandRelay.connections(), 1);  // the link never dropped

    remote.signal(SIGTERM);
    embedded.signal(SIGTERM);
    EXPECT_EQ(remote.waitForExit(30'000), 0) << remote.err();
    EXPECT_EQ(embedded.waitForExit(30'000), 0) << embedded.err();
}

}  // namespace
}  // namespace qv

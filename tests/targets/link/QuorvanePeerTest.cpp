// Glimmark's receive link against Quorvane's own TargetLink: the writer of the target
// messages and their reader meet on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/app/COkarn2App.h"
#include "core/links/TargetLink.h"
#include "core/settings/GeneralSettings.h"
#include "display/targetexport/TargetMessages.h"
#include "display/targetexport/TargetSender.h"
#include "navigation/settings/NavSettings.h"
#include "tests/targets/support/LinkRig.h"
#include "tests/targets/support/TargetFileDecoder.h"

namespace qv::glimmark {
namespace {

using test::decodeTargetFile;
using test::LinkRig;
using test::portIni;
using test::waitUntil;

// What the Quorvane-side link's row reads; its own sources are replaced below.
COkarn2App rowApp;
// Built from rowApp, so it must stay below it: objects at namespace scope in one file are
// initialised in the order they are declared.
GeneralSettings rowGeneral{rowApp};

// Takes the regular target data configuration and replaces the parts that depend on the machine or
// on a running program, so that the link under test otherwise behaves as configured by Quorvane.
links::CompanionLinkConfig loopbackTargetLink() {
    links::CompanionLinkConfig c =
        links::companionLinkConfig(links::CompanionConnection::TargetData, rowApp, rowGeneral);
    // The process id keeps the titles of test processes running side by side apart.
    c.windowTitle = "GlimmarkPeer-test-" + std::to_string(::getpid());
    c.companionWanted = [] { return false; };
    c.connection = [] {
        net::ConnectionSettings lc;
        lc.hostName = "127.0.0.1";
        // Port 0 lets the system pick a free port. The test has to read the real one back from
        // listeningPort() once the link has started.
        lc.port = 0;
        return lc;
    };
    c.surveyFolder = [] { return links::SurveyFolderTexts{"C:\\Data\\Run1", "Run1.survey"}; };
    return c;
}

// The channel goes into the message header and the trace channel of each ping, and is expected
// back as both channel and side of the main ping.
struct PeerCase {
    const char* name;
    bool subBottom;
    uint8_t channel;
};

class QuorvanePeer : public ::testing::TestWithParam<PeerCase> {};

// The order of the setup matters: the link must be listening before its port can be written into
// the receiver's ini, and the receiver must be connected before the target is sent.
TEST_P(QuorvanePeer, TargetSentByQuorvaneIsStoredAsSent) {
    const PeerCase c = GetParam();
    links::TargetLink link(loopbackTargetLink());
    ASSERT_EQ(link.start(), 0);
    ASSERT_TRUE(waitUntil([&] { return link.listeningPort() != 0; }));
    LinkRig rig(portIni(link.listeningPort()));
    std::filesystem::create_directories(rig.tmp.path() / "cand");
    ASSERT_EQ(rig.receive->startTopsideReceive(), 0);
    ASSERT_TRUE(waitUntil([&] { return link.state().connected.load() == 1; }));

    std::array<uint32_t, 256> palette{};
    // The three colour bytes differ for each index, so swapped planes would show. Entry 1, for
    // example, holds 1, 91 and 254.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (i << 16) | ((i ^ 0x5A) << 8) | (255 - i);
    TargetStartFields f;
    f.pingCount = 25;
    // The marked ping is one of those sent below, 500 to 524, at index 12. The main ping is
    // expected to be this one.
    f.pingNumber = 512;
    f.sampleIndex = 321;
    f.soundSpeed = 1487;
    f.groundScale = 0.4;
    f.systemType = 21;
    f.subBottom = c.subBottom;
    f.layback = 2.5f;
    f.navigation.activeOffsets[kOffsetAft] = 10.0f;
    f.navigation.activeOffsets[kOffsetStarboard] = -1.5f;
    f.navigation.activeOffsets[kOffsetHeading] = 0.75f;
    f.palette = &palette;
    f.fileText = "C:\\Data\\Run1\\Line-0042.okd";
    const SonarMessageHeader base = targetMessageHeader(c.subBottom ? 0 : 20, c.channel);

    std::vector<SonarDataHeader> headers(25);
    std::vector<std::vector<uint8_t>> values(25);
    // Samples depend on both position and ping, modulo 256. The last sample of ping 0 is 1499 * 3
    // = 4497, stored as 145, and that of ping 24 is 169, so a shifted or exchanged row is noticed.
    for (uint32_t k = 0; k < 25; ++k) {
        headers[k].pingNumber = 500 + k;
        headers[k].sampleInterval = 25'000;
        headers[k].sampleCount = 1500;
        values[k].resize(1500);
        for (uint32_t s = 0; s < 1500; ++s) values[k][s] = static_cast<uint8_t>(s * 3 + k);
    }
    // Asks the callback for one ping per index and hands each finished message to the link's
    // queue. The result counts pings only, without the start and the end.
    const uint32_t sent = sendTargetMessages(
        base, buildTargetStart(base, f), 25,
        [&](uint32_t k) -> std::optional<TargetPing> {
            TargetPing p;
            // The ping only points at its header, so the vectors are sized before the loop and
            // must not be changed while sending.
            p.header = &headers[k];
            p.values = values[k];
            p.traceChannel = c.channel;
            p.bottomSample = 200 + static_cast<int32_t>(k);
            return p;
        },
        PingFailure::Counted, [&](SonarMessagePtr m) { return link.enqueue(std::move(m)); });
    ASSERT_EQ(sent, 25u);

    // Stopping waits for the arrival, because messages may still be on their way through the link
    // until then.
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.host.arrived.size() == 1; }));
    link.stop();
    auto d = decodeTargetFile(rig.tmp.file("cand/Candidate1.cdt"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->state, 3u);
    EXPECT_EQ(d->announcedPings, 25);
    EXPECT_EQ(d->pingCount, 25);
    EXPECT_EQ(d->markedPing, 512);
    EXPECT_EQ(d->markedSample, 321);
    EXPECT_EQ(d->soundSpeed, 1487);
    // Half of the ground scale of 0.4 that was sent.
    EXPECT_DOUBLE_EQ(d->pixelSize, 0.2);
    EXPECT_EQ(d->systemType, c.subBottom ? 5 : 21);
    EXPECT_FLOAT_EQ(d->navOffsets[8], 12.5f);  // aft offset plus layback
    EXPECT_FLOAT_EQ(d->navOffsets[9], -1.5f);
    EXPECT_FLOAT_EQ(d->navOffsets[5], 0.75f);
    EXPECT_EQ(d->sourceText, f.fileText);
    // The file holds the palette as three planes of 256 bytes, the highest colour byte first,
    // where the message had one packed word per colour.
    for (size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(d->palette[i], i);
        ASSERT_EQ(d->palette[256 + i], i ^ 0x5A);
        ASSERT_EQ(d->palette[512 + i], 255 - i);
    }
    EXPECT_EQ(d->mainPing.pingNumber, 512u);
    EXPECT_EQ(d->mainPing.channel, c.channel);
    EXPECT_EQ(d->mainPing.side, c.channel);
    for (uint32_t k = 0; k < 25; ++k) {
        EXPECT_EQ(d->pings[k].pingNumber, 500 + k);
        EXPECT_EQ(d->pings[k].bottomIndex, static_cast<int32_t>(200 + k));
        EXPECT_EQ(d->pings[k].samples[1499], values[k][1499]);
    }
}

// The case name becomes the last part of the test name, which is why it holds letters only:
// GoogleTest accepts no spaces or dashes there.
INSTANTIATE_TEST_SUITE_P(Kinds, QuorvanePeer,
                         ::testing::Values(PeerCase{"SideScanPort", false, 0}, PeerCase{"SideScanStarboard", false, 1},
                                           PeerCase{"SubBottom", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::glimmark

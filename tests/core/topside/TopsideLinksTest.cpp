// The topside links with test peers on loopback: the servers of each model, the requested
// pairs from the displayBus, the forwarded replies from the commandBus, the bathymetric and
// embedded outputs, keep-alives on the data ports, and a stop that ends every thread also
// while a peer has stopped reading.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "core/topside/TopsideLinks.h"
#include "platform/MessageBoxService.h"
#include "tests/core/topside/TopsideTestMessages.h"
#include "tests/support/TopsidePeer.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"

namespace qv::topside {
namespace {

using test::PeerPort;
using test::TopsidePeer;
using test::waitUntil;

// The bathymetry state as the test sets it; the displayBus worker reads it.
class FakeBathymetry final : public BathyOutputStateSource {
public:
    BathyOutputState outputState() const override {
        std::lock_guard lock(mutex_);
        return state_;
    }
    void change(const std::function<void(BathyOutputState&)>& f) {
        std::lock_guard lock(mutex_);
        f(state_);
    }

private:
    mutable std::mutex mutex_;
    BathyOutputState state_;
};

// The links of one model with their buses running.
class Links {
public:
    explicit Links(int systemType, int subBottomInterface = 0)
        : Links(systemType, [subBottomInterface] { return test::topsideOnFreeLoopbackPorts(subBottomInterface); }) {}
    Links(int systemType, std::function<NetworkSettings()> settings) {
        app.systemType = SystemType{systemType};
        app.bathyFrequency = systemTypeRow(SystemType{systemType}).bathyFrequency;
        commandBus.start();
        displayBus.start();
        links = std::make_unique<TopsideLinks>(TopsideLinksDeps{app, general, binning, commandBus, displayBus,
                                                                sonarInputBus, std::move(settings), nullptr, nullptr,
                                                                nullptr, &bathymetry});
        links->start();
    }
    ~Links() {
        links->stop();
        commandBus.stop();
        displayBus.stop();
    }
    bool listening(uint16_t (TopsideLinks::*port)(int) const, int link) const {
        return waitUntil([&] { return ((*links).*port)(link) != 0; }, 5'000);
    }
    void onDisplayBus(SonarMessagePtr m, int32_t source = MessageSourceSonarData) {
        ASSERT_EQ(displayBus.postMessage(std::move(m), source), kPostQueued);
    }
    void onCommandBus(SonarMessagePtr m) { ASSERT_EQ(commandBus.postMessage(std::move(m), MessageSourceSonarCommand), kPostQueued); }

    COkarn2App app;
    GeneralSettings general{app};
    BathyBinningSettings binning{app};
    FakeBathymetry bathymetry;
    MessageProcessor commandBus{"commandBus"};
    MessageProcessor displayBus{"displayBus"};
    MessageProcessor sonarInputBus{"sonarInputBus"};
    std::unique_ptr<TopsideLinks> links;
};

// A peer on a link's command and data ports, connected and known to the link.
std::unique_ptr<TopsidePeer> peerOn(Links& l, int link) {
    EXPECT_TRUE(l.listening(&TopsideLinks::commandPort, link));
    EXPECT_TRUE(l.listening(&TopsideLinks::dataPort, link));
    auto peer = std::make_unique<TopsidePeer>(l.links->commandPort(link), l.links->dataPort(link));
    EXPECT_TRUE(peer->connect());
    // The first exchange: the request is refused (no handlers here), the link is connected.
    peer->sendWord(PeerPort::Command, KeepAliveMessage, CommandGet, 1);
    EXPECT_TRUE(peer->waitFor(PeerPort::Command, KeepAliveMessage));
    EXPECT_TRUE(waitUntil([&] { return l.links->state(link).connected(Half::Command); }));
    return peer;
}

SonarMessagePtr sideScan(uint8_t subsystem, uint8_t channel, uint32_t samples, uint8_t session = 0) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + samples * 2, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    m->header.session = session;
    SonarDataHeader* h = sonarDataHeader(*m);
    h->setFullSampleCount(samples);
    for (uint32_t i = 0; i < samples; ++i) m->body()[kSonarDataHeaderSize + i * 2] = static_cast<uint8_t>(i);
    return m;
}

SonarMessagePtr reply(uint16_t type, uint8_t session, uint8_t commandType = CommandReply) {
    SonarMessagePtr m = makeMessage(type, 4, commandType);
    m->header.session = session;
    return m;
}

TEST(TopsideLinks, EachModelServesItsLinksAndOutputs) {
    struct Case {
        int systemType;
        std::vector<int> links;
        bool outputs;
    };
    for (const Case& c : {Case{27, {0}, true}, Case{29, {1, 2, 3, 4}, false}, Case{43, {0, 1}, true},
                          Case{44, {0, 1}, true}, Case{4, {0, 1}, false}, Case{8, {}, false}}) {
        Links l(c.systemType);
        int threads = 2 * static_cast<int>(c.links.size()) + (c.outputs ? 2 : 0);
        EXPECT_EQ(l.links->threadCount(), threads) << c.systemType;
        for (int link = 0; link < kTopsideLinkCount; ++link) {
            const bool served = std::find(c.links.begin(), c.links.end(), link) != c.links.end();
            EXPECT_EQ(l.links->linkExists(link), served) << c.systemType << " link " << link;
            if (!served) continue;
            ASSERT_TRUE(l.listening(&TopsideLinks::commandPort, link));
            ASSERT_TRUE(l.listening(&TopsideLinks::dataPort, link));
            TopsidePeer peer(l.links->commandPort(link), l.links->dataPort(link));
            EXPECT_TRUE(peer.connect()) << c.systemType << " link " << link;
        }
        EXPECT_EQ(l.links->outputsExist(), c.outputs) << c.systemType;
        if (c.outputs) {
            ASSERT_TRUE(waitUntil([&] { return l.links->situationPort() != 0 && l.links->nmeaPort() != 0; }));
            TopsidePeer situation(0, l.links->situationPort()), nmea(0, l.links->nmeaPort());
            EXPECT_TRUE(situation.connect());
            EXPECT_TRUE(nmea.connect());
        }
    }
}

// Links 2 to 4 of the external edition listen on one entry's port + 0, 2 and 4: a base port
// above 65531 would put link 3 or 4 past 65535, where the port wraps (65534 + 2 is "any free
// port", + 4 is port 2). Such a base is refused with the settings' message and the entry's
// default is used; 65531 is the last base taken.
TEST(TopsideLinks, ASharedBasePortWhoseLastLinkPassesTheLastPortIsRefused) {
    platform::MessageBoxService& boxes = platform::MessageBoxService::instance();
    const bool wasRecording = boxes.recording();
    boxes.setRecording(true);
    struct Case {
        int32_t commandBase, dataBase;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {65534, 65531,
         {"The port 65534 in [MessageKARVTopsideCommand] leaves no port for topside link 4 (its base port + 4) up to "
          "65535: it must be at most 65531. Port 1602 is used instead."}},
        {65530, 65532,
         {"The port 65532 in [MessageKARVTopsideData] leaves no port for topside link 4 (its base port + 4) up to "
          "65535: it must be at most 65531. Port 1603 is used instead."}},
        {65535, 65535,
         {"The port 65535 in [MessageKARVTopsideCommand] leaves no port for topside link 4 (its base port + 4) up to "
          "65535: it must be at most 65531. Port 1602 is used instead.",
          "The port 65535 in [MessageKARVTopsideData] leaves no port for topside link 4 (its base port + 4) up to "
          "65535: it must be at most 65531. Port 1603 is used instead."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandBase);
        boxes.clearRecords();
        // The ports of links 2 to 4 are fixed here: whether they can be had does not matter.
        Links l(29, [&c] {
            NetworkSettings s = test::topsideOnFreeLoopbackPorts();
            s.karvTopsideCommand.port = c.commandBase;
            s.karvTopsideData.port = c.dataBase;
            return s;
        });
        std::vector<std::string> texts;
        for (const platform::MessageBoxRecord& r : boxes.records()) {
            EXPECT_EQ(r.caption, "Network Settings");
            texts.push_back(r.text);
        }
        EXPECT_EQ(texts, c.boxes);
    }
    boxes.clearRecords();
    boxes.setRecording(wasRecording);
}

TEST(TopsideLinks, APeerReceivesTheRequestedPairsUntilItsCommandConnectionDrops) {
    Links l(4);
    auto peer = peerOn(l, 0);
    EXPECT_EQ(l.links->state(0).requestedCount(), 11 * 64);  // the default set

    SonarMessagePtr port = sideScan(20, 0, 500), starboard = sideScan(20, 1, 500);
    const std::vector<uint8_t> portBytes(port->wireBytes().begin(), port->wireBytes().end());
    l.onDisplayBus(std::move(port));
    l.onDisplayBus(std::move(starboard));
    ASSERT_TRUE(waitUntil([&] { return peer->receivedCount(PeerPort::Data, SonarDataMessage) == 2; }));
    EXPECT_EQ(peer->received(PeerPort::Data)[0].bytes, portBytes);  // byte for byte as on the bus

    // Releasing one pair stops just that pair; subsystem 254 and channel 64 read 0.
    l.links->state(0).releaseChannel(20, 1);
    l.onDisplayBus(sideScan(20, 1, 500));
    l.onDisplayBus(sideScan(20, 0, 500));
    ASSERT_TRUE(waitUntil([&] { return peer->receivedCount(PeerPort::Data, SonarDataMessage) == 3; }));
    EXPECT_EQ(peer->received(PeerPort::Data).back().channel(), 0);
    EXPECT_EQ(l.links->state(0).channelState(254, 0), 0);
    EXPECT_EQ(l.links->state(0).channelState(20, 64), 0);

    // The command connection drops: every pair released, the output mode back to 0.
    l.app.topsideOutputMode = 3;
    peer->closePort(PeerPort::Command);
    ASSERT_TRUE(waitUntil([&] { return !l.links->state(0).connected(Half::Command); }));
    ASSERT_TRUE(waitUntil([&] { return l.links->state(0).requestedCount() == 0; }));
    // The link thread resets the mode right after the last pair: wait for it too.
    EXPECT_TRUE(waitUntil([&] { return l.app.topsideOutputMode.load() == 0; }));
    peer.reset();
    // The next peer starts again with the default set.
    auto next = peerOn(l, 0);
    EXPECT_EQ(l.links->state(0).requestedCount(), 11 * 64);
}

TEST(TopsideLinks, RepliesGoToTheLinkTheirSessionNames) {
    for (const int subBottomInterface : {0, 1}) {
        Links l(29, subBottomInterface);
        std::vector<std::unique_ptr<TopsidePeer>> peers(kTopsideLinkCount);
        for (int link = 1; link < kTopsideLinkCount; ++link) peers[static_cast<size_t>(link)] = peerOn(l, link);
        for (auto& p : peers)
            if (p) p->clear();
        l.onCommandBus(reply(PingRateMessage, 3));
        l.onCommandBus(reply(RangeMessage, 0));
        l.onCommandBus(reply(PulseModeMessage, 9));
        l.onCommandBus(reply(DataTypeMessage, SessionSonarCommand));
        l.onCommandBus(reply(RangeMessage, 3, CommandSet));
        l.onCommandBus(reply(PingRateMessage, 3, CommandGet));
        l.onCommandBus(reply(KeepAliveMessage, 0, CommandNotice));  // the end marker of this run
        for (int link = 1; link < kTopsideLinkCount; ++link) {
            TopsidePeer& p = *peers[static_cast<size_t>(link)];
            ASSERT_TRUE(p.waitFor(PeerPort::Command, KeepAliveMessage)) << link;
            // With the sub-bottom interface link 1 also gets a copy of every reply and notice.
            const size_t all = link == 1 && subBottomInterface ? 1u : 0u;
            EXPECT_EQ(p.receivedCount(PeerPort::Command, PingRateMessage), (link == 2 ? 1u : 0u) + all) << link;
            EXPECT_EQ(p.receivedCount(PeerPort::Command, RangeMessage), 1u + all) << link;
            EXPECT_EQ(p.receivedCount(PeerPort::Command, PulseModeMessage), all) << link;
            EXPECT_EQ(p.receivedCount(PeerPort::Command, DataTypeMessage), all) << link;
        }
    }
}

// Replies for a peer that stopped reading its command connection: once the link's thread sits
// in a write and its control queue is full, a reply that finds no room is counted as a command
// drop (and freed); the connection stays, and what was queued reaches the peer when it reads
// again.
// Sees the commandBus stream after the topside links: once it saw a marker, every reply posted
// before it has been dispatched, queued for its link or counted as a drop.
class DispatchMarker final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (m != nullptr && m->header.type == kType && m->header.commandType == CommandSet) seen_.fetch_add(1);
    }
    // Posts a marker (a set, which the links never forward) and waits until it went by.
    bool settle(MessageProcessor& bus) {
        const int before = seen_.load();
        if (bus.postMessage(makeMessage(kType, 0, CommandSet), MessageSourceSonarCommand) != kPostQueued) return false;
        return waitUntil([&] { return seen_.load() > before; });
    }

private:
    static constexpr uint16_t kType = TimeOffsetMessage;
    std::atomic<int> seen_{0};
};

TEST(TopsideLinks, AFullControlQueueCountsCommandDrops) {
    const int64_t live = liveMessageCount();
    {
        DispatchMarker marker;  // outlives the bus
        Links l(4);
        l.commandBus.addObserver(&marker);
        auto peer = peerOn(l, 0);
        peer->clear();
        peer->pauseReading(PeerPort::Command, true);
        std::atomic<int32_t>& drops = l.links->state(0).commandDrops;
        int posted = 0;
        for (; posted < 2000 && drops.load() == 0; ++posted) {
            SonarMessagePtr big = makeMessage(PingRateMessage, 128 * 1024, CommandReply);
            big->header.session = 1;  // link 0
            l.onCommandBus(std::move(big));
            ASSERT_TRUE(waitUntil([&] { return l.commandBus.queueLength() == 0; }));
        }
        // The bus's queue empties before its worker has handed the last reply on: the count is
        // read once every reply posted has been queued or dropped.
        ASSERT_TRUE(marker.settle(l.commandBus));
        ASSERT_GT(drops.load(), 0);
        EXPECT_GT(posted, static_cast<int>(kControlQueueSize));
        EXPECT_TRUE(l.links->state(0).connected(Half::Command));

        peer->pauseReading(PeerPort::Command, false);
        const auto delivered = static_cast<size_t>(posted - drops.load());
        EXPECT_TRUE(waitUntil([&] { return peer->receivedCount(PeerPort::Command, PingRateMessage) == delivered; }))
            << peer->receivedCount(PeerPort::Command, PingRateMessage) << " of " << delivered;
    }
    EXPECT_TRUE(waitUntil([&] { return liveMessageCount() == live; }));
}

TEST(TopsideLinks, AKeepAliveOnAnyDataPortIsAnsweredWithItsCounter) {
    Links l(43);
    ASSERT_TRUE(waitUntil([&] { return l.links->situationPort() != 0 && l.links->nmeaPort() != 0; }));
    ASSERT_TRUE(l.listening(&TopsideLinks::dataPort, 0));
    ASSERT_TRUE(l.listening(&TopsideLinks::dataPort, 1));
    for (uint16_t port : {l.links->dataPort(0), l.links->dataPort(1), l.links->situationPort(), l.links->nmeaPort()}) {
        TopsidePeer peer(0, port);
        ASSERT_TRUE(peer.connect());
        peer.sendWord(PeerPort::Data, KeepAliveMessage, CommandGet, 7, {.sequence = 5});
        ASSERT_TRUE(peer.waitFor(PeerPort::Data, KeepAliveMessage)) << port;
        const standin::ReceivedMessage r = peer.last(PeerPort::Data, KeepAliveMessage);
        ASSERT_EQ(r.bytes.size(), 20u);
        EXPECT_EQ(r.commandType(), CommandReply);
        EXPECT_EQ(r.sequence(), 5);
        int32_t counter = 0;
        std::memcpy(&counter, r.body().data(), 4);
        EXPECT_EQ(counter, 7);
    }
}

uint16_t soundingCount(const standin::ReceivedMessage& m) {
    uint16_t count = 0;
    std::memcpy(&count, m.body().data() + 12, 2);
    return count;
}

TEST(TopsideLinks, TheBathymetricOutputsFollowTheOutputMode) {
    Links l(27);
    ASSERT_TRUE(waitUntil([&] { return l.links->situationPort() != 0 && l.links->nmeaPort() != 0; }));
    ASSERT_TRUE(l.listening(&TopsideLinks::dataPort, 0));
    TopsidePeer data(0, l.links->dataPort(0)), situation(0, l.links->situationPort()), nmea(0, l.links->nmeaPort());
    ASSERT_TRUE(data.connect() && situation.connect() && nmea.connect());
    l.app.topsideOutputMode = 1;
    l.bathymetry.change([](BathyOutputState& b) { b.processingFlags = 0x8; });

    // Mode 1: a GGA of more than 30 bytes retimed from the message time; a shorter one not sent.
    l.onDisplayBus(messages::nmeaText("$GPGGA,000000.00,1,2,3,4*00\r\n"), MessageSourceSensor);
    l.onDisplayBus(messages::nmeaText("$GPGGA,000000.00,5030.000,N,00130.000,W,1,08,0.9,10.0,M,,,,*00\r\n"),
                   MessageSourceSensor);
    ASSERT_TRUE(waitUntil([&] { return nmea.rawText(PeerPort::Data).find("\r\n") != std::string::npos; }));
    const std::string text = nmea.rawText(PeerPort::Data);
    EXPECT_EQ(text.rfind("$GPGGA,123456.00,5030.000", 0), 0u) << text;
    EXPECT_EQ(text.find("1,2,3,4*"), std::string::npos) << text;

    // 3004 to the situation output and link 0's data.
    l.onDisplayBus(makeMessage(BathyPositionMessage, kBathyPositionBodySize, CommandReply), MessageSourceBathyEngine);
    ASSERT_TRUE(situation.waitFor(PeerPort::Data, BathyPositionMessage));
    ASSERT_TRUE(data.waitFor(PeerPort::Data, BathyPositionMessage));

    // 3000: filtered by the sounding mask without binning...
    l.bathymetry.change([](BathyOutputState& b) { b.soundingMask = 0x2; });
    l.onDisplayBus(messages::bathymetry({0, 2, 0, 2, 2}), MessageSourceBathyEngine);
    ASSERT_TRUE(data.waitFor(PeerPort::Data, BathymetryMessage));
    EXPECT_EQ(soundingCount(data.last(PeerPort::Data, BathymetryMessage)), 2);
    // ...with binning only the binned output (source 6) goes.
    l.binning.binningMethod = 1;
    l.onDisplayBus(messages::bathymetry({0, 0, 0}), MessageSourceBathyEngine);
    l.onDisplayBus(messages::bathymetry({0, 0, 0, 0}), MessageSourceDisplay);
    ASSERT_TRUE(data.waitFor(PeerPort::Data, BathymetryMessage, 1));
    EXPECT_EQ(soundingCount(data.last(PeerPort::Data, BathymetryMessage)), 4);
    // Results of a replay are dropped while processing is on.
    l.bathymetry.change([](BathyOutputState& b) { b.processing = 1; });
    l.onDisplayBus(makeMessage(BathyPositionMessage, kBathyPositionBodySize, CommandReply), MessageSourcePlayback);
    l.onDisplayBus(makeMessage(BathyAttitudeMessage, kBathyAttitudeBodySize, CommandReply), MessageSourceBathyEngine);
    ASSERT_TRUE(data.waitFor(PeerPort::Data, BathyAttitudeMessage));
    EXPECT_EQ(situation.receivedCount(PeerPort::Data, BathyPositionMessage), 1u);
}

TEST(TopsideLinks, EmbeddedModelsSendEveryPingRepackedOnLinkZero) {
    Links l(69);
    ASSERT_TRUE(l.listening(&TopsideLinks::dataPort, 0));
    EXPECT_FALSE(l.links->linkExists(1));
    TopsidePeer data(0, l.links->dataPort(0));
    ASSERT_TRUE(data.connect());
    l.onDisplayBus(sideScan(40, 0, 100));  // element data: dropped
    SonarMessagePtr other = sideScan(20, 0, 100);
    sonarDataHeader(*other)->dataFormat = 7;  // another sample format: dropped
    l.onDisplayBus(std::move(other));
    l.onDisplayBus(sideScan(21, 1, 400));
    ASSERT_TRUE(data.waitFor(PeerPort::Data, SonarDataMessage));
    const standin::ReceivedMessage r = data.last(PeerPort::Data, SonarDataMessage);
    EXPECT_EQ(r.body().size(), kSonarDataHeaderSize + 400);  // four to a word
    SonarDataHeader h;
    ASSERT_TRUE(h.readFrom(r.body()));
    EXPECT_EQ(h.dataFormat >> 8, 3);  // unsigned, four per word
    EXPECT_EQ(data.receivedCount(PeerPort::Data), 1u);
}

TEST(TopsideLinks, StopEndsEveryThreadAlsoWithAPeerThatStoppedReading) {
    const int64_t live = liveMessageCount();
    {
        Links l(4);
        auto peer = peerOn(l, 0);
        peer->pauseReading(PeerPort::Data, true);
        // Large pings until the data thread sits in a write to the stalled peer and its queue is full.
        for (int i = 0; i < 200; ++i) l.onDisplayBus(sideScan(20, 0, 200'000));
        ASSERT_TRUE(waitUntil([&] { return l.displayBus.state() == BusState::Running; }));
        const auto start = std::chrono::steady_clock::now();
        l.links->stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(l.links->stopRequested());
    }
    EXPECT_TRUE(waitUntil([&] { return liveMessageCount() == live; }));
}

}  // namespace
}  // namespace qv::topside

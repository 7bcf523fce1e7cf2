#pragma once
// The topside links as the program builds them, on free loopback ports, against the sonar
// stand-in: the network manager with its buses and sonar links, the sonar facade, the
// recording control with a recorder writing into a temporary folder, the binning settings,
// the handlers of the three kinds of command link, and the links themselves. The bathymetry
// state and the display channels are fakes a test reads and sets.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/net/RefusalLog.h"
#include "core/app/SystemTypeTable.h"
#include "core/netmgr/NetworkManager.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/StorageIF.h"
#include "core/sonar/NetworkSonarCommands.h"
#include "core/sonarif/SonarIF.h"
#include "core/topside/EmbeddedTopsideCommands.h"
#include "tests/core/topside/FakeMultipingAlgorithm.h"
#include "core/topside/SubBottomInterfaceCommands.h"
#include "core/topside/TopsideCommandDispatch.h"
#include "core/topside/TopsideLinks.h"
#include "core/topside/TopsideMessageRules.h"
#include "recording/processor/StorageDataProcessor.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/core/topside/FakeBathyState.h"
#include "tests/recording/processor/RecorderFixture.h"
#include "tests/support/NetworkManagerProbe.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePeer.h"
#include "tests/support/Wait.h"

namespace qv::topside::test {

using qv::test::PeerPort;
using qv::test::TopsidePeer;
using qv::test::waitUntil;

// Six display channels with what the embedded link set in them.
class FakeDisplayChannels final : public EmbeddedDisplayChannels {
public:
    struct Channel {
        int32_t tvg = 0, tvg2 = 0;
        float trackThreshold = 0, holdoff = 0;
        int changes = 0;
    };
    int32_t tvg(int channel) const override {
        std::lock_guard lock(mutex_);
        return channels_.at(static_cast<size_t>(channel)).tvg;
    }
    void setTvg(int channel, int32_t value) override {
        std::lock_guard lock(mutex_);
        Channel& c = channels_.at(static_cast<size_t>(channel));
        c.tvg = c.tvg2 = value;
        ++c.changes;
    }
    void setTrackState(std::optional<float> trackThreshold, std::optional<float> holdoff) override {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < 5; ++i) {
            if (!holdoff && !(trackThreshold && i < 2)) continue;
            if (trackThreshold && i < 2) channels_[i].trackThreshold = *trackThreshold;
            if (holdoff) channels_[i].holdoff = *holdoff;
            ++channels_[i].changes;
        }
    }
    Channel channel(int c) const {
        std::lock_guard lock(mutex_);
        return channels_.at(static_cast<size_t>(c));
    }

private:
    mutable std::mutex mutex_;
    std::array<Channel, 6> channels_{};
};

// Every topside connection on a free loopback port.
inline NetworkSettings freeTopsidePorts(NetworkSettings s, int subBottomInterface) {
    for (net::ConnectionSettings* c : {&s.topsideCommand, &s.topsideData, &s.situationData, &s.nmeaData,
                                       &s.sbTopsideCommand, &s.sbTopsideData, &s.karvTopsideCommand,
                                       &s.karvTopsideData}) {
        c->hostName = "127.0.0.1";
        c->port = 0;
    }
    s.subBottomInterface = subBottomInterface;
    return s;
}

struct StackOptions {
    int systemType = 20;
    uint32_t sonarType = 19;
    int subBottomInterface = 0;
    // The model whose links are served, when it differs from the one the requests are
    // checked against (-1: the same).
    int linksOfType = -1;
    // "ExternalTopside": link 0 serves an external topside.
    bool externalTopside = false;
    // The application's bathymetry frequency, when it differs from the model's.
    int bathyFrequency = -1;
    // A change is sent as soon as it asks, on the asking thread; false: only when a writer
    // sends it first or the test runs the heartbeat (the program's wake comes once the writer
    // returned, on the user-interface thread).
    bool sendOnAsk = true;
};

class TopsideStack {
public:
    static constexpr uint8_t kMarkerSubsystem = 99;  // no sonar subsystem

    explicit TopsideStack(const qv::test::TempDir& tmp, StackOptions options = {})
        : options_(options),
          basics_(tmp.file("Topside.ini"), options.systemType),
          sonar({.model = {.sonarType = options.sonarType}}) {
        app().applySystemTypeRow(systemTypeRow(SystemType{options.systemType}), tmp.path().string());
        if (options.bathyFrequency >= 0) app().bathyFrequency = options.bathyFrequency;
        if (options.externalTopside) general().ExternalTopside = 1;
        general().changeCount = 1;  // nothing to load
        general().WaterSoundSpeed = 1500.0f;
        recordFolder = (tmp.path() / "rec").string();
        std::filesystem::create_directories(recordFolder);
        EXPECT_TRUE(sonar.start());

        network = std::make_unique<NetworkManager>(app(), basics_.clock, basics_.timeSync);
        commands = std::make_unique<NetworkSonarCommands>(*network);
        SonarIFDeps deps{*commands, app(), general(), [this] { return commandLinkTransitions(*network); }};
        deps.sonarInputBus = &network->sonarInputBus();
        deps.storage = &storage;
        deps.binning = &binning;
        deps.pause = {};
        // A peer's change is sent as soon as it asks, on the peer's thread (the program posts
        // the send to its user-interface thread instead).
        if (options.sendOnAsk) deps.wakeSend = [this] { facade->sendAsked(); };
        facade = std::make_unique<SonarIF>(deps);
        facade->start();
        facade->attach(network->commandBus());
        storage.start();
        binning.start();
        storage.modifyControl([&](StorageControl& c) { c.recordDir = recordFolder; });
        recordingContext.type = options.systemType;
        recordingContext.bathy = app().bathyFrequency;
        recorder = std::make_unique<StorageDataProcessor>(storage, network->displayBus(), recordingContext);

        handlerDeps = std::make_unique<TopsideHandlerDeps>(TopsideHandlerDeps{
            .app = app(),
            .sonar = *facade,
            .storage = storage,
            .general = general(),
            .binning = binning,
            .timeSync = basics_.timeSync,
            .clock = basics_.clock,
            .multiping = multiping,
            .bathymetry = bathymetry,
            .sonarType = [this] { return reportedSonarType(); },
            .minDiskFreeMb = [this] { return minDiskFreeMb.load(); },
            .display = &display,
            .refusals = &refusals});
        refusals.setSink([this](const std::string& line) {
            std::lock_guard lock(toldMutex_);
            told_.push_back(line);
        });
        topsideRequests = std::make_unique<TopsideCommandDispatch>(*handlerDeps);
        embeddedRequests = std::make_unique<EmbeddedTopsideCommands>(*handlerDeps);
        subBottomRequests = std::make_unique<SubBottomInterfaceCommands>(*handlerDeps);

        const int subBottom = options.subBottomInterface;
        links = std::make_unique<TopsideLinks>(TopsideLinksDeps{
            .app = app(),
            .general = general(),
            .binning = binning,
            .commandBus = network->commandBus(),
            .displayBus = network->displayBus(),
            .sonarInputBus = network->sonarInputBus(),
            .settings = [this, subBottom] { return freeTopsidePorts(network->getSettings(), subBottom); },
            .topsideRequests = topsideRequests.get(),
            .embeddedRequests = embeddedRequests.get(),
            .subBottomRequests = subBottomRequests.get(),
            .sonarCommands = &facade->commandsAfterChanges()});
        network->setSettings(qv::test::standinLinkSettings(app().profile(), options.systemType, sonar));
        if (options.linksOfType >= 0) app().systemType = SystemType{options.linksOfType};
        links->start();
        app().systemType = SystemType{options.systemType};
    }

    ~TopsideStack() {
        links.reset();
        recorder.reset();
        network->commandBus().stop();
        network->sonarInputBus().stop();
        network->displayBus().stop();
    }

    COkarn2App& app() { return basics_.app; }
    GeneralSettings& general() { return basics_.general; }
    ProgramClock& clock() { return basics_.clock; }
    // The time synchronisation and its source setting.
    TimeSync& sync() { return basics_.timeSync; }
    TimeSyncSettings& syncSource() { return basics_.timeSyncSettings; }

    // The sonar links are up and the facade's connect sequence has run: what it is asked to
    // change from now on goes out at once.
    bool connected() {
        if (!waitUntil([&] { return network->getLinkStatus().links[0].up() && network->getLinkStatus().links[1].up(); }))
            return false;
        if (!waitUntil([&] {
                facade->heartbeat();
                return facade->connection() == SonarConnection::Configured;
            }))
            return false;
        // What the connect sequence sent has reached the sonar: a query posted behind it has.
        const size_t markers = sonarReceived(ExtendedStatusMessage, kMarkerSubsystem);
        NetworkManagerProbe::postSonarCommand(*network, {}, ExtendedStatusMessage, 0, CommandGet, kMarkerSubsystem);
        return waitUntil([&] { return sonarReceived(ExtendedStatusMessage, kMarkerSubsystem) > markers; });
    }

    // A peer on a link's command port (and its data port), connected.
    std::unique_ptr<TopsidePeer> peer(int link, bool withData = false) {
        EXPECT_TRUE(waitUntil([&] { return links->commandPort(link) != 0 && links->dataPort(link) != 0; }));
        auto p = std::make_unique<TopsidePeer>(links->commandPort(link), withData ? links->dataPort(link) : 0);
        EXPECT_TRUE(p->connect());
        return p;
    }

    // The body of the last command of (type, subsystem) the sonar received, as its first word.
    std::optional<int32_t> sonarLastWord(uint16_t type, int subsystem) const {
        std::optional<int32_t> v;
        for (const auto& m : sonar.received(standin::SonarPort::Command)) {
            SonarMessageHeader h;
            std::memcpy(&h, m.bytes.data(), sizeof h);
            if (h.type == type && h.subsystem == subsystem && h.commandType == CommandSet && m.body().size() >= 4) {
                int32_t w;
                std::memcpy(&w, m.body().data(), 4);
                v = w;
            }
        }
        return v;
    }
    size_t sonarReceived(uint16_t type, int subsystem = -1) const {
        size_t n = 0;
        for (const auto& m : sonar.received(standin::SonarPort::Command)) {
            SonarMessageHeader h;
            std::memcpy(&h, m.bytes.data(), sizeof h);
            n += h.type == type && (subsystem < 0 || h.subsystem == subsystem);
        }
        return n;
    }

    void setReportedSonarType(std::optional<uint32_t> type) {
        std::lock_guard lock(sonarTypeMutex_);
        reportedSonarType_ = type;
    }

private:
    std::optional<uint32_t> reportedSonarType() const {
        std::lock_guard lock(sonarTypeMutex_);
        return reportedSonarType_;
    }

    StackOptions options_;
    qv::test::ProgramBasics basics_;
    mutable std::mutex toldMutex_;
    std::vector<std::string> told_;
    mutable std::mutex sonarTypeMutex_;
    std::optional<uint32_t> reportedSonarType_;

public:
    // Where the handlers say what they held back; its lines are told().
    net::RefusalLog refusals{"quorvane"};
    // The lines the handlers told of a peer's numbers outside their ranges.
    std::vector<std::string> told() const {
        std::lock_guard lock(toldMutex_);
        return told_;
    }
    std::string recordFolder;
    standin::SonarStandin sonar;
    StorageIF storage{basics_.app};
    BathyBinningSettings binning{basics_.app};
    HeldMultipingAlgorithm multiping;
    FakeBathyState bathymetry;
    FakeDisplayChannels display;
    // The recording settings' free-disk minimum the record folder checks see, MB.
    std::atomic<int32_t> minDiskFreeMb{0};
    qv::test::FakeRecordingContext recordingContext;
    std::unique_ptr<NetworkManager> network;
    std::unique_ptr<NetworkSonarCommands> commands;
    std::unique_ptr<SonarIF> facade;
    std::unique_ptr<StorageDataProcessor> recorder;
    std::unique_ptr<TopsideHandlerDeps> handlerDeps;
    std::unique_ptr<TopsideCommandDispatch> topsideRequests;
    std::unique_ptr<EmbeddedTopsideCommands> embeddedRequests;
    std::unique_ptr<SubBottomInterfaceCommands> subBottomRequests;
    std::unique_ptr<TopsideLinks> links;
};

// A little-endian 32-bit word and float as bytes, and a body of n bytes with words in it.
inline std::vector<uint8_t> bodyOf(size_t n, std::initializer_list<std::pair<size_t, int32_t>> words = {}) {
    std::vector<uint8_t> b(n, 0);
    for (auto [at, w] : words) std::memcpy(b.data() + at, &w, 4);
    return b;
}
inline void putFloat(std::vector<uint8_t>& b, size_t at, float f) { std::memcpy(b.data() + at, &f, 4); }
inline void putWord(std::vector<uint8_t>& b, size_t at, int32_t w) { std::memcpy(b.data() + at, &w, 4); }
inline void putText(std::vector<uint8_t>& b, size_t at, const std::string& text) {
    std::memcpy(b.data() + at, text.data(), text.size());
}
inline int32_t wordOf(const standin::ReceivedMessage& m, size_t at = 0) {
    int32_t w = 0;
    if (m.body().size() >= at + 4) std::memcpy(&w, m.body().data() + at, 4);
    return w;
}
inline float floatOf(const standin::ReceivedMessage& m, size_t at = 0) {
    float f = 0;
    if (m.body().size() >= at + 4) std::memcpy(&f, m.body().data() + at, 4);
    return f;
}
inline uint8_t subsystemOf(const standin::ReceivedMessage& m) { return m.bytes.size() > 7 ? m.bytes[7] : 0; }

}  // namespace qv::topside::test

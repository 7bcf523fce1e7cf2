#pragma once
// The engine link with what it needs around it, as the program wires it but without the
// program: an application of a bathymetric type, the network manager with its buses running
// and the three engine ports on free loopback ports, a sonar facade whose commands are
// recorded, the display settings, the settings stores, the bathymetry state and a launcher whose
// launches are counted. Observers on the buses record what reaches them.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "bathymetry/link/BathyEngineLink.h"
#include "bathymetry/link/EngineLauncher.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "core/app/SystemTypeTable.h"
#include "core/bus/BusObservation.h"
#include "core/netmgr/NetworkManager.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/StorageIF.h"
#include "core/sonarif/SonarIF.h"
#include "display/store/DisplaySettings.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/support/EngineStandin.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::test {

class FakeLauncher final : public EngineLauncher {
public:
    bool engineRunning() override { return running.load(); }
    bool launch() override {
        ++launches;
        return true;
    }
    std::atomic<bool> running{false};
    std::atomic<int> launches{0};
};

// What reached a bus: type, source, the ping number of a bathymetry result.
struct Seen {
    uint16_t type;
    int32_t source;
    int32_t ping;
    uint8_t channel;
};

class BusRecorder final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m) return;
        int32_t ping = -1;
        if (m->header.type == BathymetryMessage && m->bodySize() >= 12) std::memcpy(&ping, m->body().data() + 8, 4);
        std::lock_guard lock(mutex_);
        seen_.push_back({m->header.type, source, ping, m->header.channel});
    }
    std::vector<Seen> seen(int type = -1) const {
        std::lock_guard lock(mutex_);
        std::vector<Seen> out;
        for (const Seen& s : seen_)
            if (type < 0 || s.type == type) out.push_back(s);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

class LinkRig {
public:
    explicit LinkRig(int type = 41, const std::string& bathymetric = "localProcessor=0\n")
        : basics(tmp.write("Profile.ini", "[Bathymetric]\n" + bathymetric), type) {
        basics.app.applySystemTypeRow(systemTypeRow(SystemType{type}), "");
        basics.general.WaterSoundSpeed = 1500.0f;
        NetworkSettings s = network.getSettings();
        s.enableNetworkIO = 0;
        for (net::ConnectionSettings* c : {&s.bathyCommand, &s.bathyDataIn, &s.bathyDataOut}) {
            c->port = 0;
            c->hostName = "127.0.0.1";
        }
        network.setSettings(s);
        network.createSonarLinks();  // starts the buses
        binning.loadSettings();
        binning.setCommandBus(&network.commandBus());
        SonarIFDeps deps{sink, basics.app, basics.general, [] { return 0; }};
        deps.pause = {};
        sonar = std::make_unique<SonarIF>(deps);
        sonar->loadSettings();
        state.loadSettings();
        link = std::make_unique<BathyEngineLink>(BathyLinkServices{state, basics.app, network, *sonar, store, binning,
                                                                   basics.general, storage, basics.clock, launcher,
                                                                   kRelaunchSpacingMs});
        state.setProcessorControl(link.get());
    }
    ~LinkRig() {
        state.setProcessorControl(nullptr);
        engine.reset();
        link.reset();
    }

    // Waits for cond; under a fake clock (given here) the clock is moved on meanwhile, since
    // the link's threads pause on it.
    bool settle(const std::function<bool()>& cond) {
        return fakeClock ? advanceUntil(*fakeClock, cond, 10, 60'000) : waitUntil(cond);
    }
    // The processor made (threads running), then the engine stand-in on the three ports.
    void startWithEngine() {
        link->createProcessor();
        ASSERT_TRUE(settle([&] {
            const BathyInterfaceState& s = link->interfaceState();
            return s.port(BathyLink::Control) && s.port(BathyLink::DataIn) && s.port(BathyLink::DataOut);
        }));
        const BathyInterfaceState& s = link->interfaceState();
        engine = std::make_unique<EngineStandin>(
            EngineStandinPorts{s.port(BathyLink::Control), s.port(BathyLink::DataIn), s.port(BathyLink::DataOut)});
        engine->start();
        ASSERT_TRUE(settle([&] { return link->linkUp() && s.connected(BathyLink::DataIn); }));
    }
    void setSonarOn(int slot, bool on) {
        sonar->changeSlot(slot, [&](SubsystemConfig& c) {
            c.SonarOn = on ? 1 : 0;
        });
    }

    static constexpr int64_t kRelaunchSpacingMs = 5000;
    FakeClock* fakeClock = nullptr;  // set right after construction when the test runs one

    TempDir tmp;
    ProgramBasics basics;
    BathyBinningSettings binning{basics.app};
    StorageIF storage{basics.app};
    DisplaySettings store{basics.app, basics.general};
    NetworkManager network{basics.app, basics.clock, basics.timeSync};
    BusRecorder onInput;
    BusObservation inputObservation{network.sonarInputBus(), onInput};
    BusRecorder onDisplay;
    BusObservation displayObservation{network.displayBus(), onDisplay};
    BusRecorder onCommands;
    BusObservation commandObservation{network.commandBus(), onCommands};
    RecordingSink sink;
    std::unique_ptr<SonarIF> sonar;
    BathyProcessingState state{basics.app, binning};
    FakeLauncher launcher;
    std::unique_ptr<BathyEngineLink> link;
    std::unique_ptr<EngineStandin> engine;
};

}  // namespace qv::test

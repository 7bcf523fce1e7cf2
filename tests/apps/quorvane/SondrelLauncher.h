#pragma once
// Starts the built engine (SONDREL_PROGRAM) for an in-process bathymetric program: the engine's
// settings point its three links at the program's ports, in a configuration folder of its
// own. Header only, for the tests that run the program with the real engine.

#include <memory>
#include <optional>

#include "bathymetry/link/EngineLauncher.h"
#include "platform/PresenceRegistry.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/apps/sondrel/EngineProcess.h"

namespace qv::test {

class SondrelLauncher final : public EngineLauncher {
public:
    // rig: set once the rig that owns the program exists (the program is made with the launcher).
    explicit SondrelLauncher(BathyProgramRig*& rig) : rig_(rig) {}
    bool engineRunning() override { return platform::PresenceRegistry::isHeld(CompanionEngineLauncher::kTitle); }
    bool launch() override {
        std::optional<EngineStandinPorts> ports;
        if (!waitUntil([&] { return (ports = rig_->enginePorts()).has_value(); })) return false;
        config_.write("Pelworth_Bathymetric_Processing.ini", engineLinkSettings(ports->control, ports->pings, ports->results));
        engine = std::make_unique<EngineProcess>(config_);
        ++launches;
        return engine->started();
    }
    // What the engine wrote on stderr so far, for a failure message.
    std::string err() const { return engine ? engine->err() : std::string(); }

    int launches = 0;
    std::unique_ptr<EngineProcess> engine;

private:
    BathyProgramRig*& rig_;
    TempDir config_;
};

}  // namespace qv::test

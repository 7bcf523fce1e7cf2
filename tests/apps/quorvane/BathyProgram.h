#pragma once
// A bathymetric program (system type 41: bathymetry on the low side-scan frequency, subsystem
// 20, element data 40) in-process against the sonar stand-in, whose array information and
// calibration records a test chooses. Its base folder, settings file and record folder are
// in a temporary folder; the engine is not started unless a test asks for it.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "common/engineresults/BathymetryMessage.h"
#include "common/engineresults/EngineStatusBodies.h"
#include "common/messages/MessageTypes.h"
#include "core/app/SystemTypeTable.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/BathyStandin.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/support/EngineStandin.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::test {

// Posts one engine result pair (port and starboard, 100 soundings each of a plausible seabed)
// on the program's sonarInputBus as the engine link does; true when both were queued.
inline bool postEngineResultPair(Program& program, uint32_t ping) {
    for (uint8_t side : {0, 1}) {
        BathymetryHead head;
        head.pingNumber = ping;
        head.degreesPerAngleUnit = 0.01f;
        head.secondsPerSampleIndex = 2e-6f;
        std::vector<BathymetrySounding> s;
        for (int i = 0; i < 100; ++i)
            s.push_back({static_cast<uint16_t>(13400 + 10 * i), static_cast<int16_t>(500 + 50 * i), 60, 4, 0, 3});
        SonarMessagePtr m = makeBathymetryMessage(head, s, SubsystemElements0, side);
        if (program.network().sonarInputBus().postMessage(std::move(m), MessageSourceBathyEngine) != kPostQueued)
            return false;
    }
    return true;
}

// Takes an engine check status (message 3062) with these stale-input counts, as the engine
// link does.
inline void takeEngineCheckStatus(Program& program, uint32_t staleSoundSpeed, uint32_t staleAttitude) {
    EngineCheckStatus check;
    check.soundSpeedAgePings = staleSoundSpeed;
    check.attitudeAgePings = staleAttitude;
    std::array<uint8_t, kEngineCheckStatusBodySize> body{};
    std::memcpy(body.data(), &check, sizeof check);
    program.engineStatus().takeEngineCheckStatus(body);
}

class BathyProgramRig {
public:
    static constexpr int kSystemType = 41;

    // bathymetric: the lines of section "Bathymetric" (the engine stays off by default);
    // launcher: what starts the engine (null: the program's own); systemType: another
    // bathymetric type, with further settings lines.
    explicit BathyProgramRig(const std::string& bathymetric = "localProcessor=0\n", EngineLauncher* launcher = nullptr,
                             standin::SonarStandinOptions sonar = standinOptions(), int systemType = kSystemType,
                             const std::string& moreSettings = "")
        : systemType_(systemType), folder_(tmp.path().string()), sonar_(std::move(sonar)) {
        std::filesystem::create_directories(folder_ + "/rec");
        EXPECT_TRUE(sonar_.start());
        const std::string startup = writeProgramFiles(
            folder_, systemType_,
            sonarLinkSettings(sonar_.commandPort(), sonar_.dataPort()) +
                "[MessageBathyCommand]\nPort=0\n[MessageBathyDataIn]\nPort=0\n[MessageBathyDataOut]\nPort=0"
                "\n[Storage]\nRecordDir=" + folder_ + "/rec\n[Bathymetric]\n" + bathymetric + moreSettings);
        program_ = std::make_unique<Program>(
            ProgramOptions{.startupFile = startup, .engineLauncher = launcher});
        program_->setShutdownWait([](int64_t) {});
    }
    ~BathyProgramRig() {
        if (program_ && !program_->exited()) program_->exit(startup::ExitKind::DontSaveSettings);
    }

    void startWithoutWindows() { test::startWithoutWindows(*program_, systemType_, folder_); }
    bool linked() { return program_->network().getLinkStatus().links[0].up() && program_->network().getLinkStatus().links[1].up(); }
    // Switches the bathymetric slot's transmission on, as the transmit page does.
    void pingBathymetry(bool on) {
        program_->sonar()->changeSlot(1, [&](SubsystemConfig& c) {
            c.SonarOn = on ? 1 : 0;
        });
        program_->sonar()->heartbeat();
    }
    std::vector<std::string> recordedFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/rec"))
            if (entry.path().extension() == ".okd") files.push_back(entry.path().string());
        return files;
    }

    Program& program() { return *program_; }
    standin::SonarStandin& sonar() { return sonar_; }
    const std::string& folder() const { return folder_; }

    const int systemType_;
    TempDir tmp;

    // The ports the program's engine link listens on, once all three are open.
    std::optional<EngineStandinPorts> enginePorts() {
        const BathyInterfaceState& s = program_->bathyLink().interfaceState();
        if (!s.port(BathyLink::Control) || !s.port(BathyLink::DataIn) || !s.port(BathyLink::DataOut)) return std::nullopt;
        return EngineStandinPorts{s.port(BathyLink::Control), s.port(BathyLink::DataIn), s.port(BathyLink::DataOut)};
    }

    static standin::SonarStandinOptions standinOptions() { return bathyStandinOptions(); }

    std::string folder_;
    standin::SonarStandin sonar_;
    std::unique_ptr<Program> program_;
};

}  // namespace qv::test

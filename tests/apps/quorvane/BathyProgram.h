#pragma once
// A bathymetric program (system type 41: bathymetry on the low side-scan frequency, subsystem
// 20, element data 40) in-process against the sonar stand-in, whose array information and
// calibration records a test chooses. Its base folder, settings file and record folder are
// in a temporary folder; the engine is not started unless a test asks for it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/quorvane/Program.h"
#include "bathymetry/state/ArrayRecords.h"
#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "core/app/SystemTypeTable.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/support/EngineStandin.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::test {

// The sonar's array records: information for subsystem 20 and a calibration per side.
inline std::vector<uint8_t> standinArrayInformation() {
    ArrayInformationBlock b{};
    for (int s = 0; s < 2; ++s) {
        b.elements[s] = 10;
        b.spacing[s] = 0.00315f;
        std::memcpy(b.partNumber[s], "PN77", 4);
        std::memcpy(b.serialNumber[s], s == 0 ? "SN1" : "SN2", 3);
        b.frequency[s] = 455.0f;
        b.installAngle[s] = 30.0f;
        b.horizontalOffset[s] = 0.0808511f;
    }
    const auto bytes = b.bytes();
    return {bytes.begin(), bytes.end()};
}

inline std::vector<uint8_t> standinCalibration(int side) {
    std::vector<uint8_t> body(calibrationBodySize(1, 3));
    CalibrationBlock block{};
    std::memcpy(block.partNumber, "PN77", 4);
    std::memcpy(block.serialNumber, side == 0 ? "SN1" : "SN2", 3);
    block.frequency = 455.0f;
    block.elementSpacing = 0.00315f;
    block.tables = 1;
    block.entries = 3;
    block.sections[0] = 3;
    block.factors[0] = 1.0f / 3.2e4f;
    std::memcpy(body.data(), &block, sizeof block);
    const int16_t words[] = {-6000, 0, 6000, -100, 0, 100};
    std::memcpy(body.data() + kCalibrationBlockSize, words, sizeof words);
    return body;
}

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

class BathyProgramRig {
public:
    static constexpr int kSystemType = 41;

    // bathymetric: the lines of section "Bathymetric" (the engine stays off by default);
    // launcher: what starts the engine (null: the program's own).
    explicit BathyProgramRig(const std::string& bathymetric = "localProcessor=0\n", EngineLauncher* launcher = nullptr,
                             standin::SonarStandinOptions sonar = standinOptions())
        : folder_(tmp.path().string()), sonar_(std::move(sonar)) {
        std::filesystem::create_directories(folder_ + "/rec");
        EXPECT_TRUE(sonar_.start());
        const std::string startup = writeProgramFiles(
            folder_, kSystemType,
            sonarLinkSettings(sonar_.commandPort(), sonar_.dataPort()) +
                "[MessageBathyCommand]\nPort=0\n[MessageBathyDataIn]\nPort=0\n[MessageBathyDataOut]\nPort=0"
                "\n[Storage]\nRecordDir=" + folder_ + "/rec\n[Bathymetric]\n" + bathymetric);
        program_ = std::make_unique<Program>(
            ProgramOptions{.startupFile = startup, .engineLauncher = launcher});
        program_->setShutdownWait([](int64_t) {});
    }
    ~BathyProgramRig() {
        if (program_ && !program_->exited()) program_->exit(startup::ExitKind::DontSaveSettings);
    }

    void startWithoutWindows() { test::startWithoutWindows(*program_, kSystemType, folder_); }
    bool linked() { return program_->network().getLinkStatus().links[0].up() && program_->network().getLinkStatus().links[1].up(); }
    // Switches the bathymetric slot's transmission on, as the transmit page does.
    void pingBathymetry(bool on) {
        SubsystemConfig c = program_->sonar()->getSubsystemConfig(1);
        c.SonarOn = on ? 1 : 0;
        program_->sonar()->setSubsystemConfig(c, 1);
        program_->sonar()->update();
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

    TempDir tmp;

    // The ports the program's engine link listens on, once all three are open.
    std::optional<EngineStandinPorts> enginePorts() {
        const BathyInterfaceState& s = program_->bathyLink().interfaceState();
        if (!s.port(BathyLink::Control) || !s.port(BathyLink::DataIn) || !s.port(BathyLink::DataOut)) return std::nullopt;
        return EngineStandinPorts{s.port(BathyLink::Control), s.port(BathyLink::DataIn), s.port(BathyLink::DataOut)};
    }

    static standin::SonarStandinOptions standinOptions() {
        standin::SonarStandinOptions o;
        o.model.sonarType = 38;
        o.model.arrayInformation = standinArrayInformation();
        o.model.arrayCalibration = {standinCalibration(0), standinCalibration(1)};
        return o;
    }

    std::string folder_;
    standin::SonarStandin sonar_;
    std::unique_ptr<Program> program_;
};

}  // namespace qv::test

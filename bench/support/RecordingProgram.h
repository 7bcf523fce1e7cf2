#pragma once
// The whole program of system type 75 as the live-path benches run it: in a folder of its own,
// its links to a sonar stand-in on the loopback, a GNSS stand-in on its first serial port (ten
// fixes a second), recording from start-up into "<folder>/rec".

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/quorvane/Program.h"
#include "standins/gnss/GnssStandin.h"
#include "standins/sonar/SonarStandin.h"

namespace qv::bench {

// A sonar of type 42 (system type 75 takes it as it is) whose own pinger sends the subsystems'
// survey pings of `samples` samples as fast as the link takes, up to `largestBacklog` bytes
// behind it.
template <size_t N>
standin::SonarStandinOptions fullRateSonarOptions(const uint8_t (&subsystems)[N], uint32_t samples,
                                                  size_t largestBacklog) {
    standin::SonarStandinOptions o;
    o.model.sonarType = 42;
    o.keepOwnPings = true;
    o.largestBacklog = largestBacklog;
    for (uint8_t s : subsystems) o.ownPings[s] = 0;
    o.scene.survey = true;
    o.scene.sideScanSamples = samples;
    o.scene.subBottomSamples = samples;
    return o;
}

class RecordingProgram {
public:
    // The sonar stand-in is started (by the caller, who may choose its threads' cores) before
    // the program is made here.
    RecordingProgram(const std::filesystem::path& folder, const standin::SonarStandin& sonar) {
        std::filesystem::create_directories(folder / "rec");
        standin::GnssStandinOptions gnss;
        gnss.linkPath = (folder / "tty0").string();
        gnss.fixesPerSecond = 10;
        gnss_ = std::make_unique<standin::GnssStandin>(gnss);
        std::string error;
        if (!gnss_->start(&error)) std::fprintf(stderr, "gnss stand-in: %s\n", error.c_str());
        const std::string f = folder.string();
        std::ofstream(f + "/PelworthQuorvane.ini") << "[PelworthQuorvane]\nBaseFolder=" << f << "\n";
        std::ofstream(f + "/systemType.ncf") << "75\n";
        std::ofstream(f + "/QuorvaneLastGantor.Okg")
            << "[Message]\nEnableNetworkIO=1\n"
            << "[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" << sonar.commandPort() << "\n"
            << "[MessageSonarData]\nHostName=127.0.0.1\nPort=" << sonar.dataPort() << "\n"
            << "[Storage]\nRecordDir=" << f << "/rec\nRecordAtStart=1\n"
            << "[SerialPorts]\nDevicePrefix=" << f << "/tty\n[Nav0]\nEnable=1\nPort=1\nBaud=38400\n";
        program_ = std::make_unique<Program>(ProgramOptions{.startupFile = f + "/PelworthQuorvane.ini"});
        program_->setShutdownWait([](int64_t) {});
        started_ = program_->start({}).result == startup::StartupResult::Run;
    }
    // Ends the program before the GNSS stand-in; the caller stops the sonar stand-in after.
    ~RecordingProgram() {
        if (program_) program_->exit(startup::ExitKind::DontSaveSettings);
        program_.reset();
        gnss_.reset();
    }
    RecordingProgram(const RecordingProgram&) = delete;
    RecordingProgram& operator=(const RecordingProgram&) = delete;

    bool started() const { return started_; }
    Program& program() { return *program_; }

private:
    std::unique_ptr<standin::GnssStandin> gnss_;
    std::unique_ptr<Program> program_;
    bool started_ = false;
};

}  // namespace qv::bench

#pragma once
// Two complete programs in one process, each against a sonar stand-in of its own on other
// ports, each with its own base folder, settings file and record folder. Program A runs
// system type 20 (sonar type 19) and is fed side-scan pings of subsystem 20; program B runs
// type 75 (sonar type 42) and is fed pings of subsystem 21, so what each shows and records
// can only have come from its own sonar.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "core/app/SystemTypeTable.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::test {


struct ProgramSetup {
    int systemType;
    uint32_t sonarType;
    uint8_t pingedSubsystem;
};

inline constexpr std::array<ProgramSetup, 2> kTwoPrograms{{{20, 19, SubsystemSideScan0}, {75, 42, SubsystemSideScan1}}};

// One program's sonar, folder and files.
class ProgramUnderTest {
public:
    ProgramUnderTest(const TempDir& tmp, const ProgramSetup& setup, const std::string& name)
        : setup_(setup),
          folder_((tmp.path() / name).string()),
          sonar_({.model = {.sonarType = setup.sonarType}}),
          pinger_(scene_, [this](SonarMessagePtr m) { sonar_.send(standin::SonarPort::Data, m->wireBytes()); }) {
        std::filesystem::create_directories(folder_ + "/rec");
        EXPECT_TRUE(sonar_.start());
        // The companion links on free ports too (writeProgramFiles): two programs (and parallel
        // runs) meet on fixed ones.
        const std::string startupFile = writeProgramFiles(
            folder_, setup.systemType,
            sonarLinkSettings(sonar_.commandPort(), sonar_.dataPort()) + "[Storage]\nRecordDir=" + folder_ +
                "/rec\nRecordAtStart=1\n");
        program_ = std::make_unique<Program>(ProgramOptions{.startupFile = startupFile});
        program_->setShutdownWait([](int64_t) {});
        pinger_.setPinging(setup.pingedSubsystem, true, 100);
    }

    // The start-up steps without windows: what runs on the program's threads.
    void startWithoutWindows() { test::startWithoutWindows(*program_, setup_.systemType, folder_); }

    bool linked() { return program_->network().getLinkStatus().links[1].up(); }
    // Sends the pings due at nowMs.
    void ping(int64_t nowMs) { pinger_.step(nowMs); }
    // Sends one message of another scene on the sonar's data link.
    void send(const SonarMessage& message) { sonar_.send(standin::SonarPort::Data, message.wireBytes()); }

    // The pings of each subsystem in the recorded own-format files.
    std::array<int, 256> recordedPings() const {
        std::array<int, 256> pings{};
        for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/rec")) {
            if (entry.path().extension() != ".okd") continue;
            for (const WalkedRecord& r : walkOkdFile(entry.path().string()).records)
                if (r.type == SonarDataMessage) ++pings[r.subsystem];
        }
        return pings;
    }

    Program& program() { return *program_; }
    const ProgramSetup& setup() const { return setup_; }

private:
    ProgramSetup setup_;
    std::string folder_;
    standin::SonarStandin sonar_;
    const standin::SeafloorScene scene_{standin::SceneSettings{}};
    standin::ScenePinger pinger_;
    std::unique_ptr<Program> program_;
};

// Each recorded the pings of its own sonar, and only those.
inline void expectOwnPingsRecorded(const ProgramUnderTest& a, const ProgramUnderTest& b) {
    const auto recordedA = a.recordedPings();
    const auto recordedB = b.recordedPings();
    EXPECT_GT(recordedA[SubsystemSideScan0], 0);
    EXPECT_EQ(recordedA[SubsystemSideScan1], 0) << "A recorded B's pings";
    EXPECT_GT(recordedB[SubsystemSideScan1], 0);
    EXPECT_EQ(recordedB[SubsystemSideScan0], 0) << "B recorded A's pings";
}

// Both sonars ping, 100 ms of their time per try, until done() holds (or the wait gives up).
inline bool pingBothUntil(ProgramUnderTest& a, ProgramUnderTest& b, const std::function<bool()>& done) {
    int64_t now = 0;
    return waitUntil([&] {
        now += 100;
        a.ping(now);
        b.ping(now);
        return done();
    });
}

}  // namespace qv::test

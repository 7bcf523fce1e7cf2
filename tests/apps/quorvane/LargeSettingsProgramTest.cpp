// Settings files far larger than the program writes. One of 5.8 MB (values of 300 letters) is
// read from disk a few times while the program starts, never once per key it reads (each key
// read the whole file again while the file was younger than two seconds, and each default the
// display pages store replaced it whole: 44 s to start); one
// larger than any settings file (55 MB) is refused with a message naming it and its size, the
// program runs on its defaults and leaves the file as it was; and a termination signal while
// the program starts on the 5.8 MB file ends it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/settings/IniStore.h"
#include "core/app/SystemTypeTable.h"
#include "tests/apps/quorvane/SettingsBoundsFixture.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/StandinLinks.h"

namespace qv {
namespace {

// Keys of 300-letter values after the given settings, up to `bytes`.
std::string padded(const std::string& settings, size_t bytes) {
    std::string text = settings + "[Filler]\n";
    const std::string value(300, 'v');
    for (int i = 0; text.size() < bytes; ++i) text += "Key" + std::to_string(i) + "=" + value + "\n";
    return text;
}

std::string lastUsedFile(int systemType) {
    return std::string(systemTypeRow(SystemType{systemType}).lastUsedName).substr(1);
}

using LargeSettingsProgramTest = SettingsBoundsProgramTest;

TEST_F(LargeSettingsProgramTest, AFileOfMegabytesIsReadOnceNotOncePerKey) {
    constexpr int kType = 75;
    // The fixture writes the system type and the last-used file; the padding goes after.
    tmp.write("systemType.ncf", std::to_string(kType));
    const std::string path = tmp.write(
        lastUsedFile(kType), padded("[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree(), 5'800'000));
    settings::IniStore& store = settings::IniStore::global();
    const size_t before = store.diskReadCount(path);
    const size_t replaced = store.replacementCount();
    CMainFrame* frame = startAgain();
    ASSERT_NE(frame, nullptr);
    // Its bytes change only by the program's own writes, which the store knows: read at the
    // first key and not again (a few more would still be no fault; thousands were). The
    // defaults the start stores go in passes, each replacing the file once (they went one
    // replacement of the whole file per key).
    EXPECT_LT(store.diskReadCount(path) - before, 10u);
    EXPECT_LT(store.replacementCount() - replaced, 10u);
    program_->exit(startup::ExitKind::DontSaveSettings);
}

TEST_F(LargeSettingsProgramTest, AFileLargerThanAnySettingsFileIsRefusedWithAMessage) {
    // Type 0 plays back only: on its defaults it opens no sonar link.
    constexpr int kType = 0;
    constexpr uintmax_t kSize = 55'000'000;
    tmp.write("systemType.ncf", std::to_string(kType));
    const std::string path = tmp.write(lastUsedFile(kType), "[General]\nWaterSoundSpeed=1450\n");
    std::filesystem::resize_file(path, kSize);  // sparse: no disk taken
    CMainFrame* frame = startAgain();
    ASSERT_NE(frame, nullptr) << "the program runs, on its defaults";
    EXPECT_EQ(settings::IniStore::global().diskReadCount(path), 0u);
    EXPECT_EQ(program_->general().WaterSoundSpeed.load(), 1500.0f);
    size_t told = 0;
    for (const auto& box : platform::MessageBoxService::instance().records()) {
        if (box.caption != "Settings" || box.text.find(lastUsedFile(kType)) == std::string::npos) continue;
        EXPECT_NE(box.text.find("55000000 bytes"), std::string::npos) << box.text;
        ++told;
    }
    EXPECT_EQ(told, 1u) << "told once, however often the file is asked for";
    program_->exit(startup::ExitKind::Close);  // its save cannot touch the file either
    EXPECT_EQ(std::filesystem::file_size(path), kSize);
}

// Whether the process catches SIGTERM yet (the program installs its handler as start-up
// begins).
bool catchesTermination(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (SIGTERM - 1)) & 1u;
    }
    return false;
}

// Bytes the process has read through read() so far.
uint64_t bytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string line; std::getline(io, line);)
        if (line.rfind("rchar:", 0) == 0) return std::stoull(line.substr(6));
    return 0;
}

TEST(LargeSettingsRun, ATerminationSignalDuringStartUpEndsTheProgram) {
    constexpr int kType = 4;
    test::TempDir folder;
    folder.write("systemType.ncf", std::to_string(kType));
    const std::string settings =
        padded("[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree(), 5'800'000);
    folder.write(lastUsedFile(kType), settings);
    test::ChildProgram program(QUORVANE_PROGRAM, folder, "quorvane", {},
                               {"QT_QPA_PLATFORM=offscreen", "QV_PRESENCE_SCOPE=large-settings-" + std::to_string(::getpid())});
    ASSERT_TRUE(program.started());
    // The signal comes once start-up has read the settings file: while it loads them.
    ASSERT_TRUE(test::waitUntil(
        [&] { return catchesTermination(program.pid()) && bytesRead(program.pid()) >= settings.size(); }, 60'000));
    const auto signalled = std::chrono::steady_clock::now();
    program.signal(SIGTERM);
    // Start-up ends at its next step, and the exit sequence runs; the deadline only keeps a
    // stuck program from holding the test (the old start-up read the file once per key).
    EXPECT_EQ(program.waitForExit(30'000), 0) << program.err();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    std::printf("ended %.2f s after the termination signal\n", seconds);
}

// A base folder named through a link (to a data disk, say) holding a settings file of megabytes
// written just before the start: the program is up (its sonar links connected, start-up's last
// step) having read the file a few times, not once per key, and a termination signal ends it
// within seconds, whether it comes while the program starts or once it runs. The store watched
// no folder behind a link and read the whole file again at every key while it was young, and,
// as its bytes never differed, for ever after: 10 s to start on 5.8 MB, 33 s on 16.7 MB (under
// AddressSanitizer 38 s and 110 s). What the start read is counted rather than timed, so a busy
// machine cannot fail the check; the times are printed.
TEST(LargeSettingsRun, AFileOfMegabytesBehindABaseFolderLinkIsUpWithinSeconds) {
    constexpr int kType = 4;
    constexpr uint64_t kReadsOfTheFile = 4;    // beyond what a start on a small file reads
    // After the termination signal: the exit sequence's own pauses (1.5 s) are checked on the
    // fake clock (ShutdownSequenceTest); this only has to tell a start that hears the signal
    // from one that reads on for half a minute, on a machine as busy as a parallel test run.
    constexpr int64_t kEndsWithinMs = 15'000;
    enum class Signal { OnceUp, WhileStarting };
    struct Case {
        size_t bytes;  // 0: the small file the others are measured against
        Signal signal;
    };
    const Case cases[] = {{0, Signal::OnceUp},
                          {5'800'000, Signal::OnceUp},
                          {16'700'000, Signal::OnceUp},
                          {5'800'000, Signal::WhileStarting},
                          {16'700'000, Signal::WhileStarting}};
    uint64_t smallStartRead = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + (c.signal == Signal::OnceUp ? " bytes, signal once up" : " bytes, signal while starting"));
        standin::SonarStandin sonar({.model = {.sonarType = 1}});
        ASSERT_TRUE(sonar.start());
        test::TempDir folder;
        std::filesystem::create_directories(folder.path() / "disk");
        const std::filesystem::path base = folder.path() / "base";
        std::filesystem::create_directory_symlink(folder.path() / "disk", base);
        folder.write("PelworthQuorvane.ini", "[PelworthQuorvane]\nBaseFolder=" + base.string() + "\n");
        folder.write("disk/systemType.ncf", std::to_string(kType));
        const std::string settings =
            padded("[Message]\nEnableNetworkIO=1\nEnableTimeSync=0\n" + test::sonarLinkSections(sonar) +
                       test::topsidePortsAnyFree(),
                   c.bytes);
        folder.write("disk/" + lastUsedFile(kType), settings);  // just before the start
        const auto started = std::chrono::steady_clock::now();
        auto seconds = [](std::chrono::steady_clock::time_point from) {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        };
        test::ChildProgram program(QUORVANE_PROGRAM, folder, "quorvane", {},
                                   {"QT_QPA_PLATFORM=offscreen",
                                    "QV_PRESENCE_SCOPE=large-settings-link-" + std::to_string(::getpid())});
        ASSERT_TRUE(program.started());
        if (c.signal == Signal::OnceUp) {
            // The deadline only keeps a stuck start from holding the test.
            ASSERT_TRUE(test::waitUntil([&] { return sonar.connected(standin::SonarPort::Command); }, 120'000))
                << program.err();
            const uint64_t read = bytesRead(program.pid());
            std::printf("%zu bytes behind a folder link: up %.2f s after the start, %llu bytes read\n", c.bytes,
                        seconds(started), static_cast<unsigned long long>(read));
            if (c.bytes == 0) {
                smallStartRead = read;
            } else {
                EXPECT_LT(read, smallStartRead + kReadsOfTheFile * c.bytes)
                    << "a start on a small file read " << smallStartRead << " bytes";
            }
        } else {
            // While it loads the settings: once it catches the signal and has read the file.
            ASSERT_TRUE(test::waitUntil(
                [&] { return catchesTermination(program.pid()) && bytesRead(program.pid()) >= settings.size(); },
                120'000));
        }
        const auto signalled = std::chrono::steady_clock::now();
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(kEndsWithinMs), 0) << program.err();
        std::printf("ended %.2f s after the termination signal\n", seconds(signalled));
    }
}

}  // namespace
}  // namespace qv

// The program in-process (type 75, three side-scan frequencies and a sub-bottom channel)
// against the sonar stand-in, recording from start-up with XTF and SEG-Y output on: every XTF
// file is read back by the test-only walker and the SEG-Y file by segyio; then the program
// plays the recorded SEG-Y file back through its buses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "apps/quorvane/Program.h"
#include "common/messages/SubsystemNumbers.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/recording/segy/SegyWalker.h"
#include "tests/recording/xtf/XtfWalker.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr int kType = 75;

nlohmann::json segyio(const std::string& path) {
    const std::string command = std::string("/usr/bin/python3 ") + SEGYIO_DUMP + " '" + path + "' big 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return nullptr;
    std::string text;
    char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
    if (::pclose(pipe) != 0) {
        ADD_FAILURE() << text.substr(0, 2000);
        return nullptr;
    }
    return nlohmann::json::parse(text, nullptr, false);
}

TEST(ProgramFileFormats, RecordsXtfAndSegyFromTheStandinAndPlaysTheSegyFileBack) {
    test::TempDir tmp;
    const std::string folder = (tmp.path() / "run").string();
    const std::string rec = folder + "/rec";
    std::filesystem::create_directories(rec);
    standin::SonarStandin sonar({.model = {.sonarType = 42}});
    ASSERT_TRUE(sonar.start());
    const std::string startupFile = test::writeProgramFiles(
        folder, kType,
        test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) +
            "[Storage]\nRecordDir=" + rec + "\nRecordAtStart=1\nXTFActive=1\nXTFSizeChange=0\nSEGYActive=1\nSegyChange=0\n");
    Program program(ProgramOptions{.startupFile = startupFile});
    program.setShutdownWait([](int64_t) {});
    test::startWithoutWindows(program, kType, folder);
    ASSERT_TRUE(test::waitUntil([&] { return program.network().getLinkStatus().links[1].up(); }));
    ASSERT_TRUE(test::waitUntil(
        [&] { return program.storage().getStorageStatus().recordState == StorageStatus::kRecording; }));

    const standin::SeafloorScene scene{standin::SceneSettings{}};
    standin::ScenePinger pinger(scene, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    for (uint8_t subsystem : {SubsystemSideScan0, SubsystemSideScan1, SubsystemSideScan2, SubsystemSubBottom}) {
        pinger.setPinging(subsystem, true, 100);
    }
    int64_t now = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        now += 100;
        pinger.step(now);
        return program.pingCounter().pings() >= 80;
    }));
    program.storage().modifyControl([](StorageControl& c) { c.recordCommand = RecordCommandStop; });
    ASSERT_TRUE(test::waitUntil(
        [&] { return program.storage().getStorageStatus().recordState == StorageStatus::kRecordStopped; }));

    std::map<std::string, test::XtfFile> xtf;
    std::string segyFile;
    for (const auto& entry : std::filesystem::directory_iterator(rec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".xtf")) xtf[name.substr(14)] = test::walkXtfFile(entry.path().string());
        if (name.ends_with(".sgy")) segyFile = entry.path().string();
    }
    // Each frequency into its own file with its own header; the sub-bottom into the plain one.
    const std::map<std::string, std::string> firstChannel = {
        {"L.xtf", "port low"}, {"H.xtf", "port high"}, {"V.xtf", "port very high"}, {".xtf", "subbottom"}};
    for (const auto& [ending, name] : firstChannel) {
        SCOPED_TRACE(ending);
        ASSERT_EQ(xtf.count(ending), 1u);
        const test::XtfFile& f = xtf[ending];
        EXPECT_TRUE(f.whole) << f.problem;
        EXPECT_EQ(f.programName, "Quorvane");
        EXPECT_EQ(f.chanInfo[0].name.substr(0, 4), name.substr(0, 4));
        EXPECT_TRUE(f.otherChanInfosZero);
        EXPECT_GT(f.count(0), 0);
        for (const test::XtfRecord& r : f.records) EXPECT_EQ(r.size % 64, 0u);
    }
    EXPECT_EQ(xtf[".xtf"].sonarChannels, 1);
    EXPECT_EQ(xtf["L.xtf"].sonarChannels, 2);

    ASSERT_FALSE(segyFile.empty());
    const nlohmann::json s = segyio(segyFile);
    ASSERT_FALSE(s.is_null());
    const int traces = s["traces"];
    EXPECT_GT(traces, 0);
    EXPECT_EQ(s["format"], 1);
    EXPECT_EQ(static_cast<int>(s["headers"].size()), traces);

    // Play the recorded file back as the play command does.
    const uint64_t before = program.pingCounter().pings();
    const std::filesystem::path played(segyFile);
    program.storage().modifyControl([&](StorageControl& c) {
        c.playbackDir = played.parent_path().string();
        c.playbackFile = played.filename().string();
        c.playListMode = 0;
        c.loopPlayback = 0;
        c.playbackSpeed = 400;
        c.playbackCommand = PlaybackPlay;
    });
    ASSERT_TRUE(test::waitUntil(
        [&] { return program.storage().getStorageStatus().playbackState == StorageStatus::kPlaybackEnded; }, 60'000));
    // Every trace of the file reached the sonarInputBus (the last ones may still be queued
    // when the state says ended).
    EXPECT_TRUE(test::waitUntil([&] { return program.pingCounter().pings() >= before + static_cast<uint64_t>(traces); }));
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv

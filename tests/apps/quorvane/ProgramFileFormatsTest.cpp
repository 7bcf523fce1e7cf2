// The program in-process (type 75, three side-scan frequencies and a sub-bottom channel)
// against the sonar stand-in, recording from start-up with XTF and SEG-Y output on: every XTF
// file is read back by the test-only walker and the SEG-Y file by segyio; then the program
// plays the recorded SEG-Y file back through its buses. And a survey system's sentences over
// UDP start and stop a recording named after its line, with its note in each XTF file.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/settings/StorageKinds.h"
#include "recording/processor/RecordFileSet.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/recording/segy/SegyWalker.h"
#include "tests/recording/xtf/XtfWalker.h"
#include "tests/support/TempDir.h"
#include "tests/support/UdpSender.h"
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

// Counts the survey sentences the receiver posts on the sonarInputBus after its observers ran.
class SurveySentences final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (m && m->header.type == SurveySentenceMessage) count.fetch_add(1);
    }
    std::atomic<int> count{0};
};

// Each kind of the set at base holds the pings its ".okd" holds: the ".sgy" and the plain
// ".xtf" its sub-bottom pings, each side-scan frequency's file its pings; every side-scan ping
// of the ".okd" has both sides; a kind without a ping has no file. Returns the ".okd"'s pings and
// its last ping of each subsystem.
struct OkdPings {
    int pings = 0;
    std::map<uint8_t, int> bySubsystem;
    std::map<uint8_t, uint32_t> last;
};
OkdPings expectEveryKindHoldsThePingsOfTheOkd(const std::string& base) {
    const auto noFile = [&](const std::string& ending, int pings) {
        if (std::filesystem::exists(base + ending)) return false;
        EXPECT_EQ(pings, 0) << ending << ": a kind without a ping has no file";
        return true;
    };
    OkdPings out;
    const std::vector<uint8_t> bytes = test::readBytes(base + ".okd");
    const test::Walk okd = test::walkOkd(bytes);
    EXPECT_TRUE(okd.whole);
    std::map<std::pair<uint8_t, uint32_t>, int> sides;
    for (const test::WalkedRecord& r : okd.records) {
        if (r.type != SonarDataMessage) continue;
        SonarDataHeader h{};
        if (!h.readFrom(std::span(bytes).subspan(r.offset + kMessageHeaderSize, r.bodySize))) continue;
        if (++sides[{r.subsystem, h.pingNumber}] == 1) {
            ++out.bySubsystem[r.subsystem];
            ++out.pings;
        }
        out.last[r.subsystem] = h.pingNumber;
    }
    for (const auto& [ping, count] : sides) {
        if (ping.first != SubsystemSubBottom) {
            EXPECT_EQ(count, 2) << "subsystem " << int{ping.first} << " ping " << ping.second;
        }
    }
    if (!noFile(".sgy", out.bySubsystem[SubsystemSubBottom])) {
        const test::SegyWalk sgy = test::walkSegyFile(base + ".sgy");
        EXPECT_TRUE(sgy.whole) << sgy.problem;
        EXPECT_EQ(static_cast<int>(sgy.traces.size()), out.bySubsystem[SubsystemSubBottom]);
    }
    const std::map<std::string, uint8_t> endings = {{".xtf", SubsystemSubBottom},
                                                    {"L.xtf", SubsystemSideScan0},
                                                    {"H.xtf", SubsystemSideScan1},
                                                    {"V.xtf", SubsystemSideScan2}};
    for (const auto& [ending, subsystem] : endings) {
        SCOPED_TRACE(ending);
        if (noFile(ending, out.bySubsystem[subsystem])) continue;
        const test::XtfFile f = test::walkXtfFile(base + ending);
        EXPECT_TRUE(f.whole) << f.problem;
        EXPECT_EQ(f.count(0), out.bySubsystem[subsystem]);
    }
    return out;
}

// The program of type 75 with its links at the stand-in, recording into a folder of its own,
// and the stand-in's scene pinging every subsystem of the type when stepped.
class ProgramFileFormats : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(rec);
        ASSERT_TRUE(sonar.start());
        for (uint8_t subsystem : {SubsystemSideScan0, SubsystemSideScan1, SubsystemSideScan2, SubsystemSubBottom})
            pinger.setPinging(subsystem, true, 100);
    }
    // Starts the program with the sonar links and these further settings.
    void start(const std::string& settings) {
        const std::string startupFile = test::writeProgramFiles(
            folder, kType, test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + settings);
        ProgramOptions options{.startupFile = startupFile};
        options.recordWriteRefusal = refusal;
        options.recordWriteGate = gate;
        program = std::make_unique<Program>(std::move(options));
        program->setShutdownWait([](int64_t) {});
        observation = std::make_unique<BusObservation>(program->network().sonarInputBus(), sentences);
        test::startWithoutWindows(*program, kType, folder);
        ASSERT_TRUE(test::waitUntil([&] { return program->network().getLinkStatus().links[1].up(); }));
    }
    void TearDown() override {
        if (program && !program->exited()) program->exit(startup::ExitKind::DontSaveSettings);
        observation.reset();
        program.reset();
    }
    // Lets the scene ping until the recorder has taken `pings` more into the files (a ping the
    // program received may still be on its way to them; a note or a stop that comes after it
    // must find it there).
    bool pingFor(uint64_t pings) {
        const uint64_t until = program->recordedPings().recorded + pings;
        NetworkManager& network = program->network();
        return test::waitUntil([&] {
            // A new ping once the buses have little left to do: a loaded machine gets no pile.
            if (network.sonarInputBus().queueLength() < 16 && network.displayBus().queueLength() < 16) {
                now_ += 100;
                pinger.step(now_);
            }
            return program->recordedPings().recorded >= until;
        }, 30'000);
    }
    // Starts the program with the survey receiver on a free port and these storage settings.
    void startWithSurvey(const std::string& storage) {
        surveyPort_ = test::freeUdpPort();
        start("[TarvikMessageReceiver]\nAddress=127.0.0.1\nPort=" + std::to_string(surveyPort_) + "\n[Storage]\n" +
              storage);
        ASSERT_TRUE(test::waitUntil(
            [&] { return program->surveySentences().receiverState() == UdpReceiver::State::Receiving; }));
    }
    // Sends a survey sentence and waits until the receiver's observers had it.
    bool sendSurvey(const std::string& sentence) {
        const int until = sentences.count.load() + 1;
        return survey_.send(sentence, surveyPort_) && test::waitUntil([&] { return sentences.count.load() >= until; });
    }
    bool recordState(int32_t state) {
        return test::waitUntil([&] { return program->storage().getStorageStatus().recordState == state; });
    }

    test::TempDir tmp;
    const std::string folder = (tmp.path() / "run").string();
    const std::string rec = folder + "/rec";
    standin::SonarStandin sonar{{.model = {.sonarType = 42}}};
    const standin::SeafloorScene scene{standin::SceneSettings{}};
    standin::ScenePinger pinger{scene, [this](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); }};
    SurveySentences sentences;
    // The record disk as a test sets it before start (none: the folder's real disk).
    RecordFileSet::WriteRefusal refusal;
    RecordFileSet::WriteGate gate;
    std::unique_ptr<Program> program;
    std::unique_ptr<BusObservation> observation;

private:
    int64_t now_ = 0;
    uint16_t surveyPort_ = 0;
    test::UdpSender survey_;
};

TEST_F(ProgramFileFormats, RecordsXtfAndSegyFromTheStandinAndPlaysTheSegyFileBack) {
    start("[Storage]\nRecordDir=" + rec + "\nRecordAtStart=1\nXTFActive=1\nXTFSizeChange=0\nSEGYActive=1\nSegyChange=0\n");
    ASSERT_TRUE(recordState(StorageStatus::kRecording));
    ASSERT_TRUE(pingFor(80));
    program->storage().modifyControl([](StorageControl& c) { c.recordCommand = RecordCommandStop; });
    ASSERT_TRUE(recordState(StorageStatus::kRecordStopped));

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
    const uint64_t before = program->pingCounter().playedPings();
    const std::filesystem::path played(segyFile);
    program->storage().modifyControl([&](StorageControl& c) {
        c.playbackDir = played.parent_path().string();
        c.playbackFile = played.filename().string();
        c.playListMode = 0;
        c.loopPlayback = 0;
        c.playbackSpeed = 400;
        c.playbackCommand = PlaybackPlay;
    });
    ASSERT_TRUE(test::waitUntil(
        [&] { return program->storage().getStorageStatus().playbackState == StorageStatus::kPlaybackEnded; }, 60'000));
    // Every trace of the file reached the sonarInputBus (the last ones may still be queued
    // when the state says ended).
    EXPECT_TRUE(test::waitUntil(
        [&] { return program->pingCounter().playedPings() >= before + static_cast<uint64_t>(traces); }));
}

TEST_F(ProgramFileFormats, ASurveySystemRecordsItsLineWithItsNoteInEachXtfFile) {
    startWithSurvey("RecordDir=" + rec + "\nXTFActive=1\nXTFSizeChange=0\n");
    const auto send = [&](const std::string& sentence) { return sendSurvey(sentence); };
    const std::string time = "2024-05-06T07:08:09.0Z";

    ASSERT_TRUE(send("$KQSSS," + time + ",1,2,3,4,5,6,7,8,9,10,11,12,13,1,Survey7\r\n"));
    ASSERT_TRUE(recordState(StorageStatus::kRecording));
    ASSERT_TRUE(pingFor(20));
    ASSERT_TRUE(send("$KQNTE," + time + ",Line start\r\n"));
    ASSERT_TRUE(pingFor(40));
    ASSERT_TRUE(send("$KQSSS," + time + ",1,2,3,4,5,6,7,8,9,10,11,12,13,0,Survey7\r\n"));
    ASSERT_TRUE(recordState(StorageStatus::kRecordStopped));

    EXPECT_TRUE(std::filesystem::exists(rec + "/Survey7.okd"));
    // On this model the survey's XTF switch puts on every XTF kind the settings load puts on:
    // the three side-scan frequencies and the plain file of the sub-bottom traces.
    for (const std::string ending : {".xtf", "L.xtf", "H.xtf", "V.xtf"}) {
        SCOPED_TRACE(ending);
        const test::XtfFile f = test::walkXtfFile(rec + "/Survey7" + ending);
        ASSERT_TRUE(f.whole) << f.problem;
        ASSERT_EQ(f.count(1), 1);
        size_t at = 0;
        while (f.records[at].type != 1) ++at;
        EXPECT_EQ(f.records[at].note, "Line start");
        EXPECT_GT(at, 0u) << "pings before the note";
        ASSERT_LT(at + 1, f.records.size()) << "the note goes just before a ping";
        EXPECT_EQ(f.records[at + 1].type, 0);
    }
}

// A survey start that arrives while a recording runs changes the kinds of no file set: every
// kind of the running set goes on, and a set the survey starts later has every kind too.
TEST_F(ProgramFileFormats, ASurveyStartDuringARecordingKeepsEveryKindRunning) {
    startWithSurvey("RecordDir=" + rec + "\nRecordAtStart=1\nXTFActive=1\nXTFSizeChange=0\nSEGYActive=1\nSegyChange=0\n");
    ASSERT_TRUE(recordState(StorageStatus::kRecording));
    const std::string running = program->storage().getStorageControl().currentRecordName;
    ASSERT_FALSE(running.empty());
    const auto send = [&](bool logging, const std::string& line) {
        return sendSurvey("$KQSSS,2024-05-06T07:08:09.0Z,1,2,3,4,5,6,7,8,9,10,11,12,13," + std::string(logging ? "1," : "0,") +
                          line + "\r\n");
    };
    ASSERT_TRUE(pingFor(20));
    ASSERT_TRUE(send(true, "Line2"));
    ASSERT_TRUE(pingFor(60));
    ASSERT_TRUE(send(false, "Line2"));
    ASSERT_TRUE(recordState(StorageStatus::kRecordStopped));
    ASSERT_TRUE(send(true, "Line3"));
    ASSERT_TRUE(recordState(StorageStatus::kRecording));
    ASSERT_TRUE(pingFor(40));
    ASSERT_TRUE(send(false, "Line3"));
    ASSERT_TRUE(recordState(StorageStatus::kRecordStopped));

    for (const std::string& set : {running, std::string("Line3")}) {
        SCOPED_TRACE(set);
        EXPECT_GT(expectEveryKindHoldsThePingsOfTheOkd(rec + "/" + set).bySubsystem[SubsystemSubBottom], 0);
    }
}

// A record folder that fills while every kind records: each kind ends on the last ping whole
// in all of them (no side-scan ping with one side, no sub-bottom ping in one kind and not in
// another), and the count of recorded pings and the ends the closing report names are what
// the ".okd" holds.
TEST_F(ProgramFileFormats, AFolderThatFillsEndsEveryKindOnTheLastWholePing) {
    constexpr int64_t kCapacity = 1'500'000;
    auto writing = std::make_shared<std::atomic<size_t>>(0);
    gate = [writing](size_t bytes) { writing->store(bytes); };
    refusal = [writing, folder = rec](const std::string& path) {
        if (path.rfind(folder + "/", 0) != 0) return 0;
        std::error_code ec;
        int64_t held = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            held += static_cast<int64_t>(entry.file_size(ec));
        return held + static_cast<int64_t>(writing->load()) > kCapacity ? ENOSPC : 0;
    };
    start("[Storage]\nRecordDir=" + rec + "\nRecordAtStart=1\nXTFActive=1\nXTFSizeChange=0\nSEGYActive=1\nSegyChange=0\n");
    ASSERT_TRUE(recordState(StorageStatus::kRecording));
    const std::string set = program->storage().getStorageControl().currentRecordName;
    NetworkManager& network = program->network();
    int64_t now = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        if (network.sonarInputBus().queueLength() < 16 && network.displayBus().queueLength() < 16) pinger.step(now += 100);
        return program->storage().getStorageStatus().recordState == StorageStatus::kRecordError;
    }, 60'000)) << "the folder fills";
    EXPECT_EQ(program->storage().getStorageStatus().statusText, "Insufficient Space");

    const OkdPings okd = expectEveryKindHoldsThePingsOfTheOkd(rec + "/" + set);
    EXPECT_EQ(program->recordedPings().recorded, static_cast<uint64_t>(okd.pings)) << "the count is what the file holds";
    EXPECT_GT(program->recordedPings().recordError, 0u);
    for (const auto& end : program->recordingEnds()) {
        if (end.kind == KindOkd) {
            EXPECT_EQ(end.ping, okd.last.at(end.subsystem)) << "subsystem " << int{end.subsystem};
        }
    }
}

}  // namespace
}  // namespace qv

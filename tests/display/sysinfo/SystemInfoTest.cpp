// The system information store, the system-type check and the system-type file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "core/app/SystemTypeFile.h"
#include "display/store/StorageServices.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "core/sonar/TransmitState.h"
#include "core/sonarif/SonarIF.h"
#include "display/sysinfo/SystemTypeCheck.h"
#include "platform/MessageBoxService.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using platform::BoxResult;
using platform::MessageBoxService;

// What a test wants a system information message to say. The defaults and designated initialisers
// let each test name only the parts that matter to it.
struct Info {
    uint32_t sonarType = 0;
    std::vector<std::pair<int32_t, int32_t>> subsystems;  // number, enabled
    std::vector<std::pair<int32_t, int32_t>> serial;      // channel, state
};

// Builds the message from the real record counts. A cutBody other than 0 then resizes the finished
// body, so its counts go on announcing records that are no longer whole.
SonarMessagePtr infoMessage(const Info& info, uint32_t cutBody = 0) {
    std::vector<uint8_t> body(64 + info.subsystems.size() * 792 + info.serial.size() * 64, 0);
    auto put = [&](size_t at, int32_t v) { std::memcpy(body.data() + at, &v, 4); };
    put(0, static_cast<int32_t>(info.sonarType));
    put(12, static_cast<int32_t>(info.subsystems.size()));
    put(16, static_cast<int32_t>(info.serial.size()));
    for (size_t i = 0; i < info.subsystems.size(); ++i) {
        // Only the first two words of a subsystem record are set, its number and whether it is
        // enabled; the rest of the 792 bytes stay zero.
        put(64 + i * 792, info.subsystems[i].first);
        put(64 + i * 792 + 4, info.subsystems[i].second);
    }
    for (size_t i = 0; i < info.serial.size(); ++i) {
        size_t at = 64 + info.subsystems.size() * 792 + i * 64;
        put(at, info.serial[i].first);
        // The state is the word at offset 12 of the port record, the same one the store is
        // expected to change to 3 once it has sent the record.
        put(at + 12, info.serial[i].second);
    }
    // Must come after the writes, since put() does not check its offset against the size.
    if (cutBody) body.resize(cutBody);
    return test::makeReply(SystemInfoMessage, 0, 0, body);
}

// Lets a test choose the playback state the store sees. It is atomic because the store may ask for
// it on another thread, as the reader in the last test does.
class FakeStorage : public StorageAccess {
public:
    StorageStatus getStorageStatus() override {
        StorageStatus s;
        s.playbackState = playbackState.load();
        return s;
    }
    std::atomic<int32_t> playbackState{StorageStatus::kPlaybackLive};
};

// Joins a real store and facade to a recording sink, so a test can see what would have been sent
// to the sonar. Message boxes are recorded and answered from a preset, Ok unless the test changes
// it.
class SystemInfoTest : public test::TempDirTest {
protected:
    SystemInfoTest() {
        MessageBoxService::instance().setRecording(true);
        MessageBoxService::instance().clearRecords();
        MessageBoxService::instance().setRecordedAnswer(BoxResult::Ok);
        store.start();
    }
    ~SystemInfoTest() override {
        // The message box service is one instance shared by the tests, so a Cancel set by one of
        // them must not answer the boxes of the next.
        MessageBoxService::instance().setRecordedAnswer(BoxResult::Ok);
        MessageBoxService::instance().clearRecords();
    }
    std::string typeFile(const std::string& contents) { return tmp.write("systemType.ncf", contents); }

    // The order of these members matters. The facade is built from sink, app and general, and the
    // store from the facade and storage, so each must be declared after what it uses; destruction
    // then runs in reverse, with the store gone before the facade.
    test::RecordingSink sink;
    COkarn2App app;
    GeneralSettings general{app};
    // The pending serial records go through the facade's door; without a link the facade sends
    // nothing of its own.
    SonarIF facade{SonarIFDeps{sink, app, general, [] { return int32_t{0}; }}};
    FakeStorage storage;
    SystemInfoStore store{&facade.commandsAfterChanges(), &storage};
    TransmitState transmit;  // the sonar facade's, where the check puts the ping flags
};

TEST_F(SystemInfoTest, TheCopyInForceFollowsThePlaybackState) {
    ASSERT_TRUE(store.current());
    EXPECT_EQ(store.current()->wire().size(), 80u);  // local A
    auto live = infoMessage({.sonarType = 19});
    auto played = infoMessage({.sonarType = 23, .subsystems = {{0, 1}}});
    store.storeLive(*live);
    EXPECT_EQ(store.current()->sonarType(), 19u);
    storage.playbackState = StorageStatus::kPlaybackPlaying;
    // The live copy of type 19 is still stored, but it must not show through during playback.
    EXPECT_EQ(store.current()->sonarType(), 0u);  // local B
    EXPECT_FALSE(store.findSubBottomEntry());
    store.storePlayback(*played);
    EXPECT_EQ(store.current()->sonarType(), 23u);
    ASSERT_TRUE(store.findSubBottomEntry());

    // A reader keeps its copy while the store moves on.
    SystemInfoSnapshot held = store.current();
    store.clearPlayback();
    EXPECT_EQ(held->sonarType(), 23u);
    EXPECT_EQ(store.current()->sonarType(), 0u);
    storage.playbackState = StorageStatus::kPlaybackLive;
    store.clearLive();
    EXPECT_EQ(store.current()->wire().size(), 80u);
    // Two stores and two clears make four changes. liveCount() is 1 because it counts the live
    // store and not the clear.
    EXPECT_EQ(store.changeCount(), 4);
    EXPECT_EQ(store.liveCount(), 1);
}

TEST_F(SystemInfoTest, PendingSerialPortsAreSentOnceAndMarked) {
    // Ports 2 and 5 have state 1 and are pending; port 3 has state 0 and must be neither sent nor
    // marked.
    auto m = infoMessage({.sonarType = 19, .subsystems = {{20, 1}}, .serial = {{2, 1}, {3, 0}, {5, 1}}});
    store.storeLive(*m);
    auto sent = sink.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, SonarSerialConfigMessage);
    EXPECT_EQ(sent[0].commandType, CommandSet);
    EXPECT_EQ(sent[0].subsystem, SubsystemSonarSerial);
    EXPECT_EQ(sent[0].channel, 2);
    EXPECT_EQ(sent[0].body.size(), 64u);
    // The record goes out with its state already set to 3, the same mark the stored copy carries.
    EXPECT_EQ(sent[0].word(12), 3);
    EXPECT_EQ(sent[1].channel, 5);
    auto copy = store.live();
    // The middle record, port 3, keeps its 0 while the two that were sent now read 3, so they no
    // longer count as pending.
    for (uint32_t i = 0; i < 3; ++i) {
        int32_t state;
        std::memcpy(&state, copy->serialRecord(i).data() + 12, 4);
        EXPECT_EQ(state, i == 1 ? 0 : 3) << i;
    }
    // The message itself is not changed.
    int32_t original;
    // 64 + 792 + 12 is the state word of the first port. It must still be 1, since the store marks
    // its own copy and the message belongs to the caller.
    std::memcpy(&original, m->body().data() + 64 + 792 + 12, 4);
    EXPECT_EQ(original, 1);
}

TEST_F(SystemInfoTest, ShortAndOverstatedBodiesAreIgnoredOrReadOnlyAsFarAsTheyGo) {
    // 40 bytes do not even hold the 64 fixed ones, so nothing is stored.
    store.storeLive(*infoMessage({.sonarType = 19}, 40));
    EXPECT_FALSE(store.live());
    // Announces a serial record it does not hold: stored, nothing read past its end.
    auto m = infoMessage({.sonarType = 19, .serial = {{1, 1}}}, 100);
    store.storeLive(*m);
    ASSERT_TRUE(store.live());
    EXPECT_TRUE(sink.take().empty());
    SystemTypeCheck check(app, store, typeFile("20\n"));
    check.verifySystemType(*m);
    EXPECT_TRUE(MessageBoxService::instance().records().empty());
}

TEST_F(SystemInfoTest, PlayedBackInformationNeverReachesTheLiveSonar) {
    // A live copy without ports is stored first, so the test can tell that playback leaves it
    // alone: its serial count must stay 0 while the playback copy has 1.
    store.storeLive(*infoMessage({.sonarType = 19}));
    SystemTypeCheck check(app, store, typeFile("20\n"));
    check.attachTransmitState(&transmit);
    // Port 4 has state 1 and would be sent if this came from the live sonar. Subsystem 20 on and
    // 21 off give ping flags 1.
    auto played = infoMessage({.sonarType = 19, .subsystems = {{20, 1}, {21, 0}}, .serial = {{4, 1}}});
    check.storeSystemInfo(*played, MessageSourcePlayback);
    EXPECT_TRUE(sink.take().empty());
    EXPECT_EQ(store.live()->serialCount(), 0u);
    ASSERT_TRUE(store.playback());
    EXPECT_EQ(store.playback()->serialCount(), 1u);
    EXPECT_EQ(transmit.pingFlags(), 1u);  // the display still learns the recorded sonar's flags
    EXPECT_TRUE(MessageBoxService::instance().records().empty());
}

// Subsystems 20, 21 and 22 stand for the bits 1, 2 and 4, so all three enabled give 7. If 20 is
// listed but none is enabled the result is 1, and sonar type 0 gives 0.
TEST_F(SystemInfoTest, PingFlagsFromTheSideScanRecords) {
    struct Case {
        Info info;
        uint32_t before;
        uint32_t expected;
    };
    const Case cases[] = {
        {{.sonarType = 0, .subsystems = {{20, 1}}}, 7, 0},
        {{.sonarType = 19, .subsystems = {{0, 1}}}, 5, 5},  // no 20: unchanged
        {{.sonarType = 19, .subsystems = {{20, 0}}}, 0, 1},
        {{.sonarType = 19, .subsystems = {{20, 0}, {21, 1}}}, 0, 2},
        {{.sonarType = 19, .subsystems = {{20, 1}, {21, 1}, {22, 1}}}, 0, 7},
        {{.sonarType = 19, .subsystems = {{20, 1}, {21, 0}, {22, 1}, {20, 0}}}, 0, 4},  // later 20 wins
    };
    SystemTypeCheck check(app, store, typeFile("20\n"));
    // The ping flags go only to an attached state, so this has to happen before the first message
    // is stored.
    check.attachTransmitState(&transmit);
    for (const Case& k : cases) {
        // Each row sets its own starting value, so that "unchanged" (5 stays 5) can be told from a
        // value newly computed.
        transmit.setPingFlags(k.before);
        check.storeSystemInfo(*infoMessage(k.info), MessageSourceSonarData);
        EXPECT_EQ(transmit.pingFlags(), k.expected) << k.info.subsystems.size();
    }
}

TEST_F(SystemInfoTest, ADifferentSonarIsCheckedAgain) {
    SystemTypeCheck check(app, store, typeFile("20\n"));
    check.storeSystemInfo(*infoMessage({.sonarType = 19}), MessageSourceSonarData);
    // Set by hand as a marker. A second message with the same sonar type must leave it at 1, and a
    // different type must put it back to 0.
    app.dataArrived = 1;
    check.storeSystemInfo(*infoMessage({.sonarType = 19}), MessageSourceSonarData);
    EXPECT_EQ(app.dataArrived.load(), 1);
    check.storeSystemInfo(*infoMessage({.sonarType = 23}), MessageSourceSonarData);
    EXPECT_EQ(app.dataArrived.load(), 0);
}

// Each row judges a sonar type against the configured system type. switchTo is -1 unless the
// verdict is Switch or Swap. Sonar 38 on system 46 swaps to 45 and sonar 39 on 45 swaps to 46,
// while 38 on the unrelated 20 switches to 41.
TEST_F(SystemInfoTest, VerdictTable) {
    struct Case {
        uint32_t sonar;
        int system;
        SystemTypeVerdict::Action action;
        int to;
    };
    const Case cases[] = {
        {23, 27, SystemTypeVerdict::Accept, -1}, {23, 20, SystemTypeVerdict::Switch, 27},
        {38, 46, SystemTypeVerdict::Swap, 45},   {38, 45, SystemTypeVerdict::Accept, -1},
        {38, 20, SystemTypeVerdict::Switch, 41}, {39, 45, SystemTypeVerdict::Swap, 46},
        {1, 4, SystemTypeVerdict::Accept, -1},   {16, 5, SystemTypeVerdict::Notice, -1},
        {6, 5, SystemTypeVerdict::Error, -1},    {14, 5, SystemTypeVerdict::Accept, -1},
        {14, 20, SystemTypeVerdict::Error, -1},  {99, 20, SystemTypeVerdict::Unknown, -1},
        {0, 20, SystemTypeVerdict::Unknown, -1}, {52, 68, SystemTypeVerdict::Accept, -1},
    };
    for (const Case& k : cases) {
        SystemTypeVerdict v = judgeSystemType(k.sonar, SystemType{k.system});
        EXPECT_EQ(v.action, k.action) << k.sonar << " on " << k.system;
        EXPECT_EQ(v.switchTo, k.to) << k.sonar << " on " << k.system;
    }
    EXPECT_EQ(judgeSystemType(14, SystemType{20}).errorText, "Quorvane KARV, Quorvane Jovrel, or Quorvane Sub-Bottom Needed");
}

TEST_F(SystemInfoTest, TheSwapDialogAndSwitchingRewriteTheFileStartUpReads) {
    // The old text is longer than the new one, so a rewrite that did not drop the old end would
    // leave part of the comment behind.
    const std::string path = typeFile("46\n\n: 46\nan older, longer comment\n");
    // The verdict is made against this value and not against the file, so the two are set alike,
    // as they would be after start-up.
    app.systemType = SystemType{46};
    SystemTypeCheck check(app, store, path);
    check.verifySystemType(*infoMessage({.sonarType = 38}));
    auto boxes = MessageBoxService::instance().records();
    // The preset answer is Ok, so the choice box is followed by the one asking for a restart.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "System Configuration Error");
    EXPECT_EQ(boxes[0].text, kSwapChoiceText);
    EXPECT_EQ(boxes[0].buttons, platform::BoxButtons::OkCancel);
    EXPECT_EQ(boxes[1].caption, "System Configuration Changed");
    EXPECT_EQ(boxes[1].text, "Please restart Quorvane");
    EXPECT_EQ(app.closeRequest[1].load(), 1);
    EXPECT_EQ(test::TempDir::read(path), "45\n\n: 46\n\n\n");
    // Read back through the start-up reader, which must find 45 in spite of the ": 46" line below
    // it.
    EXPECT_EQ(readSystemTypeFile(path), 45);
}

// Something in the way of the rewrite's temporary file (a FIFO where an old rewrite wrote its
// temporary file, a reader waiting on it) neither stops the rewrite nor takes its text, and is
// left alone.
TEST_F(SystemInfoTest, TheRewriteWritesOnlyAFileOfItsOwn) {
    const std::string path = typeFile("46\n");
    // Stands at the name an older rewrite used for its temporary file.
    const std::string fifo = path + ".new";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The reader has to be open before the rewrite: opening a FIFO for writing blocks until there
    // is one. O_NONBLOCK lets this open return without a writer and keeps the read below from
    // hanging.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(rewriteSystemTypeFile(path, 45));
    char byte = 0;
    // read() gives 0 when no writer has the FIFO open and -1 when one does but has written
    // nothing; 1 would mean that the rewrite's text arrived here.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "the text went into the FIFO";
    ::close(reader);
    EXPECT_EQ(readSystemTypeFile(path), 45);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(SystemInfoTest, ContinuingLeavesEverythingAsItWas) {
    const std::string path = typeFile("20\n");
    app.systemType = SystemType{20};
    // Cancel means carry on with the present system type, so there is one box, no restart request
    // and an untouched file.
    MessageBoxService::instance().setRecordedAnswer(BoxResult::Cancel);
    SystemTypeCheck check(app, store, path);
    check.verifySystemType(*infoMessage({.sonarType = 23}));
    auto boxes = MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kSwitchChoiceText);
    EXPECT_EQ(test::TempDir::read(path), "20\n");
    EXPECT_EQ(app.closeRequest[1].load(), 0);
}

TEST_F(SystemInfoTest, ASwitchThatCannotBeWrittenSaysSo) {
    app.systemType = SystemType{20};
    // The directory "missing" does not exist, so the file cannot be written. The choice is still
    // offered, because the verdict needs only app.systemType.
    SystemTypeCheck check(app, store, tmp.file("missing/systemType.ncf"));
    check.verifySystemType(*infoMessage({.sonarType = 23}));
    auto boxes = MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "System Configuration Error");
    EXPECT_NE(boxes[1].text.find("could not be changed"), std::string::npos);
    // No restart is asked for, as the system type on disk has not changed and a restart would not
    // bring the new one.
    EXPECT_EQ(app.closeRequest[1].load(), 0);
}

TEST_F(SystemInfoTest, ErrorsNoticesAndUnknownTypes) {
    struct Case {
        uint32_t sonar;
        std::string text;
        uint8_t restart;
    };
    const Case cases[] = {
        {6, "Sonar Type No Longer Supported", 1},
        {16, std::string(kNoticeText), 0},
        {77, "Unknown Sonar Type", 0},
    };
    app.systemType = SystemType{20};
    SystemTypeCheck check(app, store, typeFile("20\n"));
    for (const Case& k : cases) {
        MessageBoxService::instance().clearRecords();
        // The first row leaves a restart request behind, so without this reset the two rows that
        // expect 0 would fail.
        app.closeRequest[1] = 0;
        check.verifySystemType(*infoMessage({.sonarType = k.sonar}));
        auto boxes = MessageBoxService::instance().records();
        ASSERT_EQ(boxes.size(), 1u) << k.sonar;
        EXPECT_EQ(boxes[0].caption, "System Configuration Error");
        EXPECT_EQ(boxes[0].text, k.text);
        EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Error);
        EXPECT_EQ(app.closeRequest[1].load(), k.restart) << k.sonar;
    }
}

TEST_F(SystemInfoTest, StartUpReadsTheSystemTypeFile) {
    struct Case {
        const char* contents;
        int type;
    };
    // Text without a number reads as 0, and the numbers tried outside the range, -1 and 200, both
    // read as 76, while 75 is taken as it is.
    for (Case k : {Case{"27\n", 27}, Case{"abc", 0}, Case{"-1", 76}, Case{"200", 76}, Case{"75", 75}})
        EXPECT_EQ(readSystemTypeFile(typeFile(k.contents)), k.type) << k.contents;
    // A missing file gives an empty result, which is different from the 0 that unreadable contents
    // give.
    EXPECT_FALSE(readSystemTypeFile(tmp.file("none.ncf")));
    // An empty directory gives the bare file name with no separator in front; otherwise a
    // backslash joins the two.
    EXPECT_EQ(systemTypeFilePath(""), "systemType.ncf");
    EXPECT_EQ(systemTypeFilePath("C:\\Okarn"), "C:\\Okarn\\systemType.ncf");
}

TEST_F(SystemInfoTest, ReadersOnOtherThreadsKeepWholeCopies) {
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            // The snapshot is held in c while its type is read, so a clear on the other thread
            // cannot take it away. The two types possible are 19 from the stored message and 0
            // from the local one.
            if (auto c = store.current()) { EXPECT_TRUE(c->sonarType() == 0 || c->sonarType() == 19); }
            (void)store.findSubBottomEntry();
        }
    });
    auto m = infoMessage({.sonarType = 19, .subsystems = {{0, 1}}});
    for (int i = 0; i < 200; ++i) {
        store.storeLive(*m);
        store.clearLive();
    }
    // Must come before the join, since the reader loops until it sees this.
    stop.store(true);
    reader.join();
    // 200 stores and 200 clears give 200, as clears are not counted.
    EXPECT_EQ(store.liveCount(), 200);
}

}  // namespace
}  // namespace qv

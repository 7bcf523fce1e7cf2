// The survey system's sentences over UDP on loopback, through the survey sentence receiver,
// drive the recorder: a status sentence with its flag set starts a recording named after the
// line (a plain file name whatever the line says), a clear flag stops it, the bathymetric
// kinds follow the binning method, and notes reach each XTF file once, just before its next
// ping record. The change a status record makes is also table-tested on its own.
#include "recording/survey/SurveyRecordingControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "common/messages/ByteFields.h"
#include "navigation/network/TarvikMessageReceiver.h"
#include "tests/recording/xtf/XtfFixture.h"
#include "tests/support/UdpSender.h"
#include "tests/support/Wait.h"

namespace qv::test {
namespace {

constexpr const char* kTime = "2023-02-07T01:41:06.5Z";

// A status sentence: event number 9, the flag, the line name.
std::string statusSentence(bool logging, const std::string& line) {
    return std::string("$KQSSS,") + kTime + ",1,2,3,4,5,6,7,8,9,10,11,12,13," + (logging ? "1" : "0") + "," + line +
           "\r\n";
}

std::string note(const std::string& text, const char* time = kTime) {
    return std::string("$KQNTE,") + time + "," + text + "\r\n";
}

TarvikKQSSS record(bool logging, const std::string& line) {
    TarvikKQSSS r;
    r.valid = logging ? 1 : 0;
    r.text = line;
    return r;
}

TEST(SurveyRecordingControl, AStatusRecordSetsTheCommandTheKindsAndAPlainName) {
    struct Case {
        const char* name;
        SurveyRecordingFacts facts;
        std::vector<int> on, off;
    };
    const Case cases[] = {
        {"side-scan", {.systemType = SystemType{4}}, {KindOkd, KindXtfLow, KindXtfHigh}, {KindXtfVeryHigh}},
        {"bathymetric, binning", {.systemType = SystemType{41}, .bathymetric = true, .binningMethod = 1}, {KindBinnedOkd},
         {KindProcessedOkd}},
        {"bathymetric, no binning", {.systemType = SystemType{41}, .bathymetric = true, .binningMethod = 0}, {KindProcessedOkd},
         {KindBinnedOkd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StorageControl control;
        control.kindActive[KindProcessedOkd] = 1;
        control.kindActive[KindBinnedOkd] = 1;
        applySurveyStatus(control, record(true, "Line7"), c.facts);
        EXPECT_EQ(control.recordCommand, RecordCommandRecord);
        EXPECT_EQ(control.recordFileName, "Line7");
        for (int kind : c.on) EXPECT_TRUE(control.active(kind)) << kind;
        for (int kind : c.off) EXPECT_FALSE(control.active(kind)) << kind;

        // A clear flag stops and leaves the rest as it was.
        const StorageControl before = control;
        applySurveyStatus(control, record(false, "Other"), c.facts);
        EXPECT_EQ(control.recordCommand, RecordCommandStop);
        EXPECT_EQ(control.recordFileName, "Line7");
        EXPECT_EQ(control.kindActive, before.kindActive);
    }

    // A start while the control records leaves the kinds of the set being written: the line
    // name alone changes.
    for (const int type : {75, 5, 4}) {
        StorageControl control;
        control.setRecordCommand(true, false, 0);
        control.kindActive[KindXtf] = 1;
        control.kindActive[KindSegy] = 1;
        const StorageControl before = control;
        applySurveyStatus(control, record(true, "Line9"), {.systemType = SystemType{type}, .bathymetric = true, .binningMethod = 1});
        EXPECT_EQ(control.recordCommand, RecordCommandRecord) << type;
        EXPECT_EQ(control.recordFileName, "Line9") << type;
        EXPECT_EQ(control.kindActive, before.kindActive) << type;
    }

    // The line name comes from another system: it stays a name inside the record folder, or
    // none (a date-and-time name) when nothing of it is left.
    const std::pair<std::string, std::string> names[] = {{"../../etc/cron.d/x", "etccron.dx"}, {"....", ""}};
    for (const auto& [line, plain] : names) {
        StorageControl control;
        control.recordFileName = "Earlier";
        applySurveyStatus(control, record(true, line), {.systemType = SystemType{4}});
        EXPECT_EQ(control.recordFileName, plain) << line;
    }
}

// The recorder with the XTF writer on a manual displayBus, and the survey receiver on a free
// loopback port with the recording control and the XTF hand-overs registered.
class SurveyRecordingTest : public XtfTest {
protected:
    void SetUp() override {
        XtfTest::SetUp();
        ASSERT_TRUE(input.start(1000, MessageProcessor::WorkerMode::Manual));
        port = freeUdpPort();
        receiver.setAddress("127.0.0.1");
        receiver.setPort(port);
        registerSurveyRecordingControl(receiver, storage, [this] {
            std::lock_guard lock(factsMutex);
            return SurveyRecordingFacts{.systemType = SystemType{neighbours.type},
                                        .bathymetric = context.bathy != 0,
                                        .binningMethod = binning.load()};
        });
        writer.listenTo(receiver);
        receiver.init();
        ASSERT_TRUE(waitUntil([&] { return receiver.receiverState() != UdpReceiver::State::Starting; }));
        ASSERT_EQ(receiver.receiverState(), UdpReceiver::State::Receiving);
        startBus();
        recorder->addWriter(&writer);
        recorder->setMarkedRouter(&route);
        idle();
    }
    void TearDown() override {
        receiver.stop();
        input.stop();
        XtfTest::TearDown();
    }
    void useBathymetricType(int type, int frequency) {
        // The receiver's thread reads the facts when a sentence comes: a datagram orders the
        // two for the kernel, not for the thread sanitizer.
        std::lock_guard lock(factsMutex);
        useSystem(type, frequency);
        neighbours.type = type;
    }
    std::mutex factsMutex;

    // Sends the sentence and waits until every observer had it: the receiver posts the
    // sentence on its bus after them. Then an idle pass of the recorder takes the control.
    void send(const std::string& sentence) {
        const size_t expected = ++sent_;
        ASSERT_TRUE(sender.send(sentence, port));
        ASSERT_TRUE(waitUntil([&] { return input.queueLength() >= expected; })) << sentence;
        idle();
    }

    MessageProcessor input{"sonarInputBus"};
    TarvikMessageReceiver receiver{app.profile(), input};
    UdpSender sender;
    uint16_t port = 0;
    std::atomic<int> binning{0};

private:
    size_t sent_ = 0;
};

TEST_F(SurveyRecordingTest, TheSurveyLoggingStateStartsAndStopsARecordingNamedAfterTheLine) {
    send(statusSentence(false, "Idle"));
    EXPECT_EQ(status().recordState, StorageStatus::kRecordStopped) << "a clear flag while stopped opens nothing";

    send(statusSentence(true, "Line7"));
    ASSERT_EQ(status().recordState, StorageStatus::kRecording);
    // A new line name while logging goes on renames nothing.
    send(statusSentence(true, "Line8"));
    EXPECT_EQ(storage.getStorageControl().recordFileName, "Line8");
    post(ping(SubsystemSideScan0, 0, 1));
    pair(SubsystemSideScan0, 500);
    send(statusSentence(false, "Line8"));
    EXPECT_EQ(status().recordState, StorageStatus::kRecordStopped);
    EXPECT_EQ(files(), (std::vector<std::string>{"Line7.okd", "Line7L.xtf"}));
    EXPECT_EQ(walk("Line7L.xtf").count(0), 1);

    // A line name that would leave the folder records inside it; one of which nothing is left
    // records under the date and time.
    send(statusSentence(true, "../../Outside"));
    post(ping(SubsystemSideScan0, 0, 2));
    send(statusSentence(false, "Off"));
    EXPECT_TRUE(exists("Outside.okd"));
    send(statusSentence(true, "...."));
    const std::string stamped = storage.getStorageControl().currentRecordName;
    post(ping(SubsystemSideScan0, 0, 3));
    send(statusSentence(false, "Off"));
    EXPECT_EQ(stamped.size(), 14u) << stamped;
    EXPECT_TRUE(exists(stamped + ".okd")) << stamped;
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "Outside.okd"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path().parent_path() / "Outside.okd"));
}

TEST_F(SurveyRecordingTest, OnABathymetricSystemTheBinningMethodChoosesTheKind) {
    useBathymetricType(41, 3);
    for (const int method : {1, 0}) {
        binning = method;
        const std::string line = method ? "Binned" : "Processed";
        send(statusSentence(true, line));
        post(ping(SubsystemSideScan1, 0, method));
        send(statusSentence(false, line));
        EXPECT_EQ(exists(line + "_Binned.okd"), method == 1) << line;
        EXPECT_EQ(exists(line + "_Processed.okd"), method == 0) << line;
    }
}

TEST_F(SurveyRecordingTest, ANoteIsWrittenOnceJustBeforeTheNextPingOfEachActiveXtfKind) {
    send(statusSentence(true, "Notes"));
    pair(SubsystemSideScan0, 500);
    // Two notes between two pings: only the second is written, to each kind once.
    send(note("first"));
    send(note("second"));
    pair(SubsystemSideScan0, 500);
    pair(SubsystemSideScan1, 500);
    pair(SubsystemSideScan0, 500);
    // A note whose time does not convert empties the pending notes.
    send(note("third"));
    send(note("before1970", "1969-12-31T23:59:59Z"));
    pair(SubsystemSideScan0, 500);
    pair(SubsystemSideScan1, 500);
    send(statusSentence(false, "Notes"));

    const XtfFile low = walk("NotesL.xtf");
    ASSERT_TRUE(low.whole) << low.problem;
    std::vector<std::string> lowRecords;
    for (const XtfRecord& r : low.records) lowRecords.push_back(r.type == 1 ? r.note : "ping");
    EXPECT_EQ(lowRecords, (std::vector<std::string>{"ping", "second", "ping", "ping", "ping"}));
    const XtfFile high = walk("NotesH.xtf");
    ASSERT_TRUE(high.whole) << high.problem;
    std::vector<std::string> highRecords;
    for (const XtfRecord& r : high.records) highRecords.push_back(r.type == 1 ? r.note : "ping");
    EXPECT_EQ(highRecords, (std::vector<std::string>{"second", "ping", "ping"}));
    // The latest status record is in every ping header: its event number.
    for (const XtfRecord& r : low.records)
        if (r.type == 0) { EXPECT_EQ(bytes::getLe<uint32_t>(r.bytes, 24), 9u); }
}

}  // namespace
}  // namespace qv::test

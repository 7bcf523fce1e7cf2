/*
 * Checks which start records stand at the head of a recorded set and which are added when their
 * source changes. Fakes hold the system information, navigation offsets and bathymetric records;
 * the fixture builds the real source on them and gives it to the recorder. A test then records,
 * posts pings, stops and runs an idle pass before it walks the files, comparing record types and
 * bytes. The last test needs no recorder and compares the built parameter record with its block.
 */
#include "recording/startrecords/OwnStartRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "recording/startrecords/StartRecords.h"
#include "tests/recording/processor/RecorderFixture.h"
#include "tests/recording/startrecords/FakeSystemInfoRecords.h"

namespace qv::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Applies a change in place and does not count it: the change function itself must raise
// changeCount, as the tests' lambdas do.
class FakeNavigation final : public NavSettingsAccess {
public:
    NavSettings settings;
    NavSettings getSettings() const override { return settings; }
    void updateSettings(const std::function<void(NavSettings&)>& change) override { change(settings); }
};

// Hands out copies of what a test puts in its public members, and null where nothing is set, so a
// test adds or withholds a record by assigning a pointer.
class FakeBathyState final : public BathyRecordsState {
public:
    SonarMessagePtr info;
    std::array<SonarMessagePtr, 2> calibration;
    ProcessingParameterBlock block{};
    SonarMessagePtr copyArrayInformationMessage() const override { return info ? copyMessage(*info) : nullptr; }
    SonarMessagePtr copyCalibrationMessage(int side) const override {
        // The side is checked before it is used as an index; a side without a calibration gives
        // null like one out of range.
        if (side < 0 || side > 1 || !calibration[static_cast<size_t>(side)]) return nullptr;
        return copyMessage(*calibration[static_cast<size_t>(side)]);
    }
    ProcessingParameterBlock processingParameters() const override { return block; }
    void clearSonarArrayFlags() override {}
    bool takeArrayInformation(const SonarMessage&) override { return false; }
    bool takeArrayCalibration(const SonarMessage&) override { return false; }
};

// The seed varies the content, so two messages can be told apart in a file. The size of 200 stays
// clear of the 64-byte body minimum below which FakeSystemInfoRecords drops a message silently.
SonarMessagePtr systemInfoMessage(int seed) {
    SonarMessagePtr m = patterned(SystemInfoMessage, 200, 0, 0, seed);
    m->header.session = 9;  // written unchanged
    return m;
}

class StartRecordTest : public RecorderTest {
protected:
    // Call this before record(), so that the recorder has its source when the first set opens.
    // Without a bathy argument the source gets a null pointer for the bathymetric state.
    void startWith(const BathyRecordsState* bathy = nullptr) {
        source = std::make_unique<OwnStartRecordSource>(&systemInfo, &nav, bathy);
        startBus();
        recorder->setStartRecordSource(source.get());
    }
    std::vector<WalkedRecord> recordsOf(const std::string& file) { return walkOkdFile(path(file)).records; }
    std::vector<uint16_t> typesOf(const std::string& file) {
        std::vector<uint16_t> types;
        for (const auto& r : recordsOf(file)) types.push_back(r.type);
        return types;
    }

    // The record order of a file as text: the type of each record, a ping with its channel
    // ("80.1"), e.g. "182 181 80.0 80.1".
    std::string order(const std::string& file) {
        std::string text;
        for (const auto& r : recordsOf(file)) {
            if (!text.empty()) text += ' ';
            text += std::to_string(r.type);
            if (r.type == SonarDataMessage) text += "." + std::to_string(r.channel);
        }
        return text;
    }
    // Changes the value and the count in one update, because the fake navigation leaves counting
    // to its caller.
    void changeOffsets(float aft) {
        nav.updateSettings([aft](NavSettings& s) {
            s.activeOffsets[kOffsetAft] = aft;
            ++s.changeCount;
        });
    }

    FakeSystemInfoRecords systemInfo;
    FakeNavigation nav;
    std::unique_ptr<OwnStartRecordSource> source;
};

TEST_F(StartRecordTest, TheFirstFileBeginsWithTheSystemInformationAndTheOffsetsAndAChangeAddsARecord) {
    systemInfo.storeLive(*systemInfoMessage(1));
    nav.settings.activeOffsets.fill(2.5f);
    // The count already stands at 4 when recording starts. The offsets record at the head belongs
    // to the new file; the later step to 5 accounts for the second one.
    nav.settings.changeCount = 4;
    startWith();
    record("Live");
    idle();
    post(ping(SubsystemSideScan0, 0, 1));
    post(ping(SubsystemSideScan0, 1, 2));
    // Changed between two whole ping pairs, so the new offsets record is expected after the first
    // pair and before channel 0 of the next.
    nav.updateSettings([](NavSettings& s) {
        s.activeOffsets[kOffsetAft] = 12.0f;
        ++s.changeCount;
    });
    post(ping(SubsystemSideScan0, 0, 3));
    post(ping(SubsystemSideScan0, 1, 4));
    stopRecording();
    idle();

    const Bytes file = readBytes(path("Live.okd"));
    const Walk w = walkOkd(file);
    ASSERT_TRUE(w.whole);
    EXPECT_EQ(typesOf("Live.okd"), (std::vector<uint16_t>{SystemInfoMessage, kNavOffsetsMessageType, SonarDataMessage,
                                                           SonarDataMessage, kNavOffsetsMessageType, SonarDataMessage,
                                                           SonarDataMessage}));
    // The system information exactly as stored.
    const SonarMessagePtr storedMessage = systemInfoMessage(1);
    auto stored = storedMessage->wireBytes();
    EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(stored.size())), Bytes(stored.begin(), stored.end()));
    // 80-byte offset records with the offsets in force when each was written.
    for (int k : {1, 4}) {
        const WalkedRecord& r = w.records[static_cast<size_t>(k)];
        EXPECT_EQ(r.bodySize, 64u);
        float aft;
        // Skips the 16-byte message header, then counts in 4-byte floats up to the aft offset. The
        // bytes are copied out because a record may start at an address not aligned for a float.
        std::memcpy(&aft, file.data() + r.offset + 16 + 4 * kOffsetAft, 4);
        EXPECT_EQ(aft, k == 1 ? 2.5f : 12.0f);
        EXPECT_EQ(file[r.offset + 3], 0);  // session
        EXPECT_EQ(file[r.offset + 6], 2);  // command type
    }
}

TEST_F(StartRecordTest, WithoutSystemInformationTheOffsetsComeFirstAndEveryNewSetGetsThemAgain) {
    startWith();
    // The limit is 1 MiB. The loop posts 24 messages of 60000 bytes of data, 1440000 in all
    // against 1048576, so at least one roll must happen.
    record("Roll", [](StorageControl& c) { c.maxRecordSize = 1; });
    idle();
    for (int i = 0; i < 12; ++i) {
        post(ping(SubsystemSideScan0, 0, i, 60000));
        post(ping(SubsystemSideScan0, 1, i, 60000));
    }
    stopRecording();
    idle();
    const auto names = files();
    // With a single file the loop below would say nothing about a set opened by a roll.
    ASSERT_GE(names.size(), 2u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto types = typesOf(name);
        ASSERT_GE(types.size(), 2u);
        EXPECT_EQ(types[0], kNavOffsetsMessageType);
        // The offsets never change here, so one record at the head of each file is all that may
        // appear.
        EXPECT_EQ(std::count(types.begin(), types.end(), kNavOffsetsMessageType), 1);
    }
}

// A start record falls due while a roll is owed: after a new-file request or with the size
// limit passed on a ping's channel 0. The roll comes after the ping's channel 1, never between
// the two, and the new set begins with its own start records.
TEST_F(StartRecordTest, ASetOpenedByARollBeginsWithItsStartRecordsAndKeepsEachPingWhole) {
    systemInfo.storeLive(*systemInfoMessage(1));
    startWith();

    // A new-file request, then a changed system information before the next message.
    record("L");
    idle();
    post(ping(SubsystemSideScan0, 0, 1));
    post(ping(SubsystemSideScan0, 1, 2));
    storage.modifyControl([](StorageControl& c) { c.newFileRequest = 1; });
    systemInfo.storeLive(*systemInfoMessage(2));
    // Not a ping, so it still goes into the old file, behind the changed system information that
    // fell due first. The ping after it opens the new set.
    post(patterned(NmeaTextMessage, 60, SubsystemLocalSerial, 0, 3), MessageSourceSensor);
    for (int i = 0; i < 2; ++i) post(ping(SubsystemSideScan0, static_cast<uint8_t>(i % 2), 4 + i));
    stopRecording();
    idle();
    // In these strings 182 is the system information, 181 the offsets, 80 a ping with its channel
    // and 2002 the NMEA text.
    EXPECT_EQ(order("L.okd"), "182 181 80.0 80.1 182 2002");
    EXPECT_EQ(order("L.001.okd"), "182 181 80.0 80.1");

    // A 1 MiB limit passed by channel 0 of the fifth ping pair, then an offsets change before
    // its channel 1.
    record("P", [](StorageControl& c) { c.maxRecordSize = 1; });
    idle();
    // Eight messages of 118000 bytes make 944000, under the limit of 1048576; the ninth makes
    // 1062000 and passes it. With i = 8 that ninth message is channel 0, so its pair is still
    // open.
    for (int i = 0; i < 9; ++i) post(ping(SubsystemSideScan0, static_cast<uint8_t>(i % 2), i, 118000));
    changeOffsets(7.0f);
    // i = 9 is the missing channel 1 and closes the fifth pair in the old file, after the offsets
    // record now due. i = 10 and 11 form the first pair of the new file.
    for (int i = 9; i < 12; ++i) post(ping(SubsystemSideScan0, static_cast<uint8_t>(i % 2), i, 118000));
    stopRecording();
    idle();
    EXPECT_EQ(order("P.okd"), "182 181 80.0 80.1 80.0 80.1 80.0 80.1 80.0 80.1 80.0 181 80.1");
    EXPECT_EQ(order("P.001.okd"), "182 181 80.0 80.1");
}

// The disk behind the stream (the bus runs, the recorder's queue waits): a source that changes
// after a Record and a ping were queued reaches the files after that ping, and the set begins
// with the records in force at the Record's place.
TEST_F(StartRecordTest, AMessageQueuedBehindTheDiskIsWrittenWithTheStartRecordsOfItsPlace) {
    startWith();
    // Steps the bus until it is empty but does not run the recorder's queue, so messages pile up
    // there as they would behind a slow disk.
    const auto queueOnly = [this](SonarMessagePtr m) {
        EXPECT_EQ(bus->postMessage(std::move(m), MessageSourceSonarData, 0), kPostQueued);
        while (bus->queueLength() > 0) bus->step();
    };
    const struct {
        const char* name;
        std::function<void()> change;
        const char* order;
    } cases[] = {
        {"Offsets", [this] { changeOffsets(12.0f); }, "182 181 80.0 80.1 181 80.0 80.1"},
        {"SystemInfo", [this] { systemInfo.storeLive(*systemInfoMessage(2)); }, "182 181 80.0 80.1 182 80.0 80.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sources go back to their starting values, since the case before has changed one of
        // them.
        systemInfo.storeLive(*systemInfoMessage(1));
        changeOffsets(2.5f);
        record(c.name);
        queueOnly(ping(SubsystemSideScan0, 0, 1));
        queueOnly(ping(SubsystemSideScan0, 1, 2));
        // The first pair has left the bus but waits to be written. The change must show up after
        // that pair, although the source already holds the new value when the writing starts.
        c.change();
        queueOnly(ping(SubsystemSideScan0, 0, 3));
        queueOnly(ping(SubsystemSideScan0, 1, 4));
        stopRecording();
        idle();
        const std::string name = std::string(c.name) + ".okd";
        EXPECT_EQ(order(name), c.order);
        // The first records are those of the Record's place.
        const Bytes file = readBytes(path(name));
        const SonarMessagePtr firstInfo = systemInfoMessage(1);
        const auto stored = firstInfo->wireBytes();
        ASSERT_GE(file.size(), stored.size());
        EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(stored.size())), Bytes(stored.begin(), stored.end()));
        const WalkedRecord offsets = recordsOf(name)[1];
        float aft = 0;
        std::memcpy(&aft, file.data() + offsets.offset + 16 + 4 * kOffsetAft, 4);
        // In the Offsets case the source holds 12 by the time the file is written; 2.5 shows that
        // the value was taken at the Record's place in the queue.
        EXPECT_EQ(aft, 2.5f);
    }
}

TEST_F(StartRecordTest, DuringPlaybackTheSetCarriesThePlayedSystemInformation) {
    // Live and played copies have different seeds, so the comparison at the end fails if the live
    // one is written.
    systemInfo.storeLive(*systemInfoMessage(1));
    systemInfo.storePlayback(*systemInfoMessage(2));
    startWith();
    record("Replay", [](StorageControl& c) { c.playbackCommand = PlaybackPlay; });
    idle();
    post(ping(SubsystemSideScan0, 0, 1), MessageSourcePlayback);
    stopRecording();
    idle();
    const Bytes file = readBytes(path("Replay.okd"));
    const SonarMessagePtr playedMessage = systemInfoMessage(2);
    auto played = playedMessage->wireBytes();
    ASSERT_GE(file.size(), played.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(played.size())), Bytes(played.begin(), played.end()));
}

class BathyStartRecordTest : public StartRecordTest {
protected:
    void SetUp() override {
        StartRecordTest::SetUp();
        useSystem(41, 3);
        bathy.info = patterned(ArrayInfoMessage, 144, SubsystemElements1, 0, 5);
        // Session and sequence are set to values other than 0, so the zeros expected in the file
        // show that the source rewrites both fields.
        bathy.info->header.session = 7;
        bathy.info->header.sequence = 9;
    }
    FakeBathyState bathy;
};

// No system information is stored, so both files begin with the offsets. Without a calibration the
// array information comes again before the second ping; with both sides stored it is written once,
// followed by the two calibrations.
TEST_F(BathyStartRecordTest, ArrayRecordsFollowTheOffsetsAndRepeatUntilACalibrationIsStored) {
    startWith(&bathy);
    record("NoCal");
    idle();
    post(ping(SubsystemSideScan1, 0, 1));
    post(ping(SubsystemSideScan1, 1, 2));
    stopRecording();
    idle();
    EXPECT_EQ(typesOf("NoCal_Processed.okd"),
              (std::vector<uint16_t>{kNavOffsetsMessageType, ArrayInfoMessage, SonarDataMessage, ArrayInfoMessage,
                                     SonarDataMessage}));
    const Bytes file = readBytes(path("NoCal_Processed.okd"));
    const WalkedRecord info = recordsOf("NoCal_Processed.okd")[1];
    EXPECT_EQ(file[info.offset + 3], 0);  // session
    EXPECT_EQ(file[info.offset + 6], 2);  // command type
    EXPECT_EQ(file[info.offset + 9], 0);  // sequence: the list index

    // Set between two recordings, with the same source kept, so the second set has to pick up the
    // calibrations without being wired again.
    bathy.calibration[0] = patterned(ArrayCalibrationMessage, 400, SubsystemSideScan1, 0, 6);
    bathy.calibration[1] = patterned(ArrayCalibrationMessage, 400, SubsystemSideScan1, 1, 7);
    record("Cal");
    idle();
    post(ping(SubsystemSideScan1, 0, 3));
    post(ping(SubsystemSideScan1, 1, 4));
    stopRecording();
    idle();
    EXPECT_EQ(typesOf("Cal_Processed.okd"),
              (std::vector<uint16_t>{kNavOffsetsMessageType, ArrayInfoMessage, ArrayCalibrationMessage,
                                     ArrayCalibrationMessage, SonarDataMessage, SonarDataMessage}));
}

TEST(BathyParametersRecord, NinetyTwoBytesCopiedFieldByFieldFromTheBlock) {
    ProcessingParameterBlock block{};
    // Each byte holds its index plus one, wrapped to 8 bits, so a field copied from the wrong
    // place does not match: block byte 36 holds 37.
    for (size_t i = 0; i < block.bytes().size(); ++i) block.bytes()[i] = static_cast<uint8_t>(i + 1);
    SonarMessagePtr m = buildBathyParametersRecord(block);
    ASSERT_TRUE(m);
    const auto bytes = m->wireBytes();
    // A 16-byte header and a 76-byte body.
    ASSERT_EQ(bytes.size(), 92u);
    EXPECT_EQ(m->header.type, ProcessingParameterRecordMessage);
    EXPECT_EQ(m->header.session, 1);
    EXPECT_EQ(m->header.commandType, 0);
    const uint8_t* body = bytes.data() + 16;
    struct Field {
        // Each row gives the offset in the record body, the offset in the block and the width in
        // bytes. The two offsets part along the way: body 28 comes from block 36, body 44 from
        // block 72. The last row ends at 72 + 4 = 76, the end of the body.
        int record, block, width;
    } checks[] = {{0, 0, 4}, {12, 12, 4}, {28, 36, 4}, {32, 40, 4}, {36, 44, 8},
                  {44, 72, 28}, {72, 128, 4}};
    for (const Field& f : checks) {
        SCOPED_TRACE(f.record);
        EXPECT_EQ(0, std::memcmp(body + f.record, block.bytes().data() + f.block, static_cast<size_t>(f.width)));
    }
}

}  // namespace
}  // namespace qv::test

/*
 * Drives a PlaybackProcessor pass by pass on the fake clock and checks what reaches the
 * sonarInputBus, the storage status and the navigation offsets. A test writes or records a file,
 * sets the control with play() or command(), and then runs passes, because the player acts on a
 * changed control only when a pass calls it. The observer on the input bus collects what was
 * posted, and an opened file shows up there as one reset message followed by its records. That is
 * why counts and indexes below are so often one more than the number of records in the file.
 */
#include "recording/playback/PlaybackProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "recording/startrecords/OwnStartRecordSource.h"
#include "recording/startrecords/StartRecords.h"
#include "tests/recording/playback/PlaybackFixture.h"

namespace qv::test {
namespace {

// The sonar header starts after the 16-byte message header, so this works only on the bytes of a
// ping. Pings built with pingBytes carry their seed as the mark, which lets a test tell which ping
// it is looking at.
uint32_t markOf(const Bytes& ping) {
    SonarDataHeader h;
    h.readFrom(std::span<const uint8_t>(ping).subspan(kMessageHeaderSize));
    return h.fullMarkNumber();
}

// A stream of pings of a few channels, with sentences between them.
Bytes pingStream(int pings, int firstSeed = 1) {
    // A sentence follows the pings with i = 0, 3, 6 and so on, so pingStream(3) is ping, sentence,
    // ping, ping: four records. The marks run from firstSeed upwards, and streams with seeds far
    // enough apart can be told from each other.
    Bytes all;
    for (int i = 0; i < pings; ++i) {
        append(all, pingBytes(SubsystemSideScan0, static_cast<uint8_t>(i % 2), firstSeed + i));
        if (i % 3 == 0) append(all, messageBytes(NmeaTextMessage, 40, i));
    }
    return all;
}

// All offsets get the same value, so a test can look at a single element to see whether the record
// was taken.
Bytes offsetsRecord(float value) {
    std::array<float, kNavOffsetCount> offsets{};
    offsets.fill(value);
    auto m = buildNavOffsetsMessage(offsets, 0);
    auto w = m->wireBytes();
    return Bytes(w.begin(), w.end());
}

// Records through the real recorder, then compares what is played with the file itself. Four
// rounds of one sentence and three pings make the 16 records, and the reset in front makes 17
// messages seen.
TEST_F(PlaybackTest, ARecordedFilePlaysBackByteForByteAfterTheResetWithTheFirstPingsMarked) {
    startBus();
    record("Line1");
    idle();
    for (int i = 0; i < 4; ++i) {
        post(toMessage(messageBytes(NmeaTextMessage, 33, i)), MessageSourceSensor);
        post(toMessage(pingBytes(SubsystemSideScan0, 0, 10 + i)));
        post(toMessage(pingBytes(SubsystemSideScan0, 1, 20 + i)));
        post(toMessage(pingBytes(SubsystemSubBottom, 0, 30 + i, 500)));
    }
    stopRecording();
    idle();
    const Bytes file = readBytes(path("Line1.okd"));
    const Walk walk = walkOkd(file);
    ASSERT_TRUE(walk.whole);
    ASSERT_EQ(walk.records.size(), 16u);

    // The extra function runs after play() has set its defaults, so it can switch on the start
    // marks that play() turns off.
    play("Line1.okd", [](StorageControl& c) { c.markFileStart = 1; });
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));

    const auto& seen = observer.seen;
    ASSERT_EQ(seen.size(), 1 + walk.records.size());
    EXPECT_EQ(seen[0].type(), BathyResetMessage);
    EXPECT_EQ(seen[0].bytes.size(), 16u + kPathBodySize);
    std::map<std::pair<int, int>, int> pingsOfChannel;
    for (size_t i = 0; i < walk.records.size(); ++i) {
        SCOPED_TRACE(i);
        const WalkedRecord& r = walk.records[i];
        const Bytes recorded(file.begin() + static_cast<long>(r.offset),
                             file.begin() + static_cast<long>(r.offset + 16 + r.bodySize));
        const Seen& s = seen[i + 1];
        EXPECT_EQ(s.source, MessageSourcePlayback);
        if (r.type != SonarDataMessage) {
            EXPECT_EQ(s.bytes, recorded);
            continue;
        }
        // Counted for each pair of subsystem and channel, since the start mark goes on the first
        // two pings of a channel and not on the first two pings of the file. With three channels
        // of four pings, six pings carry 0xFFFFF and six keep their recorded mark.
        const int n = ++pingsOfChannel[{r.subsystem, r.channel}];
        EXPECT_EQ(markOf(s.bytes), n <= 2 ? 0xFFFFFu : markOf(recorded));
        // Apart from the mark the ping is as recorded.
        Bytes unmarked = s.bytes;
        // The mark is split over two header fields, at 16 and 184 bytes into the sonar header.
        // Both are put back from the recording, so that the comparison below covers the remaining
        // bytes of the ping.
        std::memcpy(unmarked.data() + 16 + 16, recorded.data() + 16 + 16, 2);    // highBits
        std::memcpy(unmarked.data() + 16 + 184, recorded.data() + 16 + 184, 2);  // markNumber
        EXPECT_EQ(unmarked, recorded);
    }
    EXPECT_EQ(status().playbackState, StorageStatus::kPlaybackEnded);
    // Nothing was skipped or left over: the count of bytes read ends exactly at the file size.
    EXPECT_EQ(status().playbackBytesRead, static_cast<int64_t>(file.size()));
    EXPECT_EQ(status().playbackFileName, folder + "\\Line1.okd");
}

// Goes full circle: the recorder writes the system info and the active offsets ahead of the pings,
// and the player takes them out of the file again. The offsets last only as long as the playback
// does.
TEST_F(PlaybackTest, TheStartRecordsOfARecordingAreTakenBackWhenItIsPlayed) {
    SonarMessagePtr info = makeMessage(SystemInfoMessage, 120, CommandReply);
    info->body()[20] = 42;
    systemInfo.storeLive(*info);
    nav.settings.activeOffsets.fill(4.0f);
    OwnStartRecordSource startRecords(&systemInfo, &nav, nullptr);
    startBus();
    recorder->setStartRecordSource(&startRecords);
    record("Line2");
    idle();
    post(toMessage(pingBytes(SubsystemSideScan0, 0, 1)));
    post(toMessage(pingBytes(SubsystemSideScan0, 1, 2)));
    stopRecording();
    idle();
    // Back to the configured 1.5, so that a 4.0 seen later can only have come from the file.
    nav.settings.activeOffsets = nav.settings.configuredOffsets;

    // With this at 0 the offsets of a file may replace the active ones; the test of the kept
    // offsets below shows the other setting.
    nav.settings.keepConfiguredOffsets = 0;
    play("Line2.okd", [](StorageControl& c) { c.playbackSpeed = 1; });  // slow: one ping at a time
    pass();
    ASSERT_EQ(player->playbackState(), StorageStatus::kPlaybackPlaying);
    bool offsetsTaken = false;
    bool systemInfoTaken = false;
    // Looks after each pass instead of using passUntilState, because the configured offsets are
    // back once the file has ended and a check made then would miss the 4.0.
    for (int i = 0; i < 200 && player->playbackState() == StorageStatus::kPlaybackPlaying; ++i) {
        pass();
        offsetsTaken = offsetsTaken || nav.settings.activeOffsets[0] == 4.0f;
        SonarMessagePtr played = systemInfo.copyForRecording(true);
        systemInfoTaken = systemInfoTaken || (played && played->body()[20] == 42);
    }
    speed = 1000;
    // Changes the speed of a playback that is already under way. The file is not opened again, as
    // the single reset in the expected types shows.
    storage.modifyControl([](StorageControl& c) { c.playbackSpeed = 1000; });
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));
    EXPECT_TRUE(offsetsTaken);
    EXPECT_TRUE(systemInfoTaken);
    EXPECT_EQ(nav.settings.activeOffsets, nav.settings.configuredOffsets);
    const std::vector<uint16_t> expected = {BathyResetMessage, SystemInfoMessage, kNavOffsetsMessageType,
                                            SonarDataMessage, SonarDataMessage};
    std::vector<uint16_t> types;
    for (const Seen& s : observer.seen) types.push_back(s.type());
    EXPECT_EQ(types, expected);
}

// Speed 100 should give 60 pings a second, so 300 in 5 s, with 300 * 0.03 + 1 = 10 allowed either
// way. At speed 1000 the same 5 s need about 3000 pings, which is what the file holds; a longer
// run would need a longer file.
TEST_F(PlaybackTest, PacingGivesSixTenthsOfTheSpeedInMessagesASecond) {
    writePlayFile("pings.okd", [] {
        Bytes all;
        for (int i = 0; i < 3000; ++i) append(all, pingBytes(SubsystemSideScan0, 0, i, 100));
        return all;
    }());
    struct Case {
        int32_t speed;
        double perSecond;
    } cases[] = {{100, 60}, {10, 6}, {1000, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        observer.seen.clear();
        speed = c.speed;
        play("pings.okd");
        pass();  // the open, with its reset
        // Taken after the opening pass, so that pings already played in it do not count towards
        // the 5 s.
        const size_t before = seenOfType(SonarDataMessage).size();
        pass(250);  // 5 s
        const double played = static_cast<double>(seenOfType(SonarDataMessage).size() - before);
        EXPECT_NEAR(played, c.perSecond * 5, c.perSecond * 5 * 0.03 + 1);
        // The stop makes the next case open the file from its start instead of carrying on in the
        // middle.
        command(PlaybackStop);
        pass();
    }
}

TEST_F(PlaybackTest, TheInputBusNeverHoldsMoreThanAQuarterOfItsCapacity) {
    writePlayFile("pings.okd", pingStream(600));
    // At this speed the pacing alone would allow 100000 * 0.6 * 0.02 = 1200 messages a pass, more
    // than the 800 in the file. The limit that shows is therefore the one of the bus.
    speed = 100000;
    play("pings.okd");
    size_t most = 0;
    for (int i = 0; i < 30; ++i) {
        pass(1, false);  // nobody takes the messages off the bus
        most = std::max<size_t>(most, input.queueLength());
    }
    EXPECT_EQ(most, kInputCapacity / 4);
    const int64_t heldAt = player->bytesRead();
    pass(5, false);
    EXPECT_EQ(player->bytesRead(), heldAt);  // nothing is read while the bus is full
    // These passes drain the bus again. That all 600 pings arrive shows that being held back
    // delays messages but loses none.
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));
    EXPECT_EQ(seenOfType(SonarDataMessage).size(), 600u);
}

TEST_F(PlaybackTest, PauseResumesAtTheSameByteAndStopThenPlayStartsAgainFromTheFirst) {
    writePlayFile("pings.okd", pingStream(200));
    speed = 100;  // 1 or 2 pings a pass
    play("pings.okd");
    pass(10);
    command(PlaybackPause);
    // The pause takes effect in a pass, so the position and the count are read only after this
    // one.
    pass();
    const int64_t at = player->bytesRead();
    const size_t count = observer.seen.size();
    ASSERT_GT(count, 2u);
    pass(20);
    EXPECT_EQ(player->bytesRead(), at);
    EXPECT_EQ(observer.seen.size(), count);
    // A paused playback still reports the playing state; only the position and the messages stand
    // still.
    EXPECT_EQ(player->playbackState(), StorageStatus::kPlaybackPlaying);

    command(PlaybackPlay);
    pass(3);
    ASSERT_GT(observer.seen.size(), count);
    EXPECT_EQ(resets(), 1u);  // resumed, not reopened
    const Bytes stream = pingStream(200);
    const Walk w = walkOkd(stream);
    // The first message after the pause is the one that followed the last before it.
    size_t index = count - 1;  // records read before the pause (the reset aside)
    // The count includes the reset, so with 13 messages seen, 12 records were read, and the next
    // one is records[12], which must be seen[13].
    const auto& r = w.records[index];
    EXPECT_EQ(observer.seen[count].bytes,
              Bytes(stream.begin() + static_cast<long>(r.offset),
                    stream.begin() + static_cast<long>(r.offset + 16 + r.bodySize)));

    command(PlaybackStop);
    pass();
    EXPECT_EQ(player->playbackState(), StorageStatus::kPlaybackLive);
    EXPECT_TRUE(status().playbackFileName.empty());
    observer.seen.clear();
    // Only the command changes here. The directory and file name are still in the control from
    // play(), which is enough to open the file again.
    command(PlaybackPlay);
    pass(2);
    ASSERT_GE(observer.seen.size(), 2u);
    EXPECT_EQ(observer.seen[0].type(), BathyResetMessage);
    EXPECT_EQ(observer.seen[1].bytes, Bytes(stream.begin(), stream.begin() + 16 + w.records[0].bodySize));
}

// Play after a pause resumes only when the file is still the same one. With another name the new
// file is opened with its own reset, and its first ping has mark 500 where one.okd began at 100.
TEST_F(PlaybackTest, PlayWithAnotherFileWhilePausedStartsThatFile) {
    writePlayFile("one.okd", pingStream(50, 100));
    writePlayFile("two.okd", pingStream(50, 500));
    speed = 100;
    play("one.okd");
    pass(5);
    command(PlaybackPause);
    pass();
    observer.seen.clear();
    play("two.okd");
    pass(3);
    ASSERT_GE(observer.seen.size(), 2u);
    EXPECT_EQ(observer.seen[0].type(), BathyResetMessage);
    EXPECT_EQ(markOf(observer.seen[1].bytes), 500u);
    EXPECT_EQ(status().playbackFileName, folder + "\\two.okd");
}

TEST_F(PlaybackTest, LoopingPlaysTheFileAgainFromItsFirstByteWithANewReset) {
    const Bytes file = pingStream(3);
    writePlayFile("loop.okd", file);
    play("loop.okd", [](StorageControl& c) { c.loopPlayback = 1; });
    pass(20);
    EXPECT_GE(resets(), 3u);
    EXPECT_EQ(player->playbackState(), StorageStatus::kPlaybackPlaying);
    // Every round is the reset and then the whole file.
    const size_t perRound = 1 + walkOkd(file).records.size();
    // A round is five messages here: the reset and four records. The passes may stop in the middle
    // of a round, so the condition leaves an incomplete last one out.
    for (size_t i = 0; i + perRound <= observer.seen.size(); i += perRound) {
        EXPECT_EQ(observer.seen[i].type(), BathyResetMessage);
        Bytes round;
        for (size_t k = 1; k < perRound; ++k) append(round, observer.seen[i + k].bytes);
        EXPECT_EQ(round, file);
    }
}

// The middle file alone carries offsets, which shows both that they are taken during the list and
// that the configured ones return when the list is over.
TEST_F(PlaybackTest, APlayListPlaysItsFilesInOrderSettlesAtTheEndAndStartsAgain) {
    nav.settings.keepConfiguredOffsets = 0;
    Bytes b = offsetsRecord(7.0f);
    append(b, pingStream(2, 200));
    writePlayFile("a.okd", pingStream(2, 100));
    writePlayFile("b.okd", b);
    writePlayFile("c.okd", pingStream(2, 300));
    auto list = [](StorageControl& c) {
        c.playListMode = 1;
        c.playList[0] = "a.okd";
        c.playList[1] = "b.okd";
        c.playList[2] = "c.okd";
        c.playListIndex = 0;
    };
    play("a.okd", list);
    bool offsetsFromFileSeen = false;
    for (int i = 0; i < 500 && player->playbackState() != StorageStatus::kPlaybackEnded; ++i) {
        pass();
        offsetsFromFileSeen = offsetsFromFileSeen || nav.settings.activeOffsets[0] == 7.0f;
    }
    ASSERT_EQ(player->playbackState(), StorageStatus::kPlaybackEnded);
    EXPECT_TRUE(offsetsFromFileSeen);
    EXPECT_EQ(nav.settings.activeOffsets, nav.settings.configuredOffsets);  // back once the list ended
    // The recorded offsets are kept apart from the active ones and outlast the playback.
    EXPECT_EQ(nav.settings.recordedOffsets[0], 7.0f);

    // In order, each file after its own reset naming it.
    std::vector<std::string> order;
    std::vector<uint32_t> pings;
    for (const Seen& s : observer.seen) {
        // The body of the reset starts with the file name as a null-terminated string, so it can
        // be read straight from behind the 16-byte header.
        if (s.type() == BathyResetMessage) order.emplace_back(reinterpret_cast<const char*>(s.bytes.data() + 16));
        if (s.type() == SonarDataMessage) pings.push_back(markOf(s.bytes));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a.okd", "b.okd", "c.okd"}));
    EXPECT_EQ(pings, (std::vector<uint32_t>{100, 101, 200, 201, 300, 301}));

    // Settled: no command is published on later passes.
    const int32_t changes = storage.changeCount();
    pass(100);
    EXPECT_EQ(storage.changeCount(), changes);
    EXPECT_EQ(player->playbackState(), StorageStatus::kPlaybackEnded);

    // Play again: the list from its first file.
    observer.seen.clear();
    command(PlaybackPlay);
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackPlaying, 5));
    pass(3);
    ASSERT_FALSE(observer.seen.empty());
    EXPECT_STREQ(reinterpret_cast<const char*>(observer.seen[0].bytes.data() + 16), "a.okd");
}

// The record of 3.0 goes to the recorded offsets and on to the bus, while the active offsets stay
// at the configured 1.5.
TEST_F(PlaybackTest, KeptConfiguredOffsetsNeverChangeButTheRecordedOnesAreKept) {
    nav.settings.keepConfiguredOffsets = 1;
    Bytes file = offsetsRecord(3.0f);
    append(file, pingStream(2));
    writePlayFile("f.okd", file);
    play("f.okd");
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));
    EXPECT_EQ(nav.settings.activeOffsets, nav.settings.configuredOffsets);
    EXPECT_EQ(nav.settings.recordedOffsets[5], 3.0f);
    // The record itself travels on as well.
    EXPECT_EQ(seenOfType(kNavOffsetsMessageType).size(), 1u);
}

TEST_F(PlaybackTest, TheConfiguredOffsetsComeBackOnStopAndOnAnError) {
    nav.settings.keepConfiguredOffsets = 0;
    Bytes good = offsetsRecord(9.0f);
    append(good, pingStream(100));
    writePlayFile("good.okd", good);
    Bytes cut = offsetsRecord(8.0f);
    const Bytes last = pingBytes(SubsystemSideScan0, 0, 1);
    // One byte short of the size its header announces, so the file ends inside its last message
    // and the playback ends in an error.
    append(cut, Bytes(last.begin(), last.end() - 1));
    writePlayFile("cut.okd", cut);

    speed = 100;
    play("good.okd");
    // At speed 100 little more than one message is played in a pass, so the file of 100 pings is
    // still playing when the offsets are checked.
    pass(3);
    EXPECT_EQ(nav.settings.activeOffsets[0], 9.0f);
    command(PlaybackStop);
    pass();
    EXPECT_EQ(nav.settings.activeOffsets, nav.settings.configuredOffsets);

    play("cut.okd");
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackError));
    // Shows that the record was taken before the error came; otherwise the unchanged active
    // offsets below would prove nothing.
    EXPECT_EQ(nav.settings.recordedOffsets[0], 8.0f);
    EXPECT_EQ(nav.settings.activeOffsets, nav.settings.configuredOffsets);
}

// Of the five messages only the system info and the last ping reach the bus. The reflection
// coefficients and the two unusable pings are held back, and the playback still runs to a normal
// end.
TEST_F(PlaybackTest, SpecialMessages) {
    Bytes file = messageBytes(SystemInfoMessage, 100, 1);
    append(file, messageBytes(ReflectionCoefficientMessage, kReflectionCoefficientBodySize, 2));
    append(file, pingBytes(SubsystemSideScan0, 0, 3, 50));  // too few samples
    Bytes shortPing = pingBytes(SubsystemSideScan0, 0, 4, 200);
    const uint32_t cut = kSonarDataHeaderSize + 100;
    // Bytes 12 to 15 of the message header hold the body size. It is set to the shortened length
    // so that the next message begins where the player expects it; the sonar header still
    // announces 200 samples, 400 bytes, with only 100 bytes behind it.
    std::memcpy(shortPing.data() + 12, &cut, 4);
    shortPing.resize(16 + cut);  // announces more samples than it holds
    append(file, shortPing);
    append(file, pingBytes(SubsystemSideScan0, 0, 5));
    writePlayFile("s.okd", file);
    const int32_t before = systemInfo.changeCount();
    play("s.okd");
    ASSERT_TRUE(passUntilState(StorageStatus::kPlaybackEnded));
    EXPECT_EQ(seenOfType(SystemInfoMessage).size(), 1u);
    EXPECT_TRUE(seenOfType(ReflectionCoefficientMessage).empty());
    const auto pings = seenOfType(SonarDataMessage);
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(markOf(pings[0]), 5u);
    // Stored while playing, dropped at the end of the file.
    EXPECT_GT(systemInfo.changeCount(), before + 1);
    EXPECT_EQ(systemInfo.copyForRecording(true), nullptr);
}

TEST_F(PlaybackTest, FaultsEndInTheRightStateAndNeverPostAMessageWithoutItsMarker) {
    const Bytes a = messageBytes(NmeaTextMessage, 21, 1);
    const Bytes b = pingBytes(SubsystemSideScan0, 0, 2);
    auto joined = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const auto& p : parts) append(all, p);
        return all;
    };
    // A header alone, whose size field is then set to 2,000,000. The player does not believe such
    // a size and looks for the next marker instead, so the 16 header bytes and the 9 bytes of
    // filler after it make the 25 skipped.
    Bytes huge = messageBytes(NmeaTextMessage, 0, 3);
    const uint32_t tooLarge = 2'000'000;
    std::memcpy(huge.data() + 12, &tooLarge, 4);
    struct Case {
        const char* name;
        std::string file;
        bool create;
        Bytes data;
        int32_t state;
        size_t played;  // messages after the reset
        // Counts bytes that belong to no message. In the junk case these are the 5 bytes after the
        // first message and the 3 before the last, 8 in all; a 0x01 or a 0x16 alone does not make
        // a marker. A message cut off at the end of the file adds nothing.
        int64_t skipped;  // bytes passed over, as the status says
    } cases[] = {
        {"exact end", "exact.okd", true, joined({a, b}), StorageStatus::kPlaybackEnded, 2, 0},
        {"junk between", "junk.okd", true, joined({a, Bytes{0, 1, 2, 0x16, 5}, b, Bytes(3, 0x16), a}),
         StorageStatus::kPlaybackEnded, 3, 8},
        {"oversized body", "huge.okd", true, joined({a, huge, Bytes(9, 7), b}), StorageStatus::kPlaybackEnded, 2, 25},
        {"no marker at the start", "nomark.okd", true, joined({Bytes{0, 0}, a, b}), StorageStatus::kPlaybackEnded, 2, 2},
        {"no marker anywhere", "junk.txt", true, Bytes(300, 'x'), StorageStatus::kPlaybackError, 0, 300},
        {"last message cut", "cut.okd", true, joined({a, Bytes(b.begin(), b.end() - 3)}),
         StorageStatus::kPlaybackError, 1, 0},
        {"missing file", "missing.okd", false, {}, StorageStatus::kPlaybackError, 0, 0},
        {"empty file", "empty.okd", true, {}, StorageStatus::kPlaybackEnded, 0, 0},
        {"XTF opens and plays nothing", "x.XTF", true, joined({a, b}), StorageStatus::kPlaybackPlaying, 0, 0},
        // Nobody writes into it: a blocking open would hold the displayBus worker for good.
        {"a FIFO", "fifo.okd", false, {}, StorageStatus::kPlaybackError, 0, 0},
    };
    // The FIFO has to exist before its case runs, since that case creates no file of its own.
    ASSERT_EQ(::mkfifo(path("fifo.okd").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.create) writePlayFile(c.file, c.data);
        observer.seen.clear();
        play(c.file);
        pass(30);
        EXPECT_EQ(player->playbackState(), c.state);
        EXPECT_EQ(status().playbackState, c.state);
        EXPECT_EQ(status().playbackBytesSkipped, c.skipped);
        // An ended or failed playback is stopped by the player itself: no window needs to
        // see it for the rest of the program to stop counting a playback.
        const bool over = c.state != StorageStatus::kPlaybackPlaying;
        EXPECT_EQ(storage.getStorageControl().playbackCommand, over ? PlaybackStop : PlaybackPlay);
        EXPECT_EQ(storage.isPlayback(), !over);
        // The reset is posted even when the file is missing or cannot be played, so there is one
        // message in these cases too.
        ASSERT_EQ(observer.seen.size(), 1 + c.played);
        EXPECT_EQ(observer.seen[0].type(), BathyResetMessage);
        for (const Seen& s : observer.seen) {
            EXPECT_EQ(s.bytes[0], 0x01);
            EXPECT_EQ(s.bytes[1], 0x16);
            EXPECT_EQ(s.source, MessageSourcePlayback);
        }
        // After an end or an error the command is already stop, but storing it again still counts
        // as a change of the control, and that takes the player from its final state back to live.
        command(PlaybackStop);
        pass();
        EXPECT_EQ(player->playbackState(), StorageStatus::kPlaybackLive);
    }
}

// The list index travels in byte 9 of the message header. The reset and the sentences carry it as
// well as the pings, so the check runs over all messages seen.
TEST_F(PlaybackTest, TheSequenceByteCarriesTheListIndexWhenNamesAreMatched) {
    writePlayFile("a.okd", pingStream(2));
    play("a.okd", [](StorageControl& c) {
        c.playListMode = 1;
        c.matchNames = 1;
        c.playList[0] = "x.okd";
        c.playList[1] = "a.okd";
        c.playListIndex = 1;
    });
    pass(5);
    ASSERT_GT(observer.seen.size(), 1u);
    for (const Seen& s : observer.seen) EXPECT_EQ(s.bytes[9], 1);
}

}  // namespace
}  // namespace qv::test

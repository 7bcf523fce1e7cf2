// The XTF writer in the recorder: which file each pair and trace goes to per model, the file
// header of every new file, the ping records and their padding, a new set on a changed sample
// count, survey notes, and what is not written. Every file is read back by the test-only
// walker.
#include <gtest/gtest.h>

#include "common/messages/ByteFields.h"
#include "tests/recording/xtf/XtfFixture.h"

namespace qv::test {
namespace {

using bytes::getLe;

TEST_F(XtfTest, DualFrequencyPairsGoToTheirOwnFilesEachWithItsHeader) {
    startXtf();
    for (uint32_t ping = 1; ping <= 3; ++ping) {
        pair(SubsystemSideScan0, 1024, ping);
        pair(SubsystemSideScan1, 800, ping);
    }
    finish();
    EXPECT_EQ(files(), (std::vector<std::string>{"Line.okd", "LineH.xtf", "LineL.xtf"}));

    const XtfFile low = walk("LineL.xtf");
    ASSERT_TRUE(low.whole) << low.problem;
    EXPECT_EQ(low.noteString, "SN: 0  Sidescan data");
    EXPECT_EQ(low.sonarChannels, 2);
    EXPECT_EQ(low.chanInfo[0].name, "port low");
    EXPECT_EQ(low.chanInfo[0].samples, 1024u);
    EXPECT_TRUE(low.otherChanInfosZero);
    ASSERT_EQ(low.count(0), 3);
    for (const XtfRecord& r : low.records) {
        EXPECT_EQ(r.size, 4544u);  // x = 4480, a multiple of 64: the padding is 64 bytes
        for (size_t k = r.size - 64; k < r.size; ++k) ASSERT_EQ(r.bytes[k], 0);
        ASSERT_EQ(r.channels.size(), 2u);
        EXPECT_EQ(r.channels[0].number, 0);
        EXPECT_EQ(r.channels[1].number, 1);
        // The port side from its last sample to its first, the starboard side in order.
        EXPECT_EQ(r.channels[0].data.front(), 1023 % 1000);
        EXPECT_EQ(r.channels[0].data.back(), 0);
        EXPECT_EQ(r.channels[1].data[5], 5);
    }
    EXPECT_EQ(getLe<uint32_t>(low.records[2].bytes, 28), 3u);

    const XtfFile high = walk("LineH.xtf");
    ASSERT_TRUE(high.whole) << high.problem;
    EXPECT_EQ(high.chanInfo[0].name, "port high");
    EXPECT_EQ(high.chanInfo[1].name, "starboard high");
    EXPECT_EQ(high.chanInfo[0].samples, 800u);
    EXPECT_EQ(high.count(0), 3);
}

TEST_F(XtfTest, OnTheMultiplexedModelEveryFrequencySharesThePlainFile) {
    useType(1);
    startXtf();
    pair(SubsystemSideScan1, 600);
    pair(SubsystemSideScan0, 600);
    pair(SubsystemSideScan2, 600);
    finish();
    EXPECT_FALSE(exists("LineL.xtf"));
    const XtfFile f = walk("Line.xtf");
    ASSERT_TRUE(f.whole) << f.problem;
    EXPECT_EQ(f.noteString, "SN: 0  Ombrel-MPX data");
    EXPECT_EQ(f.chanInfo[0].name, "port 270");
    ASSERT_EQ(f.count(0), 3);
    for (const XtfRecord& r : f.records) {
        EXPECT_EQ(r.channels[0].number, 0);
        EXPECT_EQ(r.channels[1].number, 1);
    }
}

TEST_F(XtfTest, SubBottomTracesGoToThePlainFileAndOtherChannelsOnlyWhereAXtfIsRecorded) {
    useType(5);
    startXtf();
    trace(samplePing(SubsystemSubBottom, 0, 1050));
    // Channel 1 on a model that records no "A.xtf": nothing is made of it.
    trace(samplePing(SubsystemSubBottom, 1, 1050));
    finish();
    EXPECT_FALSE(exists("LineA.xtf"));
    const XtfFile f = walk("Line.xtf");
    ASSERT_TRUE(f.whole) << f.problem;
    EXPECT_EQ(f.noteString, "SN: 0  SB data");
    EXPECT_EQ(f.sonarChannels, 1);
    EXPECT_EQ(f.chanInfo[0].name, "subbottom");
    ASSERT_EQ(f.records.size(), 1u);
    const XtfRecord& r = f.records[0];
    EXPECT_EQ(r.size, 2432u);  // 256 + 64 + 2100 bytes of data and 12 zero bytes
    EXPECT_EQ(r.channelsToFollow, 1);
    for (size_t k = 2420; k < 2432; ++k) EXPECT_EQ(r.bytes[k], 0);
    EXPECT_EQ(r.channels[0].data[999], 999);

    // The dual-frequency sub-bottom model records the other channel into "A.xtf".
    useType(49);
    record("Dual", [](StorageControl& c) {
        c.kindActive[KindXtf] = 1;
        c.kindActive[KindXtfA] = 1;
    });
    idle();
    trace(samplePing(SubsystemSubBottom, 1, 300));
    finish();
    const XtfFile a = walk("DualA.xtf");
    ASSERT_TRUE(a.whole) << a.problem;
    ASSERT_EQ(a.records.size(), 1u);
    EXPECT_EQ(a.records[0].channels[0].number, 1);
}

TEST_F(XtfTest, UnequalSidesArePaddedAndShortBodiesAreNotWritten) {
    startXtf();
    // Full sides first, so that what the shorter sides leave open would show their samples if
    // it were not cleared.
    const auto full = [](uint32_t i) { return static_cast<int>(i % 1000) + 1; };
    pair(SubsystemSideScan0, samplePing(SubsystemSideScan0, 0, 1000, 0, full),
         samplePing(SubsystemSideScan0, 1, 1000, 0, full));
    pair(SubsystemSideScan0, samplePing(SubsystemSideScan0, 0, 1000), samplePing(SubsystemSideScan0, 1, 990));
    pair(SubsystemSideScan0, samplePing(SubsystemSideScan0, 0, 995), samplePing(SubsystemSideScan0, 1, 1000));
    // Port samples 1, 2, 3 are stored 3, 2, 1.
    pair(SubsystemSideScan0, samplePing(SubsystemSideScan0, 0, 3, 0, [](uint32_t i) { return i + 1; }),
         samplePing(SubsystemSideScan0, 1, 3, 0, [](uint32_t i) { return i + 1; }));
    SonarMessagePtr shortPort = samplePing(SubsystemSideScan0, 0, 500);
    sonarDataHeader(*shortPort)->setFullSampleCount(600);  // more than the body holds
    pair(SubsystemSideScan0, std::move(shortPort), samplePing(SubsystemSideScan0, 1, 500));
    SonarMessagePtr unknown = samplePing(SubsystemSideScan0, 0, 500);
    sonarDataHeader(*unknown)->dataFormat = 3;
    pair(SubsystemSideScan0, std::move(unknown), samplePing(SubsystemSideScan0, 1, 500));
    finish();
    const XtfFile f = walk("LineL.xtf");
    ASSERT_TRUE(f.whole) << f.problem;
    ASSERT_EQ(f.records.size(), 4u);
    const XtfRecord& r = f.records[1];
    EXPECT_EQ(getLe<uint16_t>(r.bytes, 4), 2);
    ASSERT_EQ(r.channels[1].samples, 1000u);
    EXPECT_EQ(r.channels[0].samples, 1000u);
    for (uint32_t k = 990; k < 1000; ++k) EXPECT_EQ(r.channels[1].data[k], 0) << k;
    EXPECT_EQ(r.channels[1].data[989], 989);
    // 256 + 2 x (64 + 2000) bytes, then 32 bytes of padding, all zero.
    ASSERT_EQ(r.size, 4416u);
    for (size_t k = 4384; k < 4416; ++k) EXPECT_EQ(r.bytes[k], 0) << k;
    const XtfRecord& portShorter = f.records[2];
    ASSERT_EQ(portShorter.channels[0].samples, 1000u);
    EXPECT_EQ(portShorter.channels[0].data[0], 994);  // the far end first
    for (uint32_t k = 995; k < 1000; ++k) EXPECT_EQ(portShorter.channels[0].data[k], 0) << k;
    EXPECT_EQ(f.records[3].channels[0].data, (std::vector<uint16_t>{3, 2, 1}));
    EXPECT_EQ(f.records[3].channels[1].data, (std::vector<uint16_t>{1, 2, 3}));
}

TEST_F(XtfTest, AChangedSampleCountStartsANewSetWhoseHeaderSaysIt) {
    startXtf([](StorageControl& c) { c.newFileOnFormatChange = 1; });
    pair(SubsystemSideScan0, 1500);
    pair(SubsystemSideScan0, 1500);
    pair(SubsystemSideScan0, 3000);
    finish();
    const XtfFile first = walk("LineL.xtf");
    const XtfFile second = walk("Line.001L.xtf");
    ASSERT_TRUE(first.whole && second.whole);
    EXPECT_EQ(first.chanInfo[0].samples, 1500u);
    EXPECT_EQ(first.count(0), 2);
    EXPECT_EQ(second.chanInfo[0].samples, 3000u);
    EXPECT_EQ(second.count(0), 1);

    // Without the option the count may change within a file.
    record("Same", [](StorageControl& c) { c.newFileOnFormatChange = 0; });
    idle();
    pair(SubsystemSideScan0, 1500);
    pair(SubsystemSideScan0, 3000);
    finish();
    EXPECT_EQ(walk("SameL.xtf").count(0), 2);
    EXPECT_FALSE(exists("Same.001L.xtf"));
}

TEST_F(XtfTest, ANoteGoesOnceBeforeTheNextPingOfEachKind) {
    startXtf();
    TarvikKQNTE note;
    note.time = 1'675'734'066;
    note.note = "first";
    writer.notes().put(makeXtfNotesRecord(note));
    note.note = "Survey line 12";
    writer.notes().put(makeXtfNotesRecord(note));  // replaces the first before any ping
    pair(SubsystemSideScan0, 500);
    pair(SubsystemSideScan0, 500);
    finish();
    const XtfFile low = walk("LineL.xtf");
    ASSERT_TRUE(low.whole) << low.problem;
    ASSERT_EQ(low.records.size(), 3u);
    EXPECT_EQ(low.records[0].type, 1);
    EXPECT_EQ(low.records[0].note, "Survey line 12");
    EXPECT_EQ(low.records[1].type, 0);
    EXPECT_EQ(low.records[2].type, 0);

    // "H.xtf" received no ping: the note waits there for the next one.
    record("Next");
    idle();
    pair(SubsystemSideScan1, 500);
    // A note that cannot be made empties every slot.
    note.time = -1;
    writer.notes().put(makeXtfNotesRecord(note));
    pair(SubsystemSideScan1, 500);
    finish();
    const XtfFile high = walk("NextH.xtf");
    ASSERT_EQ(high.records.size(), 3u);
    EXPECT_EQ(high.records[0].note, "Survey line 12");
    EXPECT_EQ(high.count(1), 1);
}

TEST_F(XtfTest, TheLatestSurveyRecordGoesIntoEveryPingHeader) {
    startXtf();
    pair(SubsystemSideScan0, 500);
    TarvikKQSSS s;
    s.time = 1'700'000'000;
    s.eventNumber = 4242;
    s.shipX = 611'000.5;
    writer.surveyRecord().set(s);
    pair(SubsystemSideScan0, 500);
    finish();
    const XtfFile f = walk("LineL.xtf");
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(getLe<uint32_t>(f.records[0].bytes, 24), 0u);
    EXPECT_EQ(getLe<uint32_t>(f.records[1].bytes, 24), 4242u);
    EXPECT_EQ(getLe<double>(f.records[1].bytes, 136), 611'000.5);
}

// The two sides of a pair make one record whatever marked message comes between them; a
// starboard side of another ping completes nothing.
TEST_F(XtfTest, APairIsRecordedWholeWhateverComesBetweenItsSides) {
    startXtf();
    post(samplePing(SubsystemSideScan0, 0, 600, 7), MessageSourceSonarData, DisplayBusPairPort);
    trace(samplePing(SubsystemSubBottom, 0, 500, 7));
    post(samplePing(SubsystemSideScan1, 1, 600, 8), MessageSourceSonarData, DisplayBusPairStarboard);
    post(samplePing(SubsystemSideScan0, 1, 600, 7), MessageSourceSonarData, DisplayBusPairStarboard);
    finish();
    const XtfFile f = walk("LineL.xtf");
    ASSERT_TRUE(f.whole) << f.problem;
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(getLe<uint32_t>(f.records[0].bytes, 28), 7u);
    EXPECT_FALSE(exists("LineH.xtf"));
}

TEST_F(XtfTest, NothingIsWrittenWhileNotRecording) {
    startBus();
    recorder->addWriter(&writer);
    recorder->setMarkedRouter(&route);
    idle();
    pair(SubsystemSideScan0, 500);
    trace(samplePing(SubsystemSubBottom, 0, 500));
    EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace qv::test

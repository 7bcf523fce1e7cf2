// Which lines a click on a side-scan waterfall exports, and what the three message kinds hold.

#include <gtest/gtest.h>

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "display/targetexport/TargetMessages.h"
#include "display/targetexport/WaterfallTargetExport.h"
#include "tests/display/targetexport/TargetTestSupport.h"

namespace qv {
namespace {

using test::bodyValue;
using test::fillEngine;
using test::RecordingSink;

// Clicks are given in window coordinates, so each image row below is offset by this height.
constexpr int kBand = WaterfallEngine::kBandHeight;

// One click and the lines it should select. Rows count down from the newest line, while the
// selection counts ring indexes up from the oldest, so the two run in opposite directions.
struct SelectionCase {
    const char* what;
    int imageRows;
    int clickRow;  // image row (0 = newest)
    int window;
    int oldestRow;  // row of the first line exported
    uint32_t count;
};

// 1000 lines: row r shows ring index 999 - r.
TEST(WaterfallTargetSelection, WindowAroundTheClick) {
    // The newest end is not counted. For a click on row 300 with window 200 the ends are rows 400
    // and 200, and rows 400 to 201 make 200 lines; window 201 moves the newest end to row 199 and
    // adds one. Where the window is held at the top, row 0 is that end, so a 150-row image gives
    // 149 lines.
    const SelectionCase cases[] = {
        {"image under the window: all of it", 150, 40, 200, 149, 149},
        {"middle of a tall image", 600, 300, 200, 400, 200},
        {"near the top: the window from the top row", 600, 50, 200, 200, 200},
        {"near the bottom: the window ending at the bottom", 600, 560, 200, 599, 200},
        {"odd window", 600, 300, 201, 400, 201},
        // One window high: the window stops at the newest row instead of wrapping past it.
        {"image exactly one window high", 200, 199, 200, 199, 199},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        WaterfallEngine engine;
        fillEngine(engine, 300, c.imageRows + kBand, 1000);
        const auto sel = selectWaterfallTarget(engine, c.clickRow + kBand, c.window, false);
        ASSERT_TRUE(sel.has_value());
        EXPECT_EQ(sel->clicked, 999 - c.clickRow);
        // The export starts at the oldest line: row 400, for example, is ring index 599, and the
        // lines that follow have rising indexes.
        EXPECT_EQ(sel->first, 999 - c.oldestRow);
        EXPECT_EQ(sel->count, c.count);
    }
}

TEST(WaterfallTargetSelection, NothingToSelect) {
    WaterfallEngine engine;
    fillEngine(engine, 300, 300, 1000);
    EXPECT_FALSE(selectWaterfallTarget(engine, kBand - 1, 200, false)) << "in the band";
    WaterfallEngine shortImage;
    // Plenty of lines, so it is the image height alone that rules the selection out.
    fillEngine(shortImage, 300, kBand + 39, 1000);
    EXPECT_FALSE(selectWaterfallTarget(shortImage, kBand + 10, 200, false)) << "39 rows";
    WaterfallEngine empty;
    fillEngine(empty, 300, 300, 0);
    EXPECT_FALSE(selectWaterfallTarget(empty, kBand + 10, 200, false)) << "no line";
    WaterfallEngine few;
    // Five lines fill rows 0 to 4, and the click is on row 100.
    fillEngine(few, 300, 300, 5);
    EXPECT_FALSE(selectWaterfallTarget(few, kBand + 100, 200, false)) << "row without a line";
    // Only the newest row has a line: the search for the oldest end reaches it.
    WaterfallEngine one;
    fillEngine(one, 300, 300, 1);
    EXPECT_FALSE(selectWaterfallTarget(one, kBand, 200, false));
}

// One line drawn 8 rows high: the window's two ends fall on it.
void fillTallLines(WaterfallEngine& engine) {
    fillEngine(engine, 300, 300, 1, 1, 8);
}

TEST(WaterfallTargetExport, SettingsGateTheRightButtonExport) {
    WaterfallEngine engine;
    fillEngine(engine, 300, 600 + kBand, 1000);
    struct Gate {
        bool logging;
        int window;
        bool sends;
    };
    // The accepted window runs from 41 to 999 inclusive. Both limits are tested together with the
    // first value outside each, and logging off refuses a window that is otherwise fine.
    for (const Gate g : {Gate{false, 200, false}, Gate{true, 40, false}, Gate{true, 1000, false},
                         Gate{true, 41, true}, Gate{true, 999, true}}) {
        SCOPED_TRACE(testing::Message() << g.logging << " " << g.window);
        RecordingSink sink;
        sendWaterfallTarget(engine, 10, kBand + 300, sink.services(g.logging, g.window));
        EXPECT_EQ(!sink.sent.empty(), g.sends);
    }
    // The survey edition's export ignores target logging and takes the whole image.
    RecordingSink sink;
    // Logging off and a window of 0 would both stop the right button export. The 600 rows give 599
    // pings, the newest end being left out, plus the start and end messages.
    sendWholeViewWaterfallTarget(engine, 10, kBand + 300, sink.services(false, 0));
    ASSERT_EQ(sink.sent.size(), 601u);
    EXPECT_EQ(bodyValue<uint32_t>({sink.sent[0]->body().begin(), sink.sent[0]->body().end()}, 0), 599u);
}

TEST(WaterfallTargetExport, FirstAndLastCoincide) {
    WaterfallEngine engine;
    fillTallLines(engine);
    const auto sel = selectWaterfallTarget(engine, kBand, 41, false);
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->first, 0);
    EXPECT_EQ(sel->count, 0u);
    RecordingSink sink;
    sendWaterfallTarget(engine, 10, kBand, sink.services(true, 41));
    // An empty selection still sends the start and end pair, both with a count of 0, and no ping
    // between them.
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0]->header.type, TargetStartMessage);
    EXPECT_EQ(sink.sent[1]->header.type, TargetEndMessage);
    // Starting from 1 means that the zeros checked below must have come from the messages.
    uint32_t announced = 1, processed = 1;
    std::memcpy(&announced, sink.sent[0]->body().data(), 4);
    std::memcpy(&processed, sink.sent[1]->body().data(), 4);
    EXPECT_EQ(announced, 0u);
    EXPECT_EQ(processed, 0u);
}

TEST(WaterfallTargetExport, SampleIndexUnderTheCursor) {
    WaterfallEngine engine;
    fillEngine(engine, 300, 300, 10, 1);  // starboard: nadir at the left, 100 samples a line
    const WaterfallLine& line = *engine.ringLine(5);
    WaterfallViewState& s = engine.state();
    s.zoom = 2;
    s.scrollOffset = 3;
    // A small zoom is samples per pixel: 10 x 2 + 3 = 23. From the next case on, zoom is a
    // percentage, and 200 means two pixels per sample.
    EXPECT_EQ(waterfallSampleIndex(engine, line, 10), 23);
    s.zoom = 200;
    EXPECT_EQ(waterfallSampleIndex(engine, line, 11), 8);  // trunc(11 / 2) + 3
    // Unclamped this would be 149 + 3 = 152, past the line's 100 samples.
    EXPECT_EQ(waterfallSampleIndex(engine, line, 299), 100) << "beyond the line: its count";
    // Ground display: 0.03 m per sample, bottom at 20 samples (0.6 m), 0.05 m per pixel.
    s.groundDisplay = true;
    s.groundScale = 0.05;
    s.groundOffset = 1;
    // g = 20 x 0.05 + 1 = 2 m, b = 0.6 m: sqrt(4.36) / 0.03 + 0.9 = 70.50 -> 70.
    EXPECT_EQ(waterfallSampleIndex(engine, line, 20), 70);

    WaterfallEngine port;
    fillEngine(port, 300, 300, 10, 0);
    port.state().zoom = 1;
    // The nadir is at the right edge of a port view, so the distance is 300 - 290 = 10 pixels, one
    // sample each.
    EXPECT_EQ(waterfallSampleIndex(port, *port.ringLine(5), 290), 10) << "port: from the right";
}

TEST(TargetMessages, StartBodyFieldsPaletteAndFileText) {
    TargetStartFields f;
    f.pingCount = 7;
    f.pingNumber = 1234;
    f.sampleIndex = 56;
    f.zoom = 3;
    f.soundSpeed = 1487;
    f.groundScale = 0;
    f.systemType = 21;
    f.layback = 2.5f;
    f.navigation.activeOffsets[kOffsetX] = 1.0f;
    f.navigation.activeOffsets[kOffsetAft] = 4.0f;
    f.navigation.activeOffsets[kOffsetStarboard] = -1.5f;
    std::array<uint32_t, 256> palette{};
    // Each colour channel follows a different rule, so swapped channels would show. Entry 10 is
    // 10, 245 and 5, checked in the three 256-byte tables that start at 108, 364 and 620.
    for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i)] = rgb(i, 255 - i, i / 2);
    // The fields hold just a pointer, so the palette has to live until buildTargetStart() has run.
    f.palette = &palette;
    // Longer than the text field on purpose. The field holds 511 characters and a zero, ending at
    // 876 + 512 = 1388, and the last four bytes of the body stay zero.
    f.fileText = std::string(600, 'x');
    SonarMessagePtr m = buildTargetStart(targetMessageHeader(21, 1), f);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->header.marker, kMessageMarker);
    EXPECT_EQ(m->header.version, 16);
    EXPECT_EQ(m->header.session, 240);
    EXPECT_EQ(m->header.commandType, 2);
    EXPECT_EQ(m->header.subsystem, 21);
    EXPECT_EQ(m->header.channel, 1);
    EXPECT_EQ(m->header.type, TargetStartMessage);
    ASSERT_EQ(m->bodySize(), 1392u);
    const std::vector<uint8_t> b(m->body().begin(), m->body().end());
    EXPECT_EQ(bodyValue<uint32_t>(b, 0), 7u);
    EXPECT_EQ(bodyValue<uint32_t>(b, 4), 1234u);
    EXPECT_EQ(bodyValue<int32_t>(b, 8), 56);
    EXPECT_EQ(bodyValue<int32_t>(b, 12), 3);
    EXPECT_EQ(bodyValue<int32_t>(b, 16), 1487);
    EXPECT_EQ(bodyValue<int32_t>(b, 32), 21);
    EXPECT_EQ(b[36], 0) << "not a sub-bottom target";
    EXPECT_EQ(bodyValue<float>(b, 68), 1.0f);
    // 4.0 + 2.5: the layback is added to the aft offset alone, and the other offsets pass through
    // unchanged.
    EXPECT_EQ(bodyValue<float>(b, 100), 6.5f) << "aft offset plus layback";
    EXPECT_EQ(bodyValue<float>(b, 104), -1.5f);
    EXPECT_EQ(b[108 + 10], 10);
    EXPECT_EQ(b[364 + 10], 245);
    EXPECT_EQ(b[620 + 10], 5);
    EXPECT_EQ(b[876], 'x');
    EXPECT_EQ(b[876 + 510], 'x');
    EXPECT_EQ(b[876 + 511], 0) << "cut to 511 characters";
    for (size_t i = 1388; i < 1392; ++i) EXPECT_EQ(b[i], 0);
}

TEST(TargetMessages, FileTextFollowsRecordingThenPlayback) {
    StorageControl c;
    c.recordFileName = "Rec1";
    c.playbackFile = "Play1.okd";
    c.recordCommand = RecordCommandRecord;
    // With no current record name, the requested file name stands in for it.
    EXPECT_EQ(targetFileText(c), "Rec1") << "the recorder has not named the recording yet";
    c.currentRecordName = "Rec1";
    EXPECT_EQ(targetFileText(c), "Rec1");
    // A date-and-time name: the record file name stays empty.
    c.recordFileName.clear();
    c.currentRecordName = "20261215190307";
    EXPECT_EQ(targetFileText(c), "20261215190307");
    // currentRecordName keeps its old value, so the next checks show that a stopped recorder's
    // name no longer counts and the playback file is used.
    c.recordCommand = RecordCommandStop;
    for (int32_t command : {1, 3}) {
        c.playbackCommand = command;
        EXPECT_EQ(targetFileText(c), "Play1.okd");
    }
    c.playbackCommand = PlaybackStop;
    EXPECT_EQ(targetFileText(c), "");
}

TEST(TargetMessages, PingHeaderRewrittenAndSamplesWidened) {
    // The format, weighting and reserved words are given nonzero values so that the rewriting is
    // visible: the first two come out as 0, and the word at 232 becomes the ping's bottom sample,
    // 3.
    SonarDataHeader h{};
    h.pingNumber = 77;
    h.traceChannel = 9;
    h.dataFormat = 0x0102;
    h.weightingFactor = 5;
    h.reserved232 = 1234;
    // 200 and 255 would turn negative if the bytes were widened as signed values.
    const uint8_t values[] = {0, 1, 200, 255};
    // The ping points at the header and the samples, so both must outlive the build. The 1u
    // replaces the header's channel word 9.
    TargetPing p{&h, values, 1u, 3};
    SonarMessagePtr m = buildTargetPing(targetMessageHeader(20, 1), p);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->header.type, SonarDataMessage);
    ASSERT_EQ(m->bodySize(), 240u + 8u);
    const std::vector<uint8_t> b(m->body().begin(), m->body().end());
    EXPECT_EQ(bodyValue<uint32_t>(b, 8), 77u);
    EXPECT_EQ(bodyValue<uint32_t>(b, 12), 1u);
    EXPECT_EQ(bodyValue<uint16_t>(b, 34), 0u);
    EXPECT_EQ(bodyValue<int16_t>(b, 168), 0);
    EXPECT_EQ(bodyValue<int32_t>(b, 232), 3);
    EXPECT_EQ(bodyValue<uint16_t>(b, 240), 0u);
    EXPECT_EQ(bodyValue<uint16_t>(b, 242), 1u);
    EXPECT_EQ(bodyValue<uint16_t>(b, 244), 200u);
    EXPECT_EQ(bodyValue<uint16_t>(b, 246), 255u);
    // The sub-bottom form keeps the header's channel word.
    p.traceChannel.reset();
    m = buildTargetPing(targetMessageHeader(0, 0), p);
    EXPECT_EQ(sonarDataHeader(*m)->traceChannel, 9u);
}

}  // namespace
}  // namespace qv

/*
 * Checks how the bathymetric binning store turns file text, edited fields and message bodies into
 * checked values, and what it posts on the command bus. Tests write a section through the fixture,
 * load it into a store built on the shared app object, and compare fields, change count and flags.
 * Values derived from others, such as the swath width from the bin size, are checked along with
 * them. The message test steps the bus by hand, so posting and dispatch happen in a fixed order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "tests/core/settings/SettingsFixture.h"

namespace qv {
namespace {

// Keeps the bytes and source of every message the bus dispatches.
struct Recorder : MessageObserver {
    // The bytes are copied out, so the checks can read them after the bus has let go of the
    // message. Both lists grow in the same call, which keeps sources[i] paired with posted[i].
    void process(const SonarMessage* message, int32_t source, int32_t) override {
        if (!message) return;  // idle pass
        auto bytes = message->wireBytes();
        posted.emplace_back(bytes.begin(), bytes.end());
        sources.push_back(source);
    }
    std::vector<std::vector<uint8_t>> posted;
    std::vector<int32_t> sources;
};

// Dispatches everything queued on a bus driven by hand.
void drain(MessageProcessor& bus) {
    while (bus.queueLength() > 0) bus.step();
}

class BathyBinningSettingsTest : public test::SettingsFixture {};

// Writes in the host's byte order; memcpy copes with offsets that are not aligned for a float. The
// caller must leave four bytes from at onwards, as nothing here checks the range or grows the
// vector.
void putF(std::vector<uint8_t>& b, size_t at, float v) {
    std::memcpy(&b[at], &v, 4);
}
void putI(std::vector<uint8_t>& b, size_t at, int32_t v) {
    std::memcpy(&b[at], &v, 4);
}

TEST_F(BathyBinningSettingsTest, LoadAppliesTheRules) {
    struct Case {
        const char* text;
        int method;
        float binSize, swath, angleBin, gate;
        int enableGate, waterColumn;
    };
    // The swath is 800 times the bin size: 0.025 gives 20, 0.3 gives 240 and 4 gives 3200. A
    // refused value goes to its default, not to the nearest limit, so bin size 5 loads as 0.3 and
    // gate 25 as 10, while 4 and 24 are still accepted.
    const Case cases[] = {
        {"", 1, 0.3f, 240, 0.5f, 10, 0, 1},
        {"binningMethod=2\ndistanceBinSize=0.025\nangleBinSize=0.25\nmaxSwathGate=24\n"
         "EnableMaxSwathGate=1\nWaterColumnFilter=0\n",
         2, 0.025f, 20, 0.25f, 24, 1, 0},
        {"binningMethod=0\ndistanceBinSize=5\nangleBinSize=2.5\nmaxSwathGate=1.5\n"
         "EnableMaxSwathGate=2\nWaterColumnFilter=7\n",
         1, 0.3f, 240, 0.5f, 10, 0, 1},
        {"binningMethod=3\ndistanceBinSize=4\nangleBinSize=0.2\nmaxSwathGate=25\n", 1, 4, 3200,
         0.5f, 10, 0, 1},
        {"binningMethod=-1\ndistanceBinSize=nan\n", 1, 0.3f, 240, 0.5f, 10, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        useFile(std::string("[BathyBinning]\n") + c.text);
        BathyBinningSettings s{app};
        // Set ahead of start, because the swath limits are taken from it by the time start
        // returns: 150 / 2 = 75 on each side.
        s.setSwathWidthSource([] { return 150.0f; });
        s.start();
        EXPECT_EQ(s.binningMethod, c.method);
        EXPECT_FLOAT_EQ(s.distanceBinSize, c.binSize);
        EXPECT_FLOAT_EQ(s.swathWidth, c.swath);
        EXPECT_FLOAT_EQ(s.angleBinSize, c.angleBin);
        EXPECT_FLOAT_EQ(s.maxSwathGate, c.gate);
        EXPECT_EQ(s.EnableMaxSwathGate, c.enableGate);
        EXPECT_EQ(s.WaterColumnFilter, c.waterColumn);
        EXPECT_FLOAT_EQ(s.maxRangeDisplay, 200);
        EXPECT_FLOAT_EQ(s.swathLimitPort, 75);
        EXPECT_FLOAT_EQ(s.swathLimitStbd, 75);
        EXPECT_FLOAT_EQ(s.angleLimitPort, 100);
        EXPECT_FLOAT_EQ(s.angleLimitStbd, 100);
        EXPECT_EQ(s.changeCount, 1);
        // An equality, not a bit test: no other flag may be left set.
        EXPECT_EQ(s.flags, BathyBinningSettings::kStarted | BathyBinningSettings::kLoaded);
    }
}

TEST_F(BathyBinningSettingsTest, SaveAndLoadRoundTrip) {
    BathyBinningSettings a{app};
    a.loadSettings();
    a.binningMethod = 2;
    a.AutoDistanceBinningDepth = 1;
    a.distanceBinSize = 1.5f;
    a.angleBinSize = 1.25f;
    a.maxSwathGate = 12;
    a.EnableMaxSwathGate = 1;
    a.WaterColumnFilter = 0;
    a.saveSettings();
    EXPECT_EQ(fileValue("BathyBinning", "distanceBinSize"), "1.500000");
    // A second store, so the edited values must have come through the file. The swath width was
    // not set on the first one; 1.5 * 800 gives the 1200.
    BathyBinningSettings b{app};
    b.loadSettings();
    EXPECT_EQ(b.binningMethod, 2);
    EXPECT_EQ(b.AutoDistanceBinningDepth, 1);
    EXPECT_FLOAT_EQ(b.distanceBinSize, 1.5f);
    EXPECT_FLOAT_EQ(b.swathWidth, 1200);
    EXPECT_FLOAT_EQ(b.angleBinSize, 1.25f);
    EXPECT_FLOAT_EQ(b.maxSwathGate, 12);
    EXPECT_EQ(b.EnableMaxSwathGate, 1);
    EXPECT_EQ(b.WaterColumnFilter, 0);
}

TEST_F(BathyBinningSettingsTest, MarkChangedOnABathymetricTypePostsOneMessage) {
    Recorder recorder;  // outlives the bus
    MessageProcessor commandBus("commandBus");
    ASSERT_TRUE(commandBus.start(4, MessageProcessor::WorkerMode::Manual));
    commandBus.addObserver(&recorder);
    BathyBinningSettings s{app};
    s.setCommandBus(&commandBus);
    s.setSwathWidthSource([] { return 300.0f; });
    useFile(
        "[BathyBinning]\nbinningMethod=2\ndistanceBinSize=0.5\nangleBinSize=1\n"
        "maxSwathGate=20\nEnableMaxSwathGate=1\nWaterColumnFilter=1\n");
    s.loadSettings();

    // The change is counted for type 0 although nothing is posted. The empty list also shows that
    // the load above queued nothing.
    app.systemType = SystemType{0};
    s.markChanged();
    drain(commandBus);
    EXPECT_TRUE(recorder.posted.empty()) << "no bathymetry, nothing sent";
    EXPECT_EQ(s.changeCount, 2);

    app.systemType = SystemType{27};
    s.markChanged();
    drain(commandBus);
    EXPECT_EQ(s.changeCount, 3);
    ASSERT_EQ(recorder.posted.size(), 1u);
    EXPECT_EQ(recorder.sources[0], 3);

    // A 16-byte header and a 64-byte body, whose length stands at header byte 12. Body bytes not
    // written below, such as the first four and the last eight, must be zero.
    std::vector<uint8_t> expected(80, 0);
    const uint8_t header[16] = {0x01, 0x16, 16, 0, 0x5B, 0x1B, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0};
    std::memcpy(expected.data(), header, 16);
    putI(expected, 16 + 4, 2);
    // The bin size gives 0.5 * 800 = 400, which appears here as an integer and at offset 16 as a
    // float.
    putI(expected, 16 + 8, 400);
    putF(expected, 16 + 12, 0.5f);
    putF(expected, 16 + 16, 400.0f);
    putF(expected, 16 + 20, 1.0f);
    putF(expected, 16 + 24, 200.0f);
    // Half of the 300 from the swath source goes to each side.
    putF(expected, 16 + 28, 150.0f);
    putF(expected, 16 + 32, 150.0f);
    putF(expected, 16 + 36, 100.0f);
    putF(expected, 16 + 40, 100.0f);
    putF(expected, 16 + 44, 20.0f);
    putI(expected, 16 + 48, 1);
    putI(expected, 16 + 52, 1);
    EXPECT_EQ(recorder.posted[0], expected);

    // A bus that does not take the message: it is freed, not leaked.
    const int64_t live = liveMessageCount();
    commandBus.stop();
    // send returns the refusal to its caller; markChanged gives no result here, so the live count
    // has to show what became of its message.
    EXPECT_FALSE(s.send());
    s.markChanged();
    EXPECT_EQ(liveMessageCount(), live);
    EXPECT_EQ(recorder.posted.size(), 1u);
}

TEST_F(BathyBinningSettingsTest, SetFromMessageTakesTheFieldsUnderTheSameRules) {
    BathyBinningSettings s{app};
    s.loadSettings();
    s.AutoDistanceBinningDepth = 1;
    // The body alone, without the 16-byte header; the field offsets are those of the posted
    // message.
    std::vector<uint8_t> body(64, 0);
    putI(body, 4, 2);
    putF(body, 12, 2.0f);
    putF(body, 16, 1600.0f);
    putF(body, 20, 1.5f);
    putF(body, 24, 250.0f);
    putF(body, 28, 40.0f);
    putF(body, 32, std::nanf(""));
    putF(body, 36, 80.0f);
    putF(body, 40, 85.0f);
    putF(body, 44, 30.0f);
    putI(body, 48, 1);
    putI(body, 52, 0);
    // Taken before the call, since the NaN at offset 32 must leave this field alone while its
    // neighbours change.
    const float stbdBefore = s.swathLimitStbd;
    EXPECT_TRUE(s.setFromMessage(body));
    EXPECT_EQ(s.binningMethod, 2);
    EXPECT_FLOAT_EQ(s.distanceBinSize, 2.0f);
    EXPECT_FLOAT_EQ(s.swathWidth, 1600.0f);
    EXPECT_FLOAT_EQ(s.angleBinSize, 1.5f);
    EXPECT_FLOAT_EQ(s.maxRangeDisplay, 250.0f);
    EXPECT_FLOAT_EQ(s.swathLimitPort, 40.0f);
    EXPECT_FLOAT_EQ(s.swathLimitStbd, stbdBefore) << "not a number: kept";
    EXPECT_FLOAT_EQ(s.angleLimitPort, 80.0f);
    EXPECT_FLOAT_EQ(s.angleLimitStbd, 85.0f);
    EXPECT_FLOAT_EQ(s.maxSwathGate, 10.0f) << "30 is outside 2..24";
    EXPECT_EQ(s.EnableMaxSwathGate, 1);
    EXPECT_EQ(s.WaterColumnFilter, 0);
    EXPECT_EQ(s.AutoDistanceBinningDepth, 1) << "not in the message";
    EXPECT_EQ(s.changeCount, 2);

    // The last field starts at 52 and takes four bytes, so 56 bytes are needed. With 55 the body
    // is refused and the change count stays put.
    EXPECT_FALSE(s.setFromMessage(std::span<const uint8_t>(body.data(), 55)));
    EXPECT_EQ(s.changeCount, 2);
}

}  // namespace
}  // namespace qv

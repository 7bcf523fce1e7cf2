/*
 * Drives a side-scan pairer with hand-built port and starboard messages and checks two outputs:
 * the copies that reach the display bus, with their marks, and the display records made from
 * completed pairs. The bus runs in manual mode, so each test adds sides, drains the queue and only
 * then looks at what the recorder kept. Teardown compares the number of live messages with the
 * count taken at setup, so a copy left behind by any path fails the test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/bus/DisplayBusMarks.h"
#include "core/bus/MessageProcessor.h"
#include "display/processing/SideScanPairer.h"
#include "tests/display/processing/ProcessingFixture.h"

namespace qv {
namespace {

constexpr int kChannel = 2;

// Keeps every message the displayBus dispatches, as it arrived, with its mark.
struct BusRecorder : MessageObserver {
    // The message is copied so that the tests can inspect it after the dispatch is over. Returning
    // on null before either push keeps both vectors the same length.
    void process(const SonarMessage* m, int32_t, int32_t extra) override {
        if (!m) return;
        messages.push_back(copyMessage(*m));
        marks.push_back(extra);
    }
    // Entry i here and entry i of marks come from the same dispatch.
    std::vector<SonarMessagePtr> messages;
    std::vector<int32_t> marks;
};

class SideScanPairerTest : public test::ProcessingFixture {
protected:
    void SetUp() override {
        ProcessingFixture::SetUp();
        // Taken before the test creates any message, as the baseline for the leak check in
        // TearDown.
        baseMessages = liveMessageCount();
        bus.addObserver(&recorder);
        ASSERT_TRUE(bus.start(100, MessageProcessor::WorkerMode::Manual));
        // Matches what side() builds: subsystem 20, with channel 0 as port and channel 1 as
        // starboard.
        configure(kChannel, [](DisplayChannelSettings& s) {
            s.pairFlag = 1;
            s.subsystemCode = 20;
            s.sonarChannel = 0;
        });
        processor = makeProcessor(kChannel);
    }
    void TearDown() override {
        // The order matters for the count below: flush queues a side still held, drain hands it to
        // the recorder, and clearing the recorder releases the last copies.
        pairer.flush();
        drain();
        recorder.messages.clear();
        recorder.marks.clear();
        EXPECT_EQ(liveMessageCount(), baseMessages) << "every copy was freed";
        ProcessingFixture::TearDown();
    }
    // A received side: sonar channel, ping number and sample count.
    static SonarMessagePtr side(uint8_t channel, uint32_t ping, uint32_t samples) {
        // Each sample takes two bytes after the header, so 400 samples need 800 bytes beyond it.
        SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 2 * samples, CommandReply);
        m->header.subsystem = 20;
        m->header.channel = channel;
        SonarDataHeader h{};
        h.pingNumber = ping;
        h.setFullSampleCount(samples);
        h.sampleInterval = 40000;
        h.writeTo(m->body());
        for (uint32_t i = 0; i < samples; ++i) {
            // Port runs from 100 to 149 and starboard from 101 to 150, so swapped sides would
            // differ at every sample.
            const int16_t v = static_cast<int16_t>(100 + i % 50 + channel);
            std::memcpy(m->body().data() + kSonarDataHeaderSize + 2 * i, &v, 2);
        }
        return m;
    }
    SideScanPairer::Outcome add(const SonarMessagePtr& m) {
        return pairer.addSide(*processor, 0, *m, MessageSourceSonarData);
    }
    void drain() {
        while (bus.queueLength() > 0) bus.step();
    }
    static std::vector<uint8_t> samplesOf(const SonarMessage& m) {
        auto s = m.body().subspan(kSonarDataHeaderSize);
        return {s.begin(), s.end()};
    }

    int64_t baseMessages = 0;
    MessageProcessor bus{"displayBus"};
    BusRecorder recorder;
    SideScanPairer pairer{&bus};
    std::unique_ptr<DisplayChannelProcessor> processor;
};

TEST_F(SideScanPairerTest, StarboardFirstCompletesWithPortFirst) {
    SonarMessagePtr stbd = side(1, 10, 400), port = side(0, 10, 400);
    EXPECT_EQ(add(stbd), SideScanPairer::Outcome::Held);
    drain();
    EXPECT_TRUE(recorder.messages.empty()) << "a held side waits for its partner";
    EXPECT_EQ(add(port), SideScanPairer::Outcome::Paired);
    drain();
    ASSERT_EQ(recorder.messages.size(), 2u);
    // Port leads on the bus although starboard was added first.
    EXPECT_EQ(recorder.messages[0]->header.channel, 0);
    EXPECT_EQ(recorder.messages[1]->header.channel, 1);
    EXPECT_EQ(samplesOf(*recorder.messages[0]), samplesOf(*port));
    EXPECT_EQ(samplesOf(*recorder.messages[1]), samplesOf(*stbd));
    auto out = records();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->side, 0);
}

TEST_F(SideScanPairerTest, EverySideReachesTheDisplayBusWithAllItsSamples) {
    // The cases the pairing alone would never pass on: a held side replaced by another
    // ping, a side too short to show, and sides of different sizes.
    SonarMessagePtr port10 = side(0, 10, 400), port11 = side(0, 11, 3000),
                    stbd11 = side(1, 11, 2800), shortSide = side(1, 12, 50);
    // Port 11 pushes out the held port 10 and is then held itself, which is why starboard 11 can
    // complete a pair.
    EXPECT_EQ(add(port10), SideScanPairer::Outcome::Held);
    EXPECT_EQ(add(port11), SideScanPairer::Outcome::Replaced);
    EXPECT_EQ(add(stbd11), SideScanPairer::Outcome::Paired);
    EXPECT_EQ(add(shortSide), SideScanPairer::Outcome::PassedOn);
    EXPECT_FALSE(pairer.holding(kChannel));
    drain();

    ASSERT_EQ(recorder.messages.size(), 4u);
    const SonarMessage* expected[] = {port10.get(), port11.get(), stbd11.get(), shortSide.get()};
    // Only the completed pair is marked so: the recorder writes XTF pairs from these marks.
    const int32_t marks[] = {DisplayBusUnmarked, DisplayBusPairPort, DisplayBusPairStarboard, DisplayBusUnmarked};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.marks[i], marks[i]);
        const SonarMessage& got = *recorder.messages[i];
        EXPECT_EQ(got.bodySize(), expected[i]->bodySize());
        EXPECT_EQ(samplesOf(got), samplesOf(*expected[i]));
        // The pair is shown at 2800 samples, yet the bus copy of port 11 must still claim its own
        // 3000.
        EXPECT_EQ(sonarDataHeader(got)->fullSampleCount(),
                  sonarDataHeader(*expected[i])->fullSampleCount());
        EXPECT_EQ(sonarDataHeader(got)->pingNumber, sonarDataHeader(*expected[i])->pingNumber);
    }
    // Ping 10 is not shown; ping 11 is, at the smaller count.
    auto out = records();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->sampleCount, 2800);
    EXPECT_EQ(out[1]->sampleCount, 2800);
}

TEST_F(SideScanPairerTest, FlushPassesOnTheHeldSide) {
    SonarMessagePtr port = side(0, 3, 400);
    add(port);
    EXPECT_TRUE(pairer.holding(kChannel));
    // Flushing only queues the side; the recorder sees it once the bus is drained.
    pairer.flush();
    drain();
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(samplesOf(*recorder.messages[0]), samplesOf(*port));
    EXPECT_EQ(recorder.marks[0], DisplayBusUnmarked) << "a side without its partner is no XTF pair";
    EXPECT_FALSE(pairer.holding(kChannel));
}

}  // namespace
}  // namespace qv

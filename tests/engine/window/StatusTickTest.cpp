/*
 * Steps a status tick by hand and checks what it sends, what it computes and what it returns. A
 * test writes channel counters into the records and source counts into the situation, calls
 * step(), and then looks at the messages caught by the output, at the tick's own records, or at
 * the result with its texts and flags. The tick remembers earlier steps, so whether messages go
 * out and when a rate expires depend on how many steps ran before and what changed between them.
 * The rate calculation is also tested by itself, on rings of arrival times.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/preprocess/BusPreprocessor.h"
#include "core/preprocess/EngineStatusRecords.h"
#include "tests/engine/window/TickFixture.h"

namespace qv::engine::test {
namespace {

class StatusTickTest : public TickFixture {};

TEST_F(StatusTickTest, WithNoDataTheThreeGoOutOnEveryEleventhTickWithZeroCounters) {
    std::vector<int> sentAt;
    for (int t = 1; t <= 33; ++t) {
        // Comparing the count before and after each step gives the tick on which something was
        // sent, and shows that the three messages leave together, not spread over several ticks.
        const size_t before = output.messages.size();
        tick.step();
        if (output.messages.size() != before) {
            sentAt.push_back(t);
            ASSERT_EQ(output.messages.size(), before + 3);
        }
    }
    EXPECT_EQ(sentAt, (std::vector<int>{11, 22, 33}));
    const struct {
        uint16_t type;
        uint32_t body;
    } expected[] = {{EngineStatusMessage, 24}, {EngineCheckStatusMessage, 32}, {EngineSensorStatusMessage, 384}};
    for (size_t i = 0; i < 3; ++i) {
        const SonarMessage& m = *output.messages[i];
        EXPECT_EQ(m.header.type, expected[i].type);
        EXPECT_EQ(m.bodySize(), expected[i].body);
        // The wire form is the body with a 16 byte header before it, so the 24 byte status travels
        // as 40 bytes.
        EXPECT_EQ(m.wireBytes().size(), expected[i].body + 16);
        EXPECT_EQ(m.header.version, 0x90);
        EXPECT_EQ(m.header.session, 1);
        EXPECT_EQ(m.header.commandType, CommandReply);
        EXPECT_EQ(m.header.sequence, 0);
        for (uint8_t b : m.body()) EXPECT_EQ(b, 0);
    }
}

TEST_F(StatusTickTest, WhilePingsAreProcessedStatusAndCheckGoOutEveryTick) {
    for (int t = 1; t <= 5; ++t) {
        // A moved ping counter is enough to send status and check at once. The sensor status does
        // not follow it, and five steps are too few for the eleventh tick to bring it.
        records.statistics[0].processedPings.fetch_add(1);
        tick.step();
        EXPECT_EQ(output.count(EngineStatusMessage), size_t(t));
        EXPECT_EQ(output.count(EngineCheckStatusMessage), size_t(t));
    }
    EXPECT_EQ(output.count(EngineSensorStatusMessage), 0u);
}

TEST_F(StatusTickTest, BodiesAreTheSumsOfTheChannelsAndTheSourceCounts) {
    for (int k = 0; k < kChannelCount; ++k) {
        ChannelStatistics& c = records.statistics[size_t(k)];
        c.processedPings = 100 + k;
        c.partialPings = 10 * k;
        c.detectedAltitudes = 1;
        c.portAngleSets = 2;
        c.starboardAngleSets = 3;
        c.autoThresholdEvents = k;
        c.soundSpeedAgePings = 7;
        c.attitudeAgePings = 8;
    }
    records.statistics[0].lastAltitude = 12.5f;
    // Replaces the 30 that the loop gave channel 3, so the expected sum leaves out 3: 10 times 18
    // is 180, plus 1,000,000,005. The record carries the full sum; only the displayed texts are
    // cut to nine digits.
    records.statistics[3].partialPings = 1'000'000'005;  // the sum goes past 10^9
    for (int i = 0; i < 3; ++i) situation.statistics(SlotGGA).countReceived();
    situation.statistics(SlotGGA).countNotProcessed();
    for (int i = 0; i < 7; ++i) situation.statistics(SlotNMEA).countReceived();
    // Ten arrivals a second apart would give another source a rate of 1.0, so the zero expected
    // below comes from the slot and not from a lack of data.
    for (uint32_t i = 0; i < 10; ++i) situation.statistics(SlotNMEA).addArrival({1000 + i, 0});
    tick.step();  // the processed pings moved: status and check go out; the totals too

    const EngineStatus& s = tick.engineStatus();
    // Taken from channel 0 alone, which holds 100; a sum over the seven channels would be 721.
    EXPECT_EQ(s.processedPings, 100u);
    EXPECT_EQ(s.partialPings, uint32_t(10 * (0 + 1 + 2 + 4 + 5 + 6)) + 1'000'000'005u);
    EXPECT_EQ(s.detectedAltitudes, 7u);
    EXPECT_EQ(s.portAngleSets, 14u);
    EXPECT_EQ(s.starboardAngleSets, 21u);
    EXPECT_FLOAT_EQ(s.lastAltitude, 12.5f);
    const EngineCheckStatus& c = tick.checkStatus();
    EXPECT_EQ(c.autoThresholdEvents, 21u);
    // The channels all hold 7 and the record holds 7, not 49: the two ages are not added up as the
    // event counts are, where 0 to 6 give 21.
    EXPECT_EQ(c.soundSpeedAgePings, 7u);
    EXPECT_EQ(c.attitudeAgePings, 8u);
    const EngineSensorStatistics& e = tick.sensorStatistics();
    EXPECT_EQ(e.sources[SlotGGA].received, 3u);
    EXPECT_EQ(e.sources[SlotGGA].notProcessed, 1u);
    EXPECT_EQ(e.sources[SlotNMEA].received, 7u);
    EXPECT_FLOAT_EQ(e.sources[SlotNMEA].rate, 0.0f) << "NMEA as a whole has no rate";
    for (int k = 22; k < 32; ++k) EXPECT_EQ(e.sources[size_t(k)], SensorSlotStatistics{});

    // The bytes on the wire are these records, and Quorvane files them unchanged.
    ASSERT_EQ(output.messages.size(), 3u);
    EXPECT_EQ(0, std::memcmp(output.messages[0]->body().data(), &s, sizeof s));
    EXPECT_EQ(0, std::memcmp(output.messages[1]->body().data(), &c, sizeof c));
    EXPECT_EQ(0, std::memcmp(output.messages[2]->body().data(), &e, sizeof e));
    EngineStatusRecords quorvane;
    quorvane.setResultsDisplayOpen(true);
    quorvane.setSensorDialogOpen(true);
    BusPreprocessor preprocessor;
    preprocessor.setEngineStatusReceiver(&quorvane);
    for (auto& m : output.messages) preprocessor.preprocess(*m, MessageSourceBathyEngine);
    EXPECT_EQ(0, std::memcmp(quorvane.engineStatus().body.data(), &s, sizeof s));
    EXPECT_EQ(0, std::memcmp(quorvane.engineCheckStatus().body.data(), &c, sizeof c));
    EXPECT_EQ(0, std::memcmp(quorvane.sensorStatus().body.data(), &e, sizeof e));
}

TEST_F(StatusTickTest, CounterTextsAndTheChangedAltitude) {
    records.statistics[0].processedPings = 1'234'567'890u;
    records.statistics[0].lastAltitude = 12.5f;
    records.statistics[0].currentAltitude = 12.5f;
    situation.setManualSoundSpeed(1487.25f);
    situation.setManualSoundSpeedOverride(true);
    StatusTick::Result r = tick.step();
    // The text keeps the last nine digits, so 1,234,567,890 loses its leading 1.
    EXPECT_EQ(r.texts.processedPings, "234567890");
    EXPECT_EQ(r.texts.lastAltitude, " 12.500");
    EXPECT_EQ(r.texts.soundVelocity, "1487.25");
    EXPECT_EQ(r.texts.partialPings, "0");
    EXPECT_FALSE(r.altitudeChanged);
    EXPECT_EQ(situation.lastSoundSpeedTime.load(), -1);
    records.statistics[0].currentAltitude = 0.0f;
    EXPECT_TRUE(tick.step().altitudeChanged);
    // NaN is unequal to itself, so two NaN altitudes count as a change although nothing differs
    // between them.
    records.statistics[0].currentAltitude = std::nanf("");
    records.statistics[0].lastAltitude = std::nanf("");
    EXPECT_TRUE(tick.step().altitudeChanged);
    EXPECT_FALSE(r.close);
    records.closeRequested = true;
    EXPECT_TRUE(tick.step().close);
}

TEST_F(StatusTickTest, AStatusMessageTheQueueRefusesIsFreed) {
    output.refuse = true;
    // Taken before the ticks as the level to return to. Eleven steps are needed because the three
    // messages only go out on the eleventh; with fewer, nothing would be refused and the test
    // would prove nothing.
    const int64_t live = liveMessageCount();
    for (int t = 0; t < 11; ++t) tick.step();
    EXPECT_EQ(liveMessageCount(), live);
}

// Rates from the ring of arrival times.
TEST(SensorRates, FromTheRingOfArrivalTimes) {
    // Fills a ring with evenly spaced arrivals, each split into seconds and milliseconds: from
    // 5000 s in steps of 200 ms, arrival 6 is at 5001 s and 200 ms.
    auto ring = [](uint32_t startSeconds, uint32_t stepMs, int filled) {
        SourceStatistics s;
        for (int i = 0; i < filled; ++i) {
            const uint64_t ms = uint64_t{startSeconds} * 1000 + uint64_t(i) * stepMs;
            s.addArrival({uint32_t(ms / 1000), uint32_t(ms % 1000)});
        }
        return s.snapshot();
    };
    // The rate is the nine gaps between ten arrivals divided by their span: 100 ms apart they span
    // 0.9 s, which gives 10. Of twelve arrivals 200 ms apart the last ten span 1.8 s, which gives
    // 5. Steps of 7 s span 63 s and count as no rate, as do a ring with only nine entries and a
    // span of zero, which could not be divided by.
    struct Row {
        const char* what;
        SourceStatistics::Snapshot snapshot;
        float rate;
    } rows[] = {
        {"ten arrivals 100 ms apart", ring(5000, 100, 10), 10.0f},
        {"ten arrivals a second apart", ring(5000, 1000, 10), 1.0f},
        {"twelve arrivals, the ring holds the last ten", ring(5000, 200, 12), 5.0f},
        {"a ring spanning 60 s or more", ring(5000, 7000, 10), 0.0f},
        {"an empty entry", ring(5000, 100, 9), 0.0f},
        {"all at one time", ring(5000, 0, 10), 0.0f},
    };
    for (const Row& r : rows) EXPECT_FLOAT_EQ(SensorRates::rateOf(r.snapshot), r.rate) << r.what;
}

TEST_F(StatusTickTest, ASourceThatStopsKeepsItsRateFor49TicksAndShowsZeroFromThe50th) {
    SourceStatistics& gga = situation.statistics(SlotGGA);
    for (uint32_t i = 0; i < 10; ++i) {
        gga.countReceived();
        gga.addArrival({7000, i * 100});
    }
    // This step takes in the new messages and is not one of the 49. The source is silent from here
    // on, so the loop and the step after it count 50 ticks without a message.
    tick.step();
    EXPECT_FLOAT_EQ(tick.sensorStatistics().sources[SlotGGA].rate, 10.0f);
    for (int t = 1; t <= 49; ++t) {
        tick.step();
        EXPECT_FLOAT_EQ(tick.sensorStatistics().sources[SlotGGA].rate, 10.0f) << t;
    }
    tick.step();
    EXPECT_FLOAT_EQ(tick.sensorStatistics().sources[SlotGGA].rate, 0.0f);
    // A new message brings it back.
    gga.countReceived();
    // Takes the place of the oldest arrival, so the ring spans 7000.1 s to 7001.0 s and has a
    // usable rate again at the next step.
    gga.addArrival({7001, 0});
    tick.step();
    EXPECT_GT(tick.sensorStatistics().sources[SlotGGA].rate, 0.0f);
}

}  // namespace
}  // namespace qv::engine::test

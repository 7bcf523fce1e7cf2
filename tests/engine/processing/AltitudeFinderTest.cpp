// Altitude detection through worker 0's assembly, on the synthetic interferometric seafloor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/messages/SonarDataHeader.h"
#include "tests/engine/processing/AssemblerFixture.h"

namespace qv::engine::test {
namespace {

using standin::ElementPingGenerator;
using standin::ElementSceneSettings;

class AltitudeTest : public AssemblerFixture {
protected:
    void use(const ElementSceneSettings& s, uint8_t source = 3) {
        scene = s;
        block = blockFor(s);
        block.AltitudeDataSource = source;
        setParameters(block);
    }
    // One ping at the scene's altitude; returns what worker 0 made of it.
    float ping(uint32_t number) {
        feed(ElementPingGenerator(scene).ping(number));
        drain(assembler.nextAngleWorker());
        handedOff.clear();
        return records.statistics[0].currentAltitude.load();
    }
    // Worker 0's assembly afresh, with block b in force: pings 0..n-1 of scene s, what is
    // handed to the angle workers dropped. Returns the records and what the engine sent.
    struct FreshRun {
        EngineRecords records;
        KeptOutput out;
        float altitude() { return records.statistics[0].currentAltitude.load(); }
    };
    std::unique_ptr<FreshRun> runFresh(const ElementSceneSettings& s, const ProcessingParameterBlock& b, uint32_t n) {
        auto run = std::make_unique<FreshRun>();
        PingAssembler a(0, run->records, workers, situation, run->out);
        run->records.channelParameters(0)->block.set(b);
        run->records.assembler(0).setParameters(b);
        const ElementPingGenerator generator(s);
        for (uint32_t p = 0; p < n; ++p) {
            feed(generator.ping(p), &a);
            for (int k = 1; k <= 6; ++k) workers.worker(k).discardQueued();
        }
        return run;
    }
    ElementSceneSettings scene;
    ProcessingParameterBlock block{};
    uint32_t next = 0;
};

TEST_F(AltitudeTest, FlatSeafloorIsFoundWithEveryDataSource) {
    for (double altitude : {20.0, 60.0}) {
        for (uint8_t source : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << altitude << " m, source " << int(source));
            ElementSceneSettings s;
            s.altitude = altitude;
            s.snrDb = 25.0;
            ProcessingParameterBlock b = blockFor(s);
            b.AltitudeDataSource = source;
            const auto run = runFresh(s, b, 20);
            EngineRecords& fresh = run->records;
            KeptOutput& out = run->out;
            const float found = run->altitude();
            EXPECT_NEAR(found, altitude, 0.3);
            // One altitude message per detected ping, readable by Quorvane's reader.
            auto reports = out.take(BathyAltitudeMessage);
            EXPECT_EQ(reports.size(), fresh.statistics[0].detectedAltitudes.load());
            ASSERT_FALSE(reports.empty());
            const SonarMessage& last = *reports.back();
            EXPECT_EQ(last.bodySize(), kBathyAltitudeBodySize);
            EXPECT_EQ(last.header.version, 0x90);
            EXPECT_EQ(last.header.session, 1);
            EXPECT_EQ(last.header.commandType, CommandReply);
            EXPECT_EQ(last.header.sequence, 19);  // the last starboard element's
            const auto read = bathyAltitude(last.body());
            ASSERT_TRUE(read.has_value());
            const int64_t unixMs = s.startUnixMs + 19 * s.pingIntervalMs;
            EXPECT_EQ(read->seconds, uint32_t(unixMs / 1000));
            EXPECT_EQ(read->nanoseconds, uint32_t(unixMs % 1000) * 1'000'000u);
            EXPECT_FLOAT_EQ(read->metres, found);
        }
    }
}

TEST_F(AltitudeTest, AStepInAltitudeIsFollowedWithinThirtyPings) {
    ElementSceneSettings s;
    s.altitude = 20.0;
    use(s);
    for (uint32_t p = 0; p < 20; ++p) ping(p);
    EXPECT_NEAR(records.statistics[0].currentAltitude.load(), 20.0, 0.3);
    scene.altitude = 30.0;
    int pings = 0;
    for (uint32_t p = 20; p < 50; ++p) {
        ++pings;
        if (std::fabs(ping(p) - 30.0f) < 0.3f) break;
    }
    EXPECT_LE(pings, 30);
    EXPECT_NEAR(records.statistics[0].currentAltitude.load(), 30.0, 0.3);
    EXPECT_NEAR(assembler.lastGoodAltitude(), 30.0, 0.3);
}

TEST_F(AltitudeTest, APingFiveSecondsLateRestartsTheFilter) {
    ElementSceneSettings s;
    s.altitude = 20.0;
    use(s);
    for (uint32_t p = 0; p < 20; ++p) ping(p);
    // Straight after a step the ping-to-ping filter still remembers 20 m ...
    scene.altitude = 30.0;
    EXPECT_GT(std::fabs(ping(20) - 30.0f), 0.3f);
    // ... but a ping more than 5 s after the previous one starts afresh on the new trace.
    scene.startUnixMs += 6000;
    EXPECT_NEAR(ping(21), 30.0, 0.3);
}

TEST_F(AltitudeTest, WithAnInvalidPortSideOnlyTheStarboardSourceFindsTheBottom) {
    ElementSceneSettings s;
    s.altitude = 20.0;
    // Product and minimum see a zero port beam; port alone sees nothing at all.
    for (uint8_t source : {3, 4, 0, 1}) {
        SCOPED_TRACE(int(source));
        EngineRecords fresh;
        KeptOutput out;
        PingAssembler a(0, fresh, workers, situation, out);
        ProcessingParameterBlock b = blockFor(s);
        b.AltitudeDataSource = source;
        fresh.channelParameters(0)->block.set(b);
        fresh.assembler(0).setParameters(b);
        for (uint32_t p = 0; p < 5; ++p) {
            auto messages = ElementPingGenerator(s).ping(p);
            // A port element at another frequency: the port side fails validation.
            sonarDataHeader(*messages[4])->setFullStartFrequency(22000);
            feed(std::move(messages), &a);
            for (int k = 1; k <= 6; ++k) workers.worker(k).discardQueued();
        }
        ASSERT_NE(a.altitudeFinder(), nullptr);
        EXPECT_EQ(a.altitudeFinder()->validationCode(), AltitudeFinder::CodeCentreFrequency);  // the port side's
        if (source == 1) {
            EXPECT_NEAR(fresh.statistics[0].currentAltitude.load(), 20.0, 0.3);
        } else {
            EXPECT_EQ(fresh.statistics[0].detectedAltitudes.load(), 0u);
            EXPECT_TRUE(out.take(BathyAltitudeMessage).empty());
        }
    }
}

TEST_F(AltitudeTest, AMaximumRangeNotAboveTheMinimumSearchesTheWholeTrace) {
    ElementSceneSettings s;
    s.altitude = 60.0;
    use(s);
    block.maxProcessRange = 0.0f;
    setParameters(block);
    for (uint32_t p = 0; p < 20; ++p) ping(p);
    EXPECT_NEAR(records.statistics[0].currentAltitude.load(), 60.0, 0.3);
}

TEST_F(AltitudeTest, NeitherSideValidDropsThePing) {
    ElementSceneSettings s;
    s.altitude = 20.0;
    use(s);
    auto messages = ElementPingGenerator(s).ping(0);
    sonarDataHeader(*messages[4])->setFullStartFrequency(22000);   // port
    sonarDataHeader(*messages[5])->setFullStartFrequency(22000);   // starboard
    feed(std::move(messages));
    EXPECT_EQ(assembler.altitudeFinder()->validationCode(), AltitudeFinder::CodeCentreFrequency);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(workers.worker(k).count(), 0u);
    EXPECT_FLOAT_EQ(records.statistics[0].currentAltitude.load(), -1.0f);
}

// A boxcar length that makes no window inside the trace (negative, no number, longer than the
// trace) leaves the trace unsmoothed and searched whole: nothing is read outside it and the
// bottom is still found. The finder is handed the block as it stands, without the control
// dispatcher's bounds.
TEST_F(AltitudeTest, ABoxcarLengthThatMakesNoWindowInsideTheTraceLeavesItUnsmoothed) {
    const float lengths[] = {-20.0f, std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f, 1e6f};
    for (const float length : lengths) {
        SCOPED_TRACE(testing::Message() << "BoxcarFilterLength " << length);
        ElementSceneSettings s;
        s.altitude = 20.0;
        ProcessingParameterBlock b = blockFor(s);
        b.BoxcarFilterLength = length;
        EXPECT_NEAR(runFresh(s, b, 8)->altitude(), 20.0, 0.3);
    }
}

// The ranges of the block (nearest and farthest range processed) that reach sample counts are
// converted without overflow: a range past every trace searches the whole trace, a nearest
// range past the trace finds nothing and asks for nothing outside it.
TEST_F(AltitudeTest, RangesBeyondTheTraceSearchWithinIt) {
    struct Row {
        float maxRange, minRange;
        bool found;
    } rows[] = {
        {1e30f, 0.5f, true}, {INFINITY, 0.5f, true}, {100.0f, -1e30f, true},
        {1e30f, 1e29f, false}, {INFINITY, 1e30f, false}, {std::nanf(""), std::nanf(""), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "max " << row.maxRange << ", min " << row.minRange);
        ElementSceneSettings s;
        s.altitude = 20.0;
        ProcessingParameterBlock b = blockFor(s);
        b.maxProcessRange = row.maxRange;
        b.MinProcessingRange = row.minRange;
        const auto run = runFresh(s, b, 8);
        if (row.found) {
            EXPECT_NEAR(run->altitude(), 20.0, 0.3);
        } else {
            EXPECT_EQ(run->records.statistics[0].detectedAltitudes.load(), 0u);
        }
    }
}

// Element pings stamped with the low side-scan's band (95-105 kHz) while their samples were
// made at 230 kHz: a beam steered with that wavelength looks away from nadir. The ping is
// dropped and counted, as a ping with no valid side; the pings with their own band go on.
TEST_F(AltitudeTest, ABandThatCannotBeTheArraysDropsThePingAndIsCounted) {
    ElementSceneSettings s;
    s.altitude = 20.0;
    use(s);
    auto messages = ElementPingGenerator(s).ping(0);
    for (auto& m : messages) {
        sonarDataHeader(*m)->setFullStartFrequency(9'500);
        sonarDataHeader(*m)->setFullEndFrequency(10'500);
    }
    feed(std::move(messages));
    EXPECT_EQ(assembler.altitudeFinder()->validationCode(), AltitudeFinder::CodeBandNotTheArrays);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(workers.worker(k).count(), 0u);
    EXPECT_EQ(records.statistics[0].bandRefusedPings.load(), 1u);
    EXPECT_EQ(records.statistics[0].detectedAltitudes.load(), 0u);

    for (uint32_t p = 1; p < 20; ++p) ping(p);
    EXPECT_NEAR(records.statistics[0].currentAltitude.load(), 20.0, 0.3);
    EXPECT_EQ(records.statistics[0].bandRefusedPings.load(), 1u);
}

TEST_F(AltitudeTest, PingsOfOneGeometryAllocateNothingAfterTheFirst) {
    ElementSceneSettings s;
    s.altitude = 20.0;
    use(s);
    ping(0);
    const uint64_t growths = assembler.altitudeFinder()->growths();
    EXPECT_GT(growths, 0u);
    for (uint32_t p = 1; p < 10; ++p) ping(p);
    EXPECT_EQ(assembler.altitudeFinder()->growths(), growths);
}

}  // namespace
}  // namespace qv::engine::test

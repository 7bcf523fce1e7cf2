/*
 * Checks how element messages become a complete ping, how that ping reaches an angle worker, and
 * which messages are refused or counted on the way. A test calls use() to set the generator and
 * the matching parameter block together, and feed() then runs the generated messages through
 * worker 0's assembler. The outcome is read from the worker queues, from the statistics, or from
 * the headers that drain() leaves in handedOff. Statistics add up through a whole test, so the
 * order of the steps is part of the expected numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "common/messages/SonarDataHeader.h"
#include "tests/engine/processing/AssemblerFixture.h"

namespace qv::engine::test {
namespace {

using standin::ElementPingGenerator;
using standin::ElementSceneSettings;

// Small pings: the assembly does not care about the samples.
ElementSceneSettings smallScene(int port = 16, int starboard = 16) {
    ElementSceneSettings s;
    s.samples = 64;
    s.sides[0].elements = port;
    s.sides[1].elements = starboard;
    return s;
}

// Ties the scene and the parameter block together: the assembler checks elements against the
// block's counts, so a generator built from other settings would have its messages refused or its
// pings left incomplete.
class PingAssemblerTest : public AssemblerFixture {
protected:
    // Has to run before the generator is used, because the optional starts empty. It may be called
    // again within a test to change the scene; the statistics are not reset by that.
    void use(const ElementSceneSettings& s) {
        generator.emplace(s);
        ProcessingParameterBlock b = blockFor(s);
        // The flag makes the assembler take manualAltitude instead of searching the samples, so a
        // trace of only 64 samples is enough and each header gets a known altitude.
        b.ProcessingFlags = ProcessingParameterBlock::kFlagManualAltitude;  // no detection here
        b.manualAltitude = 12.5f;
        setParameters(b);
    }
    std::optional<ElementPingGenerator> generator;
    // Worker 0's counters. The reference can be bound here because records belongs to the base
    // class, which is constructed before this member.
    ChannelStatistics& stats0 = records.statistics[0];
};

TEST_F(PingAssemblerTest, AnyArrivalOrderAndBothDirectionsFillTheSameSlots) {
    std::mt19937 shuffle(5);
    for (int direction : {0, 1}) {
        ElementSceneSettings s = smallScene();
        s.sides[0].mountingDirection = direction;
        s.sides[1].mountingDirection = direction;
        use(s);
        // Slot order of the hand-off: port slots 0..15, then starboard slots 0..15.
        std::vector<int> expected;
        for (int side = 0; side < 2; ++side)
            for (int slot = 0; slot < 16; ++slot) expected.push_back(generator->elementOfSlot(side, slot));
        // Port elements have the even numbers, 2 x index. Under direction 1 the slots run
        // backwards, so port slot 0 holds index 15, which is element 30.
        EXPECT_EQ(expected.front(), direction == 1 ? 30 : 0) << "port k = 0 in the last port slot under direction 1";
        for (int order = 0; order < 3; ++order) {
            // Each feed needs its own ping number: 0, 1, 2 for direction 0 and 10, 11, 12 for
            // direction 1.
            auto ping = generator->ping(static_cast<uint32_t>(order + 10 * direction));
            if (order == 1) std::reverse(ping.begin(), ping.end());
            if (order == 2) std::shuffle(ping.begin(), ping.end(), shuffle);
            const auto results = feed(std::move(ping));
            EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](int32_t r) { return r == 0; }));
            // Read after the feed, this names the worker that has just received the ping, not the
            // one that will get the following ping.
            const int worker = assembler.nextAngleWorker();
            EXPECT_EQ(drain(worker), expected) << "direction " << direction << " order " << order;
        }
    }
    // Two directions times three orders give 6 complete pings, and no change of direction or order
    // leaves a partial one behind.
    EXPECT_EQ(stats0.processedPings.load(), 6u);
    EXPECT_EQ(stats0.partialPings.load(), 0u);
}

TEST_F(PingAssemblerTest, CompletePingsGoToTheAngleWorkersInTurn) {
    use(smallScene());
    std::vector<int> order;
    for (uint32_t p = 0; p < 7; ++p) {
        feed(generator->ping(p));
        for (int k = 1; k <= 6; ++k) {
            // A count of 32 (16 + 16 elements) marks the worker that got this ping. It works only
            // because the loop below empties the queues again before the next ping; leftovers
            // would be seen a second time.
            if (workers.worker(k).count() == 32) order.push_back(k);
        }
        for (int k = 1; k <= 6; ++k) {
            // Each angle worker assembles the ping again in its own assembler.
            PingAssembler angle(k, records, workers, situation, output);
            // The messages are collected first and processed after the queue is empty, so the
            // angle assembler runs outside the queue's handler.
            std::vector<SonarMessagePtr> taken;
            workers.worker(k).setHandler([&](SonarMessagePtr m, uint32_t) { taken.push_back(std::move(m)); });
            while (workers.worker(k).count() > 0) workers.worker(k).step();
            for (auto& m : taken) EXPECT_EQ(angle.process(m, k), 0);
        }
    }
    // The turn moves on before the hand-off, so the first ping goes to worker 2 and worker 1 comes
    // only after 6. The seventh ping is back at worker 2.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 5, 6, 1, 2}));
    EXPECT_EQ(stats0.processedPings.load(), 7u);
    // Each angle worker counts in its own statistics entry. Worker 2 had pings 0 and 6 and so
    // shows 2; the others show 1.
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(records.statistics[size_t(k)].processedPings.load(), k == 2 ? 2u : 1u) << k;
}

TEST_F(PingAssemblerTest, IncompletePingsAreCountedOnce) {
    use(smallScene());
    // A missing element, then a new ping number: the first ping is discarded, counted once.
    auto first = generator->ping(1);
    // With 31 of 32 messages the ping stays open. The first message of ping 2 closes it as
    // partial, and ping 2 itself then completes.
    first.pop_back();
    feed(std::move(first));
    feed(generator->ping(2));
    EXPECT_EQ(stats0.partialPings.load(), 1u);
    EXPECT_EQ(stats0.processedPings.load(), 1u);
    // An element sent twice instead of another: the count reaches 32 with a slot empty.
    auto twice = generator->ping(3);
    // Position 5 now repeats the element of position 7, so 32 messages arrive for 31 different
    // slots. The ping is counted as partial and the assembly is left empty, ready for another
    // ping.
    twice[5] = copyMessage(*twice[7]);
    feed(std::move(twice));
    EXPECT_EQ(stats0.partialPings.load(), 2u);
    EXPECT_EQ(stats0.processedPings.load(), 1u);
    EXPECT_EQ(assembler.messageCount(), 0);
    // A body of another size in mid-ping restarts the assembly too.
    auto sizes = generator->ping(4);
    std::vector<SonarMessagePtr> firstThree;
    for (int i = 0; i < 3; ++i) firstThree.push_back(std::move(sizes[size_t(i)]));
    feed(std::move(firstThree));
    ElementSceneSettings bigger = smallScene();
    // One sample more gives a different body size while the ping number stays 4, so only the size
    // can cause the restart.
    bigger.samples = 65;
    SonarMessagePtr other = std::move(ElementPingGenerator(bigger).ping(4)[3]);
    EXPECT_EQ(assembler.process(other, 0), 0);
    EXPECT_EQ(stats0.partialPings.load(), 3u);
    // The message that caused the restart is not lost: it is the first one of the new assembly.
    EXPECT_EQ(assembler.messageCount(), 1);
}

TEST_F(PingAssemblerTest, RejectionsAndWhichOfThemCount) {
    use(smallScene());
    // The lambda returns by value, so the pointer is moved out before the temporary vector is
    // destroyed. Each call generates the ping anew, and a row's change cannot reach the next row.
    auto base = [&] { return std::move(generator->ping(1)[0]); };
    struct Row {
        const char* what;
        std::function<void(SonarMessagePtr&)> change;
        int worker;
        int32_t result;
        bool counted;
    } rows[] = {
        {"worker above 6", [](SonarMessagePtr&) {}, 7, PingAssembler::RejectedDisabled, false},
        {"no message", [](SonarMessagePtr& m) { m.reset(); }, 0, PingAssembler::RejectedDisabled, true},
        {"not a data message", [](SonarMessagePtr& m) { m->header.type = AttitudeMessage; }, 0,
         PingAssembler::RejectedType, true},
        {"body of 240 bytes", [](SonarMessagePtr& m) { m->setBodySize(240); m->header.bodySize = 240; }, 0,
         PingAssembler::RejectedShort, true},
        {"element 32 of 16 + 16", [](SonarMessagePtr& m) { m->header.channel = 32; }, 0,
         PingAssembler::RejectedElement, true},
        {"subsystem 20", [](SonarMessagePtr& m) { m->header.subsystem = 20; }, 0, PingAssembler::RejectedSubsystem,
         false},
    };
    uint32_t counted = 0;
    // The counter is compared after each row, so the expected values run 0, 1, 2, 3, 4, 4. A null
    // message and a worker number above 6 give the same result code, but only the null message is
    // counted.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SonarMessagePtr m = base();
        r.change(m);
        EXPECT_EQ(assembler.process(m, r.worker), r.result);
        if (r.counted) ++counted;
        EXPECT_EQ(stats0.partialPings.load(), counted);
    }
    // Processing off, or no parameters yet: refused and not counted.
    ProcessingParameterBlock off = blockFor(smallScene());
    off.Processing = 0;
    setParameters(off);
    SonarMessagePtr m = base();
    EXPECT_EQ(assembler.process(m, 0), PingAssembler::RejectedDisabled);
    EngineRecords fresh;
    // The fresh records have never been given a block, which is refused with the same code as
    // processing switched off.
    PingAssembler unset(0, fresh, workers, situation, output);
    m = base();
    EXPECT_EQ(unset.process(m, 0), PingAssembler::RejectedDisabled);
    EXPECT_EQ(stats0.partialPings.load(), counted);
    EXPECT_EQ(fresh.statistics[0].partialPings.load(), 0u);
}

// Port 8 and starboard 16 elements: each side its own count. Counts outside 1..16 and an
// element beyond its own side's count are refused (the 16-slot tables cannot hold them).
TEST_F(PingAssemblerTest, UnequalSidesAssembleAndOutOfRangeElementsAreRefused) {
    ElementSceneSettings s = smallScene(8, 16);
    s.sides[0].mountingDirection = 1;
    use(s);
    auto ping = generator->ping(1);
    // 8 port and 16 starboard messages make the ping complete; a fixed total of 32 would leave it
    // waiting.
    ASSERT_EQ(ping.size(), 24u);
    const auto results = feed(std::move(ping));
    EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](int32_t r) { return r == 0; }));
    EXPECT_EQ(stats0.processedPings.load(), 1u);
    EXPECT_EQ(drain(assembler.nextAngleWorker()).size(), 24u);
    // Port element index 8 (element 16) is beyond the port side's 8.
    SonarMessagePtr beyond = std::move(ElementPingGenerator(smallScene()).ping(2)[16]);
    // Element 16 is below the total of 24, so a check against the total would let it through. The
    // port side holds indices 0 to 7, and index 8 is refused and counted as partial.
    EXPECT_EQ(assembler.process(beyond, 0), PingAssembler::RejectedElement);
    EXPECT_EQ(stats0.partialPings.load(), 1u);
    ProcessingParameterBlock tooMany = blockFor(s);
    tooMany.StbdArrayElements = 17;
    setParameters(tooMany);
    // The message comes from the same generator whose ping was accepted above; the starboard count
    // of 17 in the block is what gets it refused.
    SonarMessagePtr any = std::move(generator->ping(3)[0]);
    EXPECT_EQ(assembler.process(any, 0), PingAssembler::RejectedElement);
}

TEST_F(PingAssemblerTest, AFullAngleWorkerQueueAtHandOffFreesAndCounts) {
    use(smallScene());
    // Taken before the queue is filled, so the 500 filler messages are part of the difference
    // checked at the end.
    const int64_t live = liveMessageCount();
    // Fill worker 2's queue (the next ping's worker) up to 500 of 512.
    for (int i = 0; i < 500; ++i) workers.post(2, makeMessage(SonarDataMessage, 4));
    feed(generator->ping(1));
    EXPECT_EQ(workers.worker(2).count(), 512u);
    // 500 + 32 = 532 messages for 512 places: 12 of the ping's messages fit and 20 are refused.
    // The count goes to worker 2, whose queue is full, not to worker 0, which posts.
    EXPECT_EQ(records.statistics[2].queue.queueFull.load(), 20u);
    // Only the 512 queued messages are still alive, so the 20 refused ones were freed and not kept
    // by the assembler.
    EXPECT_EQ(liveMessageCount(), live + 512);
}

TEST_F(PingAssemblerTest, HeadersCarryAltitudeSoundSpeedAndAttitude) {
    use(smallScene());
    // Before any attitude: the sonar's own attitude fields stay.
    feed(generator->ping(1));
    drain(assembler.nextAngleWorker());
    for (const auto& m : handedOff) {
        const SonarDataHeader& h = *sonarDataHeader(*m);
        EXPECT_EQ(h.altitude, 12500);  // the manual altitude, mm
        EXPECT_EQ(h.validityFlags & (ValidAltitude | ValidSoundSpeed), ValidAltitude | ValidSoundSpeed);
        EXPECT_FLOAT_EQ(h.soundSpeed, 1500.0f);
        EXPECT_EQ(h.roll, sonarDataHeader(*generator->ping(1)[0])->roll);
        EXPECT_EQ(h.attitudeMilliseconds, 0);
    }
    // Without this the loop below would also meet the headers of ping 1, which carry the older
    // values.
    handedOff.clear();
    situation.acceptPitch(-2.5f);
    situation.acceptRoll(10.0f, 70123);
    situation.setManualSoundSpeed(1487.5f);
    situation.setManualSoundSpeedOverride(true);
    feed(generator->ping(2));
    drain(assembler.nextAngleWorker());
    ASSERT_EQ(handedOff.size(), 32u);
    for (const auto& m : handedOff) {
        const SonarDataHeader& h = *sonarDataHeader(*m);
        // Angles are stored as 180 degrees = 32768 and cut towards zero: -2.5 degrees gives
        // -455.1, stored as -455, and 10 degrees gives 1820.4, stored as 1820.
        EXPECT_EQ(h.pitch, static_cast<int16_t>(-2.5 / 180 * 32768));
        EXPECT_EQ(h.roll, static_cast<int16_t>(10.0 / 180 * 32768));
        // The header field has 16 bits, so 70123 ms wraps to 70123 - 65536 = 4587.
        EXPECT_EQ(h.attitudeMilliseconds, 70123 & 0xFFFF);
        EXPECT_TRUE(h.validityFlags & ValidAttitude);
        EXPECT_FLOAT_EQ(h.soundSpeed, 1487.5f);
    }
    // A manual sound speed is not a measurement, so the time of the last one reads -1.
    EXPECT_EQ(situation.lastSoundSpeedTime.load(), -1);
}

TEST_F(PingAssemblerTest, ManualAltitudeZeroTakesTheLastGoodOneAndANegativeOneDropsEveryPing) {
    use(smallScene());
    ProcessingParameterBlock b = records.currentBlock.get();
    // The order matters: 12.5 must come first so that there is a good altitude for the 0 to fall
    // back on.
    for (float manual : {12.5f, 0.0f}) {
        b.manualAltitude = manual;
        setParameters(b);
        feed(generator->ping(manual > 0 ? 1 : 2));
        drain(assembler.nextAngleWorker());
        for (const auto& m : handedOff) EXPECT_EQ(sonarDataHeader(*m)->altitude, 12500);
        handedOff.clear();
    }
    // The current altitude shows the 0 that was set, while the last good one stays at 12.5; the
    // headers used the latter.
    EXPECT_FLOAT_EQ(stats0.currentAltitude.load(), 0.0f);
    EXPECT_FLOAT_EQ(stats0.lastAltitude.load(), 12.5f);
    b.manualAltitude = -1.0f;
    setParameters(b);
    const int64_t live = liveMessageCount();
    feed(generator->ping(3));
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(workers.worker(k).count(), 0u);
    // The dropped ping's 32 messages must be freed, not just kept out of the queues.
    EXPECT_EQ(liveMessageCount(), live);
    EXPECT_TRUE(output.take(BathyAltitudeMessage).empty());  // manual altitudes are not reported
    EXPECT_EQ(stats0.detectedAltitudes.load(), 0u);
}

TEST_F(PingAssemblerTest, SensorAgesAreCheckedFromTheTwentySixthPingOn) {
    ElementSceneSettings s = smallScene();
    use(s);
    // The sensor times are set relative to the scene's start, so the ages do not depend on when
    // the test runs.
    const int32_t pingSeconds = static_cast<int32_t>(s.startUnixMs / 1000);
    situation.lastAttitudeTime.store(pingSeconds - 6);   // more than 5 s old
    situation.lastSoundSpeedTime.store(pingSeconds - 10);  // fresh enough
    for (uint32_t p = 0; p < 25; ++p) {
        feed(generator->ping(p));
        drain(assembler.nextAngleWorker());
    }
    EXPECT_EQ(stats0.attitudeAgePings.load(), 0u);
    feed(generator->ping(25));
    EXPECT_EQ(stats0.attitudeAgePings.load(), 1u);
    EXPECT_EQ(stats0.soundSpeedAgePings.load(), 0u);
    // 10 s was still accepted for the sound speed and 21 s is not, so its limit is wider than the
    // attitude's 5 s.
    situation.lastSoundSpeedTime.store(pingSeconds - 21);
    feed(generator->ping(26));
    EXPECT_EQ(stats0.soundSpeedAgePings.load(), 1u);
    EXPECT_EQ(stats0.attitudeAgePings.load(), 2u);
    // After a reset the next 25 pings go unchecked again.
    records.assembler(0).pingsSinceReset.store(0);
    feed(generator->ping(27));
    EXPECT_EQ(stats0.attitudeAgePings.load(), 2u);
}

}  // namespace
}  // namespace qv::engine::test

// The beeper on the fake program clock: its two-tone rhythm, its idle looks and its stop.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "alarms/Alerter.h"
#include "platform/Event.h"
#include "tests/alarms/AlarmsFixture.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using Tone = test::RecordingToneSink::Tone;

// The fake clock, telling how often a waiter on it has looked at it: the first look means the
// wait has begun, and a look after a move of the clock has seen the move.
class WatchedClock final : public platform::Clock {
public:
    explicit WatchedClock(test::FakeClock& fake) : fake_(fake) {}
    int64_t monotonicMs() const override { return fake_.monotonicMs(); }
    int64_t wallUnixMs() const override { return fake_.wallUnixMs(); }
    int64_t realWaitSliceMs(int64_t ms) const override {
        looks_.fetch_add(1);
        return fake_.realWaitSliceMs(ms);
    }
    int looks() const { return looks_.load(); }

private:
    test::FakeClock& fake_;
    mutable std::atomic<int> looks_{0};
};

class AlerterTest : public ::testing::Test {
protected:
    test::FakeClock fake{10'000};
    WatchedClock watched{fake};
    test::ScopedClock scoped{watched};
    AlerterControl control;
    test::RecordingToneSink tones;

    // Starts the beeper with the sound flag already set, so its first look plays.
    std::unique_ptr<Alerter> sounding() {
        return std::make_unique<Alerter>(control, tones, [this](std::function<void()> fn) {
            setAlarmSound(control, true);
            return Alerter::startBeeperThread(std::move(fn));
        });
    }
};

TEST_F(AlerterTest, WhileTheFlagIsSetItAlternatesTheTwoTonesAndEndsAfterThePairWhenCleared) {
    // The sink takes each tone's time on the clock; the flag is cleared during the third tone
    // (the first of the second pair).
    tones.onTone = [&](size_t n) {
        if (n == 3) setAlarmSound(control, false);
        fake.advance(400);
    };
    auto alerter = sounding();
    ASSERT_TRUE(alerter->started());
    ASSERT_TRUE(test::waitUntil([&] { return tones.count() >= 4; }));
    alerter.reset();
    const std::vector<Tone> played = tones.tones();
    ASSERT_EQ(played.size(), 4u) << "the pair in progress ends, then the sound stops";
    const int64_t t0 = played[0].startMs;
    EXPECT_EQ(played, (std::vector<Tone>{{253, 400, t0}, {1000, 400, t0 + 400}, {253, 400, t0 + 800},
                                         {1000, 400, t0 + 1200}}));
}

TEST_F(AlerterTest, IdleItLooksAgainAfter500Ms) {
    Alerter alerter(control, tones, [](std::function<void()>) { return std::thread(); });  // stepped here
    const int64_t start = fake.monotonicMs();
    auto look = std::async(std::launch::async, [&] {
        alerter.step();
        return fake.monotonicMs();
    });
    auto looked = [&] { return look.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    struct EndTheWait {  // so a failing check ends the look instead of hanging the test
        AlerterControl& control;
        ~EndTheWait() { control.wake.set(); }
    } endTheWait{control};

    ASSERT_TRUE(test::waitUntil([&] { return watched.looks() > 0; }));
    fake.advance(499);
    const int seen = watched.looks();
    ASSERT_TRUE(test::waitUntil([&] { return watched.looks() >= seen + 2 || looked(); }));
    EXPECT_FALSE(looked()) << "no look before 500 ms of the clock";
    fake.advance(1);
    ASSERT_TRUE(test::waitUntil(looked));
    EXPECT_EQ(look.get() - start, 500);
    EXPECT_EQ(tones.count(), 0u);

    setAlarmSound(control, true);
    alerter.step();
    EXPECT_EQ(tones.count(), 2u) << "a set flag plays a pair at once";
}

TEST_F(AlerterTest, DestroyingItJoinsTheThreadWithinOneTone) {
    // A sink that, like the silent device, takes each tone's duration on the clock.
    platform::Event never;
    tones.onTone = [&](size_t) { platform::waitOnClock(never, 400); };
    auto alerter = sounding();
    ASSERT_TRUE(test::waitUntil([&] { return tones.count() == 1 && watched.looks() > 0; }));  // the tone plays
    auto destroyed = std::async(std::launch::async, [&] { alerter.reset(); });
    auto joined = [&] { return destroyed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    struct EndTheTone {  // so a failing check ends the tone instead of hanging the test
        test::FakeClock& fake;
        ~EndTheTone() { fake.advance(1'000); }
    } endTheTone{fake};
    ASSERT_TRUE(test::waitUntil([&] { return control.stop.load(); }));
    // The rest of the tone in progress, and not a moment more, lets the thread end.
    fake.advance(399);
    const int seen = watched.looks();
    ASSERT_TRUE(test::waitUntil([&] { return watched.looks() >= seen + 2 || joined(); }));
    EXPECT_FALSE(joined()) << "the tone in progress is played to its end";
    fake.advance(1);
    ASSERT_TRUE(test::waitUntil(joined));
    EXPECT_EQ(tones.count(), 1u) << "the second tone of the pair is not started after the stop";

    // Idle, a stop ends the wait at once.
    alerter = std::make_unique<Alerter>(control, tones);
    const int64_t before = fake.monotonicMs();
    alerter.reset();
    EXPECT_EQ(fake.monotonicMs(), before);
}

}  // namespace
}  // namespace qv

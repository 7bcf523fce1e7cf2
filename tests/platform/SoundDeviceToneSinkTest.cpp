// The tone sink without a sound device: silent, each tone taking exactly its duration on the
// program clock, and the missing device reported once, not per tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/SoundDeviceToneSink.h"

namespace qv::platform {
namespace {

// A clock that moves on by whatever a waiter waits for, so a wait of the program clock ends
// at once in real time and the time it took is read off the clock.
class WaitedOnClock final : public Clock {
public:
    int64_t monotonicMs() const override { return now_.load(); }
    int64_t wallUnixMs() const override { return 1'767'225'600'000 + now_.load(); }
    int64_t realWaitSliceMs(int64_t ms) const override {
        now_.fetch_add(ms);
        return 0;
    }

private:
    mutable std::atomic<int64_t> now_{1'000};
};

class SoundDeviceToneSinkTest : public ::testing::Test {
protected:
    // Plays the tones; the program-clock time each took.
    std::vector<int64_t> play(SoundDeviceToneSink& sink, const std::vector<uint32_t>& durationsMs) {
        std::vector<int64_t> took;
        for (uint32_t ms : durationsMs) {
            const int64_t before = clock.monotonicMs();
            sink.playTone(253, ms);
            took.push_back(clock.monotonicMs() - before);
        }
        return took;
    }

    WaitedOnClock clock;
    ScopedClock scoped{clock};
};

TEST_F(SoundDeviceToneSinkTest, WithoutADeviceEachToneTakesItsDurationAndTheDeviceIsReportedOnce) {
    SoundDeviceToneSink sink("qv_no_such_sound_device");
    testing::internal::CaptureStderr();
    const std::vector<int64_t> took = play(sink, {400, 400, 250, 0});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sink.deviceOpen());
    EXPECT_EQ(took, (std::vector<int64_t>{400, 400, 250, 0}));
    EXPECT_NE(err.find("qv_no_such_sound_device"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line, whatever the number of tones: " << err;
}

// The program's own device: on a machine without sound (CI) it is silent like the one above;
// with one, a tone is handed over and never holds the caller past its duration.
TEST_F(SoundDeviceToneSinkTest, TheDefaultDeviceNeverHoldsACallerPastTheTone) {
    SoundDeviceToneSink sink;
    testing::internal::CaptureStderr();
    const std::vector<int64_t> took = play(sink, {400, 400, 400});
    const std::string err = testing::internal::GetCapturedStderr();
    for (int64_t ms : took) {
        EXPECT_LE(ms, 400);
        if (!sink.deviceOpen()) { EXPECT_EQ(ms, 400) << "a silent sink keeps the rhythm"; }
    }
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// ALSA's "null" device takes every sample at once and plays nothing: the tones still keep
// their rhythm, each handed over at most the device's latency before its end.
TEST_F(SoundDeviceToneSinkTest, ADeviceThatTakesAToneAtOnceStillKeepsTheRhythm) {
    SoundDeviceToneSink sink("null");
    const std::vector<int64_t> took = play(sink, {400, 400});
    if (!sink.deviceOpen()) GTEST_SKIP() << "this machine's sound library has no \"null\" device";
    for (int64_t ms : took) {
        EXPECT_LE(ms, 400);
        EXPECT_GE(ms, 300);
    }
}

}  // namespace
}  // namespace qv::platform

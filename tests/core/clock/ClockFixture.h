#pragma once
// A fake computer clock and a fake clock setter that either sets it or refuses, as an
// unprivileged process sees it.

#include <gtest/gtest.h>

#include <string>

#include "core/clock/ProgramClock.h"
#include "platform/Clock.h"
#include "platform/ClockSetter.h"

namespace qv::test {

class FakeClockSetter final : public platform::ClockSetter {
public:
    FakeClockSetter(platform::FakeClock& clock, bool accept) : clock_(clock), accept_(accept) {}
    bool setWallUnixMs(int64_t unixMs, std::string& error) override {
        ++calls;
        lastRequestMs = unixMs;
        if (!accept_) {
            error = "Operation not permitted";
            return false;
        }
        clock_.setWallUnixMs(unixMs);
        return true;
    }
    void setAccept(bool accept) { accept_ = accept; }
    int calls = 0;
    int64_t lastRequestMs = 0;

private:
    platform::FakeClock& clock_;
    bool accept_;
};

// 2026-01-01 00:00:00 UTC on the computer clock; program clock re-based on it.
inline constexpr int64_t kStartWallMs = 1'767'225'600'000;

class ClockTest : public ::testing::Test {
protected:
    explicit ClockTest(bool setterAccepts = true) : setter(fake, setterAccepts) {
        platform::setClockSetter(&setter);
        program.selectClockSource(0);
        program.resyncProgramClock();
    }
    ~ClockTest() override { platform::setClockSetter(nullptr); }

    int64_t programMs() { return program.getProgramTime().toUnixMs(); }

    platform::FakeClock fake{1'000, kStartWallMs};
    platform::ScopedClock useFake{fake};
    FakeClockSetter setter;
    ProgramClock program;
};

}  // namespace qv::test

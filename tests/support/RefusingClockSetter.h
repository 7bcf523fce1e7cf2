#pragma once
// The computer clock is never set from a test: while one of these lives, every attempt meets a
// setter that refuses, as in an unprivileged run. Header only: a test links the platform.

#include <string>

#include "platform/ClockSetter.h"

namespace qv::test {

class RefusingClockSetter final : public platform::ClockSetter {
public:
    RefusingClockSetter() { platform::setClockSetter(this); }
    ~RefusingClockSetter() override { platform::setClockSetter(nullptr); }
    RefusingClockSetter(const RefusingClockSetter&) = delete;
    RefusingClockSetter& operator=(const RefusingClockSetter&) = delete;
    bool setWallUnixMs(int64_t, std::string& error) override {
        error = "Operation not permitted";
        return false;
    }
};

}  // namespace qv::test

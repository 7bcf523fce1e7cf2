#include "platform/ClockSetter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace qv::platform {

namespace {
SystemClockSetter g_systemSetter;
std::atomic<ClockSetter*> g_setter{&g_systemSetter};
}  // namespace

bool SystemClockSetter::setWallUnixMs(int64_t unixMs, std::string& error) {
    // Test runs and the demo run as root on a developer's or CI's machine: a stand-in's or a
    // peer's time must never move that machine's clock (builds, caches and deadlines read it).
    const char* never = std::getenv("QV_NEVER_SET_CLOCK");
    if (never && *never && std::strcmp(never, "0") != 0) {
        error = "setting the computer clock is turned off (QV_NEVER_SET_CLOCK)";
        return false;
    }
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(unixMs / 1000);
    ts.tv_nsec = static_cast<long>(unixMs % 1000) * 1'000'000L;
    if (::clock_settime(CLOCK_REALTIME, &ts) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

ClockSetter& clockSetter() { return *g_setter.load(); }
void setClockSetter(ClockSetter* s) { g_setter.store(s ? s : &g_systemSetter); }

}  // namespace qv::platform

#include "platform/ClockSetter.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace qv::platform {

namespace {
SystemClockSetter g_systemSetter;
std::atomic<ClockSetter*> g_setter{&g_systemSetter};
}  // namespace

bool SystemClockSetter::setWallUnixMs(int64_t unixMs, std::string& error) {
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

#pragma once
// Setting the computer clock. Without the privilege to do so the call fails, which is a
// normal outcome: the program clock then runs free. With the environment variable
// QV_NEVER_SET_CLOCK set (every test and the demo set it), the system setter refuses too.

#include <cstdint>
#include <string>

namespace qv::platform {

class ClockSetter {
public:
    virtual ~ClockSetter() = default;
    // Returns true when the computer clock now reads unixMs; on failure sets error.
    virtual bool setWallUnixMs(int64_t unixMs, std::string& error) = 0;
};

class SystemClockSetter final : public ClockSetter {
public:
    bool setWallUnixMs(int64_t unixMs, std::string& error) override;
};

// The setter the program uses; tests install a fake. The pointer is not owned.
ClockSetter& clockSetter();
void setClockSetter(ClockSetter* s);  // nullptr restores the system setter

}  // namespace qv::platform

#pragma once
// The body of the one-second clock timer that start-up installs on the user-interface
// thread: while the time reference is the computer clock, the program clock is slewed
// toward it. The reference is read on every tick, so a change of "TimeSyncSource" takes
// effect within a second.

namespace qv {
class TimeSync;
class TimeSyncSettings;
}  // namespace qv

namespace qv::startup {

inline constexpr int kClockTimerMs = 1000;

void clockTimerTick(const TimeSyncSettings& settings, TimeSync& sync);

}  // namespace qv::startup

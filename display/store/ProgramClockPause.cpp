#include "display/store/ProgramClockPause.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Clock.h"

namespace qv {

void pauseOnProgramClock(int64_t ms) {
    platform::Deadline deadline(ms);
    // Short real sleeps: a fake clock may be moved on by another thread at any moment.
    while (!deadline.expired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(deadline.remainingMs(), 1)));
    }
}

}  // namespace qv

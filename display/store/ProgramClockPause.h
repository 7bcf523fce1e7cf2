#pragma once
// A pause measured on the program clock, so that a test's fake clock drives it and retry
// loops run in milliseconds of real time.

#include <cstdint>

namespace qv {

// Returns once ms milliseconds have passed on the program clock (platform::clock()).
void pauseOnProgramClock(int64_t ms);

}  // namespace qv

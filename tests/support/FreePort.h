#pragma once
// A loopback TCP port that nothing listens on at the moment of the call: for a test that
// needs a refused connect, or a port to write into settings (a parallel run may take it in
// between, as with any port a test picks).

#include <cstdint>

namespace qv::test {

std::uint16_t freeLoopbackPort();

}  // namespace qv::test

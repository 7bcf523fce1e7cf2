#pragma once
// A loopback TCP port that nothing listens on at the moment of the call: for a port the
// program under test will listen on itself (a parallel run may take it in between, as with
// any port a test picks). A port that something is to connect to and find nobody is a
// RefusingLoopbackPort: a port only free when picked can become a parallel test's stand-in,
// whose one connection a link of ours would then replace.

#include <cstdint>

namespace qv::test {

std::uint16_t freeLoopbackPort();

// A loopback port held for the test's lifetime, bound and not listening: connects to it are
// refused, and no other socket (a parallel test's listener) can take it meanwhile.
class RefusingLoopbackPort {
public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace qv::test

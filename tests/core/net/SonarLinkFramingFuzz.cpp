// Arbitrary bytes from the sonar through the socket manager's framing and the sonar link's
// handler (time messages included): nothing may read or write outside a buffer, whatever
// the bytes announce.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "core/net/LinkStateBlock.h"
#include "core/net/NetworkIO.h"
#include "core/net/SocketIO.h"
#include "core/net/SocketManager.h"
#include "core/net/SonarLinkTime.h"

namespace {

class FixedLinkTime : public qv::net::SonarLinkTime {
public:
    std::int64_t tickMs() override { return 5000; }
    qv::TimeStamp programTime() override { return {1'767'225'600, 0}; }
    void setTime(const qv::TimeStamp&) override {}
    void slew(std::int32_t) override {}
    std::int32_t sonarSample(std::int32_t latencyMs, const qv::TimeStamp&, const qv::TimeStamp&) override {
        return latencyMs;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 60000) return 0;  // stays within the socket pair's buffer
    static FixedLinkTime time;
    qv::MessageProcessor bus("fuzzBus");
    bus.start(64, qv::MessageProcessor::WorkerMode::Manual);
    qv::net::SocketManager manager;
    qv::net::LinkStateBlock state;
    qv::net::NetworkIO io(manager, time, state);
    io.configure(&bus, qv::MessageSourceSonarCommand, {});
    io.setTimeSync(true);

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    qv::net::SocketIO* link = manager.adoptConnectedSocket(pair[0], &io.handler(), 0);
    if (size > 0) [[maybe_unused]] ssize_t n = ::send(pair[1], data, size, MSG_NOSIGNAL);
    ::shutdown(pair[1], SHUT_WR);
    // Until the link has taken everything and seen the end (or gave up on the bytes).
    for (int pass = 0; pass < 10000 && !link->isDown(); ++pass) {
        manager.runOnce(0);
        while (bus.queueLength() > 0) bus.step();
    }
    manager.closeLink(link);
    ::close(pair[1]);
    return 0;
}

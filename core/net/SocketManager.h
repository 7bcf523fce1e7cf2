#pragma once
// Runs many TCP client links on one thread, SOCKET_MGR_0, with a poll loop: connects and
// reconnects them, moves framed messages between their sockets and their handlers, watches
// their silence (keep-alive, then dead link) and gives each a tick once a second.
//
// The loop is a loop around runOnce(), which a test may also call directly without starting
// the thread. All time comes from platform::clock(), so a FakeClock drives keep-alives,
// dead-link detection and reconnects.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "common/net/OwnListeners.h"
#include "core/net/HostResolver.h"
#include "core/thread/WorkerThread.h"

namespace qv::net {

class SocketIO;
class SocketMessageHandler;

class SocketManager {
public:
    static constexpr int kPollWaitMs = 10;       // wait per pass while links take part
    static constexpr int kIdleWaitMs = 100;      // wait per pass while none does
    static constexpr int kHousekeepingMs = 1000;  // liveness, reconnects and ticks
    // The pause after a pass in which a link failed and none moved bytes, so that a failure
    // that repeats at every pass does not spin the thread.
    static constexpr int kFailurePauseMs = 20;
    using Pause = std::function<void(int ms)>;

    // resolver: how host names become addresses (tests give their own); pause: how the
    // failure pause waits (a plain sleep unless a test records it).
    explicit SocketManager(HostResolver resolver = resolveHost, Pause pause = {});
    ~SocketManager();  // stops the thread and destroys every link left
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;

    // The program's own listening ports: a link to one of them is refused as the peer would
    // refuse it (down, retried after its interval), said once per link on the standard error
    // with who in front. Set before the first link is made; the object must outlive the
    // manager. None: no check.
    void setOwnListeners(const OwnListeners* listeners, std::string who) {
        ownListeners_ = listeners;
        who_ = std::move(who);
    }

    // Starts the SOCKET_MGR_0 thread; later calls do nothing. Returns true when it runs.
    bool start();
    // Ends the loop and joins the thread. Links stay (closeLink still works).
    void stop();
    bool running() const;

    // A client link to host:port (dotted quad or name), connecting at once without
    // blocking. A name is looked up here, on the caller's thread, without the manager's
    // lock, so a slow lookup holds up no other link. nullptr when the host cannot be
    // resolved or no socket can be had. A refused connect is not a failure here: the link is
    // down (its handler hears of it on the manager thread) and retries after
    // reconnectIntervalMs (at most 100: never). The handler must outlive the link.
    SocketIO* createClientLink(const std::string& host, std::uint16_t port, int sendBufferSize,
                               int recvBufferSize, SocketMessageHandler* handler,
                               int reconnectIntervalMs, int handlerArg = -1);

    // A link over a socket that is already connected (accepted by a listener of the
    // caller's, or one end of a socket pair). The manager owns and closes the socket; the
    // link never reconnects.
    SocketIO* adoptConnectedSocket(int fd, SocketMessageHandler* handler, int handlerArg = -1);

    // Removes and destroys the link. When it returns, the manager no longer calls the
    // link's handler, so the handler may be freed. From the manager thread itself (inside a
    // handler call) it only marks the link; the next pass destroys it.
    void closeLink(SocketIO* link);

    // One pass of the loop: poll up to waitMs (-1: 10 ms while links take part, else 100 ms),
    // serve what is ready, then the once-a-second housekeeping when due. Returns true when
    // bytes moved.
    bool runOnce(int waitMs = -1);
    // Makes a pass waiting in poll return at once (new output, new link, stop).
    void wake();

    std::size_t linkCount() const;
    // Once-a-second passes made so far (tests wait on it after moving a fake clock).
    std::uint64_t housekeepingPasses() const { return housekeepingPasses_.load(); }
    std::string lastText() const;

private:
    int loop();
    void removeClosedLinks();  // under mutex_
    bool contains(const SocketIO* link) const;  // under mutex_

    const HostResolver resolver_;
    const OwnListeners* ownListeners_ = nullptr;
    std::string who_;
    const Pause pause_;
    mutable std::mutex mutex_;
    std::condition_variable removed_;
    std::list<std::unique_ptr<SocketIO>> links_;
    std::int64_t lastHousekeeping_;
    std::string lastText_;
    std::atomic<std::uint64_t> housekeepingPasses_{0};
    int wakeFd_ = -1;
    bool pollFailing_ = false;  // manager thread only
    std::mutex startMutex_;
    std::atomic<int> state_{0};  // 0 not started, 1 running, 2 stop requested
    WorkerThread thread_;
};


}  // namespace qv::net

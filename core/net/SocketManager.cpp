/*
 * Runs the links in passes: runOnce() gathers a poll set under mutex_, waits with the lock
 * released, then serves the ready links under the lock again. Other threads add links under the
 * same lock and write to an eventfd to cut the wait short. While state_ is 1 only a pass destroys
 * links, so closeLink() on another thread marks its link and waits for a pass to remove it. That
 * keeps the raw pointers gathered for one poll usable when it returns.
 */
#include "core/net/SocketManager.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/bus/BusWakeBatch.h"
#include "core/net/SocketIO.h"
#include "core/net/SocketMessageHandler.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"

namespace qv::net {

SocketManager::SocketManager(HostResolver resolver, Pause pause)
    : resolver_(std::move(resolver)),
      pause_(pause ? std::move(pause) : Pause([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })),
      lastHousekeeping_(platform::clock().monotonicMs()),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SocketManager::~SocketManager() {
    // The thread must be joined first, since a pass uses both links_ and wakeFd_.
    stop();
    std::lock_guard lock(mutex_);
    links_.clear();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool SocketManager::start() {
    std::lock_guard startLock(startMutex_);
    if (state_.load() == 1) return true;
    thread_.clear();
    // Set before the thread starts: loop() tests it before its first pass and would otherwise end
    // at once.
    state_.store(1);
    thread_.start("SOCKET_MGR", 0, [this] { return loop(); });
    return true;
}

void SocketManager::stop() {
    std::lock_guard startLock(startMutex_);
    if (state_.load() != 1) return;
    // State 2 ends the loop, and the wake spares the join a full poll wait. State 0 comes only
    // after the join, and the notify frees closeLink() callers whose pass will never come.
    state_.store(2);
    wake();
    thread_.join();
    state_.store(0);
    std::lock_guard lock(mutex_);
    removed_.notify_all();
}

bool SocketManager::running() const { return state_.load() == 1; }

int SocketManager::loop() {
    while (state_.load() == 1) runOnce();
    return 0;
}

// Writes add up in the eventfd's counter, so several wakes before the next read cost one early
// return. If the counter is too full to take another, the descriptor is already readable and
// nothing is lost.
void SocketManager::wake() {
    if (wakeFd_ < 0) return;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

SocketIO* SocketManager::createClientLink(const std::string& host, std::uint16_t port,
                                          int sendBufferSize, int recvBufferSize,
                                          SocketMessageHandler* handler, int reconnectIntervalMs,
                                          int handlerArg) {
    std::unique_ptr<SocketIO> link(new SocketIO(host, port, sendBufferSize, recvBufferSize, handler,
                                                reconnectIntervalMs, handlerArg));
    link->resolver_ = resolver_;
    link->ownListeners_ = ownListeners_;
    link->who_ = who_;
    // The lookup and the connect run here, outside the lock: the link is not shared yet.
    const std::optional<in_addr> address = resolver_ ? resolver_(host) : resolveHost(host);
    const std::int64_t now = platform::clock().monotonicMs();
    // Either failure leaves its text in lastText_, taken while the link still exists. The inner
    // lock is released before the link is destroyed on return.
    if (!address || link->connectFirst(now, *address) == SocketIO::ConnectResult::NoSocket) {
        std::lock_guard lock(mutex_);
        lastText_ = address ? link->lastText() : " Socket (Can't connect: " + host + "):\n";
        return nullptr;  // the link's destructor detaches the handler
    }
    std::lock_guard lock(mutex_);
    SocketIO* raw = link.get();
    links_.push_front(std::move(link));
    wake();
    return raw;
}

SocketIO* SocketManager::adoptConnectedSocket(int fd, SocketMessageHandler* handler, int handlerArg) {
    if (fd < 0) return nullptr;
    // The present flags are read first so that only O_NONBLOCK is added.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::unique_ptr<SocketIO> link(new SocketIO({}, 0, SocketIO::kDefaultBufferSize, SocketIO::kDefaultBufferSize,
                                                handler, 0, handlerArg));
    link->fd_ = fd;
    link->connectAttempts_.store(1);
    std::lock_guard lock(mutex_);
    SocketIO* raw = link.get();
    links_.push_front(std::move(link));
    wake();
    return raw;
}

// Compares addresses without following the pointer, so it may be asked about a link that is
// already destroyed.
bool SocketManager::contains(const SocketIO* link) const {
    for (const auto& l : links_)
        if (l.get() == link) return true;
    return false;
}

void SocketManager::closeLink(SocketIO* link) {
    if (!link) return;
    link->closeRequested_.fetch_add(1);
    // Handlers are called with mutex_ held, so locking it again on this thread would deadlock.
    if (thread_.onThisThread()) return;
    std::unique_lock lock(mutex_);
    if (running()) {
        wake();
        // A stop also ends the wait, because no further pass would remove the link.
        removed_.wait(lock, [&] { return !contains(link) || !running(); });
    }
    // Does the removal itself when no thread runs; after a pass has done it, nothing matches.
    links_.remove_if([&](const std::unique_ptr<SocketIO>& l) { return l.get() == link; });
}

void SocketManager::removeClosedLinks() {
    std::size_t before = links_.size();
    links_.remove_if([](const std::unique_ptr<SocketIO>& l) { return l->closeRequested(); });
    if (links_.size() != before) removed_.notify_all();
}

std::size_t SocketManager::linkCount() const {
    std::lock_guard lock(mutex_);
    return links_.size();
}

std::string SocketManager::lastText() const {
    std::lock_guard lock(mutex_);
    return lastText_;
}

bool SocketManager::runOnce(int waitMs) {
    std::vector<pollfd> fds;
    std::vector<SocketIO*> polled;
    bool anyLive = false;  // a link held back by its handler is retried at the short wait
    // The wake descriptor takes slot 0, so polled[i] belongs to fds[i + 1]. poll ignores a
    // negative descriptor, so a failed eventfd only loses the early wake.
    fds.push_back({wakeFd_, POLLIN, 0});
    {
        std::lock_guard lock(mutex_);
        removeClosedLinks();
        std::int64_t now = platform::clock().monotonicMs();
        for (auto& link : links_) {
            // A first connect that failed at once is told to its handler here, on this thread.
            link->deliverDownNotice();
            short events = link->pollEvents(now);
            anyLive = anyLive || !link->isDown();
            if (events == 0) continue;
            fds.push_back({link->fd_, events, 0});
            polled.push_back(link.get());
        }
    }
    if (waitMs < 0) waitMs = anyLive ? kPollWaitMs : kIdleWaitMs;
    int ready = ::poll(fds.data(), fds.size(), waitMs);
    // An interrupted wait is not a failure: no link is served and the pass goes on to
    // housekeeping.
    if (ready < 0 && errno != EINTR) {
        char text[100];
        std::snprintf(text, sizeof text, " Socket selection failed: %i\n", errno);
        {
            std::lock_guard lock(mutex_);
            lastText_ = text;
        }
        // Once per run of failures: the loop goes on and would otherwise ask at every pass.
        if (!pollFailing_) platform::MessageBoxService::instance().show("Error", "Select Failed");
        pollFailing_ = true;
    } else {
        pollFailing_ = false;
    }
    // Reading sets the counter back to zero; left unread, it would make every later poll return at
    // once.
    if (fds[0].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    // Only a requested stop ends the pass here; with state 0, a direct call without the thread
    // carries on.
    if (state_.load() == 2) return false;

    bool progress = false;
    bool failed = false;
    {
        // What the links read in this pass reaches their buses' workers with one wake each,
        // once the manager's lock is let go.
        BusWakeBatch handOn;
        std::lock_guard lock(mutex_);
        std::int64_t now = platform::clock().monotonicMs();
        if (ready > 0) {
            for (std::size_t i = 0; i < polled.size(); ++i) {
                short revents = fds[i + 1].revents;
                if (revents == 0) continue;
                // Only a link that goes down during this serve counts as failed, not one that was
                // down before.
                const bool wasDown = polled[i]->isDown();
                if (polled[i]->serve(revents, now)) progress = true;
                failed = failed || (!wasDown && polled[i]->isDown());
            }
        }
    }
    // Waits without the lock, so links can still be added meanwhile.
    if (failed && !progress) pause_(kFailurePauseMs);

    std::lock_guard lock(mutex_);
    std::int64_t now = platform::clock().monotonicMs();
    // With the last run at 5000, 5999 is too early and 6000 is due. A clock set back to 200 runs
    // it at once instead of waiting to pass 5000 again. A late pass runs it once, without making
    // up missed seconds.
    if (now - lastHousekeeping_ >= kHousekeepingMs || now < lastHousekeeping_) {
        lastHousekeeping_ = now;
        for (auto& link : links_) link->housekeeping(now);
        housekeepingPasses_.fetch_add(1);
    }
    // Links that handlers closed during this pass go now, before the next wait.
    removeClosedLinks();
    return progress;
}

}  // namespace qv::net

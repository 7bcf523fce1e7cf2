#pragma once
// Glimmark's two receive links to Quorvane's TargetData server, each on a thread of its own.
// Quorvane serves one port (1671, or 1672 for one system type); the link whose port has no
// server keeps retrying quietly. When "Port" is configured both links would reach the same
// one-client server and push each other off in the middle of a target, so only link 0 runs.

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/Event.h"
#include "targets/link/TopsideReceiveLink.h"

namespace qv::glimmark {

class DialogQueue;

class TopsideReceive {
public:
    static constexpr int kLinkCount = 2;

    TopsideReceive(std::string iniPath, DialogQueue& queue);
    // Stops and joins the threads.
    ~TopsideReceive();
    TopsideReceive(const TopsideReceive&) = delete;
    TopsideReceive& operator=(const TopsideReceive&) = delete;

    // Reads the settings and starts the threads; 0, or -1 when a thread cannot be started
    // (the other is then stopped). Once per object.
    int startTopsideReceive();
    // Sets the stop flag both threads poll and cuts their pauses short.
    void stopTopsideReceive();
    // Waits up to deadlineMs (real time) for the threads to end; true when both ended.
    bool join(int64_t deadlineMs);

    // The link objects exist from start on (null for a link that does not run).
    const TopsideReceiveLink* link(int n) const { return links_[static_cast<size_t>(n)].get(); }
    int connections() const;
    // The program's own listening ports, never connected to (set before the start). Null:
    // none.
    void setOwnListeners(net::OwnListeners* listeners) { ownListeners_ = listeners; }

private:
    const std::string iniPath_;
    DialogQueue& queue_;
    net::OwnListeners* ownListeners_ = nullptr;
    std::atomic<bool> stop_{false};
    platform::Event wake_{platform::Event::Reset::Manual};
    std::array<std::unique_ptr<TopsideReceiveLink>, kLinkCount> links_;
    std::array<std::thread, kLinkCount> threads_;
    std::array<std::shared_ptr<platform::Event>, kLinkCount> ended_;
};

}  // namespace qv::glimmark

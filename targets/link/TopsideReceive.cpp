/*
 * Starts, stops and collects the threads that run the receive links. The links share one queue,
 * one stop flag and one wake event, while each has its own thread and its own end event, set after
 * run() returns. A stop only asks; join() waits for a limited time, and the destructor waits
 * without limit, because the threads use link objects that are destroyed right after it.
 */
#include "targets/link/TopsideReceive.h"

#include <system_error>

#include "platform/NamedThread.h"
#include "targets/link/DialogQueue.h"

namespace qv::glimmark {

TopsideReceive::TopsideReceive(std::string iniPath, DialogQueue& queue)
    : iniPath_(std::move(iniPath)), queue_(queue) {}

TopsideReceive::~TopsideReceive() {
    stopTopsideReceive();
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
}

int TopsideReceive::startTopsideReceive() {
    for (int n = 0; n < kLinkCount; ++n) {
        ReceiveLinkSettings settings = ReceiveLinkSettings::load(iniPath_, n);
        if (n > 0 && settings.portConfigured) break;
        auto& link = links_[static_cast<size_t>(n)];
        link = std::make_unique<TopsideReceiveLink>(n, std::move(settings), &queue_, stop_, wake_);
        link->setOwnListeners(ownListeners_);
        auto ended = std::make_shared<platform::Event>(platform::Event::Reset::Manual);
        ended_[static_cast<size_t>(n)] = ended;
        try {
            threads_[static_cast<size_t>(n)] =
                platform::startNamedThread("TargetLink" + std::to_string(n), [l = link.get(), ended] {
                    l->run();
                    ended->set();
                });
        } catch (const std::system_error&) {
            // The failed slot has no joinable thread; a link already running is only told to stop
            // here and is joined later.
            stopTopsideReceive();
            return -1;
        }
    }
    return 0;
}

void TopsideReceive::stopTopsideReceive() {
    stop_.store(true);
    wake_.set();
}

bool TopsideReceive::join(int64_t deadlineMs) {
    // One deadline covers both threads: of 500 ms, a first thread that takes 300 leaves 200 for
    // the second.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    bool all = true;
    for (int n = 0; n < kLinkCount; ++n) {
        auto& t = threads_[static_cast<size_t>(n)];
        if (!t.joinable()) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (ended_[static_cast<size_t>(n)]->wait(std::max<int64_t>(left.count(), 0))) {
            t.join();
        } else {
            all = false;
        }
    }
    return all;
}

// Adds up the connects since the start, not the links now up: a link that lost its connection and
// came back counts 2.
int TopsideReceive::connections() const {
    int total = 0;
    for (const auto& l : links_) {
        if (l) total += static_cast<int>(l->stats().connects.load());
    }
    return total;
}

}  // namespace qv::glimmark

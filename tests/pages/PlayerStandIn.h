#pragma once
// What the player does to the storage on its own thread (publish its status, read the control
// in force, change it), started while the user interface is busy, for instance inside a modal
// chooser: pass() tells whether it got through before the deadline. Anything the user
// interface held across the chooser would keep it waiting.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/settings/StorageIF.h"
#include "tests/support/Wait.h"

namespace qv::test {

class PlayerStandIn {
public:
    explicit PlayerStandIn(StorageIF& storage) : storage_(storage) {}
    // A stand-in that did not get through in time is joined here, once what held it let go.
    ~PlayerStandIn() {
        for (std::thread& t : threads_) t.join();
    }
    PlayerStandIn(const PlayerStandIn&) = delete;
    PlayerStandIn& operator=(const PlayerStandIn&) = delete;

    bool pass(int64_t deadlineMs = 10'000) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        threads_.emplace_back([this, done] {
            storage_.modifyStatus([](StorageStatus& s) { ++s.playbackBytesSkipped; });
            (void)storage_.controlInForce();
            storage_.modifyControl([](StorageControl&) { return false; });
            done->store(true);
        });
        return waitUntil([&] { return done->load(); }, deadlineMs);
    }

private:
    StorageIF& storage_;
    std::vector<std::thread> threads_;
};

}  // namespace qv::test

#include "core/bus/BusRelay.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// Keeps type, source and argument of each message it is handed.
class Seen final : public MessageObserver {
public:
    struct Entry {
        uint16_t type;
        int32_t source;
        int32_t extra;
        bool operator==(const Entry&) const = default;
    };
    void process(const SonarMessage* m, int32_t source, int32_t extra) override {
        if (m == nullptr) return;
        std::lock_guard lock(mutex_);
        entries_.push_back({m->header.type, source, extra});
    }
    std::vector<Entry> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// A full receiving bus makes the relay wait for room: everything arrives, in order, with its
// source and argument.
TEST(BusRelayTest, WaitsForRoomAndLosesNothing) {
    Seen seen;  // outlives the buses, which stop it as they go
    MessageProcessor from("sonarInputBus");
    MessageProcessor to("displayBus");
    to.addObserver(&seen);
    ASSERT_TRUE(from.start(16, MessageProcessor::WorkerMode::Manual));
    ASSERT_TRUE(to.start(2, MessageProcessor::WorkerMode::Manual));
    BusRelay relay(from, to);

    std::vector<Seen::Entry> posted;
    for (int i = 0; i < 6; ++i) {
        const auto type = static_cast<uint16_t>(SonarDataMessage + i);
        ASSERT_EQ(from.postMessage(makeMessage(type, 8), MessageSourceSonarData + i % 2, i), kPostQueued);
        posted.push_back({type, MessageSourceSonarData + i % 2, i});
    }
    std::thread sender([&] {
        while (from.queueLength() > 0) from.step();
    });
    // The receiving bus is full after two: the third waits on the sending bus's worker.
    EXPECT_TRUE(test::waitUntil([&] { return to.queueLength() == 2 && relay.relayed() == 2; }));
    EXPECT_TRUE(test::waitUntil([&] {
        if (to.queueLength() > 0) to.step();
        return seen.entries().size() == posted.size();
    }));
    sender.join();
    EXPECT_EQ(seen.entries(), posted);
    EXPECT_EQ(relay.relayed(), 6u);
}

TEST(BusRelayTest, ABusThatIsNotRunningTakesNothing) {
    MessageProcessor from("sonarInputBus");
    MessageProcessor to("displayBus");
    ASSERT_TRUE(from.start(4, MessageProcessor::WorkerMode::Manual));
    BusRelay relay(from, to);
    ASSERT_EQ(from.postMessage(makeMessage(SonarDataMessage, 8), MessageSourceSonarData), kPostQueued);
    from.step();  // returns: the relay does not wait on a bus that never started
    EXPECT_EQ(relay.relayed(), 0u);
}

}  // namespace
}  // namespace qv

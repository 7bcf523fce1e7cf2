// A burst handed on inside a batch: every message arrives, in order, and the batch on a thread
// is the outermost one.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/bus/BusWakeBatch.h"
#include "core/bus/MessageProcessor.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// process runs on a bus worker while the test thread polls count, so both take the mutex. Idle
// passes bring a null message and are not recorded.
class Recorder final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (!m) return;
        std::lock_guard lock(mutex);
        order.push_back(m->header.sequence);
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return order.size();
    }
    std::mutex mutex;
    std::vector<uint8_t> order;
};

// The number is a uint8_t, so at most 256 messages can be told apart. The tests send up to 200,
// which keeps each number equal to its index in Recorder::order.
SonarMessagePtr numbered(uint8_t n) {
    SonarMessagePtr m = makeMessage(KeepAliveMessage, 4, CommandGet);
    m->header.sequence = n;
    return m;
}

TEST(BusWakeBatch, ABurstReachesTheWorkersOfEveryBusInOrder) {
    // Declared before the buses and so destroyed after them: the buses never outlive the observers
    // they point to.
    Recorder a, b;
    MessageProcessor busA("batchA"), busB("batchB");
    busA.addObserver(&a);
    busB.addObserver(&b);
    ASSERT_TRUE(busA.start());
    ASSERT_TRUE(busB.start());
    {
        BusWakeBatch batch;
        EXPECT_EQ(BusWakeBatch::current(), &batch);
        for (uint8_t n = 0; n < 100; ++n) {
            ASSERT_EQ(busA.postMessage(numbered(n), MessageSourceLocal), kPostQueued);
            // Only even numbers go to the second bus: 0, 2, up to 98, which makes the 50 messages
            // awaited below.
            if (n % 2 == 0) { ASSERT_EQ(busB.postMessage(numbered(n), MessageSourceLocal), kPostQueued); }
        }
        {
            BusWakeBatch inner;
            EXPECT_EQ(BusWakeBatch::current(), &batch) << "an inner batch leaves its buses to the outer one";
        }
    }
    EXPECT_EQ(BusWakeBatch::current(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return a.count() == 100 && b.count() == 50; }));
    // Read without the mutex: count has already returned 100 under it, and nothing more is posted
    // to this bus.
    for (uint8_t n = 0; n < 100; ++n) EXPECT_EQ(a.order[n], n);
    busA.stop();
    busB.stop();
}

// A bus worker hands on what its observers post within its own batch; a run of messages on the
// first bus reaches the second bus whole.
TEST(BusWakeBatch, AWorkerHandsOnWhatItsObserversPost) {
    Recorder end;
    MessageProcessor first("batchFirst"), second("batchSecond");
    second.addObserver(&end);
    // Runs on the first bus's worker and posts a copy, since process gets only a const pointer to
    // the message. A refused copy would leave the end count short of 200 and fail the wait.
    class Forward final : public MessageObserver {
    public:
        explicit Forward(MessageProcessor& to) : to_(to) {}
        void process(const SonarMessage* m, int32_t, int32_t) override {
            if (m) to_.postMessage(copyMessage(*m), MessageSourceDisplay);
        }
        MessageProcessor& to_;
    } forward(second);
    first.addObserver(&forward);
    // The receiving bus starts first, because a bus that has not started refuses posts and the
    // forwarded copies would be lost.
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(first.start());
    for (uint8_t n = 0; n < 200; ++n) ASSERT_EQ(first.postMessage(numbered(n), MessageSourceLocal), kPostQueued);
    ASSERT_TRUE(test::waitUntil([&] { return end.count() == 200; }));
    for (uint8_t n = 0; n < 200; ++n) EXPECT_EQ(end.order[n], n);
    // Stopped in the direction of flow, so the forwarder has finished before its target stops
    // accepting messages.
    first.stop();
    second.stop();
}

// More buses than a batch keeps: the others are woken at once, and nothing is lost.
TEST(BusWakeBatch, BusesBeyondWhatTheBatchHoldsAreWokenAtOnce) {
    // Must stay above the number of buses a batch can hold, or the test no longer reaches the case
    // it is meant for.
    constexpr int kBuses = 11;
    std::vector<std::unique_ptr<MessageProcessor>> buses;
    // Held by pointer because a Recorder contains a mutex and cannot be moved, and because the bus
    // keeps its address while the vector grows.
    std::vector<std::unique_ptr<Recorder>> seen;
    for (int i = 0; i < kBuses; ++i) {
        buses.push_back(std::make_unique<MessageProcessor>("batchMany"));
        seen.push_back(std::make_unique<Recorder>());
        buses.back()->addObserver(seen.back().get());
        ASSERT_TRUE(buses.back()->start());
    }
    {
        BusWakeBatch batch;
        for (auto& bus : buses) ASSERT_EQ(bus->postMessage(numbered(7), MessageSourceLocal), kPostQueued);
    }
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto& r : seen) {
            if (r->count() != 1) return false;
        }
        return true;
    }));
    // The recorders are declared after the buses and so destroyed before them; stopping here ends
    // the calls while they still exist.
    for (auto& bus : buses) bus->stop();
}

}  // namespace
}  // namespace qv

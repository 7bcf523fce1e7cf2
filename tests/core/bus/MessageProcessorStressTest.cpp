/*
 * Floods one bus from four producer threads while another thread keeps adding and removing an
 * observer, and checks that each message is dispatched once and in its producer's order. Producers
 * write their number and a running sequence into the message body, and both observers read them
 * back. The test thread waits until the permanent observer has counted everything, ends the
 * toggling, and stops the bus before it reads the observers' plain fields. The last checks cover
 * refused posts and messages still alive.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "tests/support/Wait.h"

#if defined(__SANITIZE_THREAD__)
#define QV_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Nested rather than joined to the condition above, since a compiler without __has_feature could
// not parse the call.
#define QV_UNDER_TSAN 1
#endif
#endif

namespace qv {
namespace {

constexpr int kProducers = 4;
#ifdef QV_UNDER_TSAN
constexpr uint32_t kPerProducer = 25'000;  // the thread sanitizer makes every step ~10x dearer
#else
// Four producers make 400,000 messages in all, or 100,000 under the thread sanitizer.
constexpr uint32_t kPerProducer = 100'000;
#endif

struct Tag {
    uint32_t producer;
    uint32_t sequence;
};

// Copied out with memcpy, so the body bytes need no particular alignment for a Tag.
Tag tagOf(const SonarMessage& m) {
    Tag t;
    std::memcpy(&t, m.body().data(), sizeof(t));
    return t;
}

// Registered for the whole run: every message must arrive once, in each producer's order.
class OrderChecker : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m) return;
        const Tag t = tagOf(*m);
        // next holds the sequence expected from each producer. If 5 is expected and 6 arrives,
        // that is a fault and next stays at 5, so the final count falls short too. The producer is
        // checked first because it indexes the array.
        if (t.producer >= kProducers || t.sequence != next[t.producer] || source != MessageSourceLocal) {
            ++faults;
        } else {
            ++next[t.producer];
        }
        // Faulty messages count as well, so the waiting test thread gets to the checks instead of
        // timing out.
        seen.fetch_add(1, std::memory_order_release);
    }
    std::array<uint32_t, kProducers> next{};  // worker thread only until the bus has stopped
    uint32_t faults = 0;
    std::atomic<uint64_t> seen{0};
};

// Added and removed over and over from another thread. It must never be called while it is
// not registered, and must see each message in all three passes or in none.
class ToggledObserver : public MessageObserver {
public:
    void preProcess(SonarMessage* m, int32_t, int32_t) override {
        check();
        current = m;
        if (m) {
            const Tag t = tagOf(*m);
            // Gaps are normal here, as messages pass while the observer is away; only a repeat or
            // a step back is a fault. seenAny is needed because last starts at 0, which would make
            // a first message with sequence 0 look like a repeat.
            if (t.producer < kProducers && seenAny[t.producer] && t.sequence <= last[t.producer]) ++faults;
            if (t.producer < kProducers) {
                last[t.producer] = t.sequence;
                seenAny[t.producer] = true;
            }
            messages.fetch_add(1, std::memory_order_relaxed);
        }
    }
    void process(const SonarMessage* m, int32_t, int32_t) override {
        check();
        // An observer added halfway through a dispatch would find current still null here and
        // count a fault. Idle passes match, null against null.
        if (m != current) ++faults;
    }
    void postProcess(const SonarMessage* m, int32_t, int32_t) override {
        check();
        if (m != current) ++faults;
        current = nullptr;
    }
    void check() {
        if (!registered.load()) outsideRegistration.fetch_add(1);
    }

    std::atomic<bool> registered{false};
    std::atomic<int> outsideRegistration{0};
    std::atomic<uint64_t> messages{0};
    const SonarMessage* current = nullptr;
    std::array<uint32_t, kProducers> last{};
    std::array<bool, kProducers> seenAny{};
    uint32_t faults = 0;
};

TEST(BusStress, FourProducersEachMessageOnceInOrderWhileAnObserverComesAndGoes) {
    const int64_t liveBefore = liveMessageCount();
    OrderChecker checker;
    ToggledObserver toggled;
    std::atomic<bool> producersDone{false};
    std::atomic<uint64_t> refusals{0};
    std::atomic<int> lostOnRefusal{0};
    int toggles = 0;
    {
        MessageProcessor bus("stressBus");
        bus.addObserver(&checker);
        ASSERT_TRUE(bus.start());

        std::thread toggler([&] {
            while (!producersDone.load()) {
                const uint64_t before = toggled.messages.load();
                // Set before the observer is added and cleared only after removeObserver returns,
                // so a call arriving after the removal is counted as outside.
                toggled.registered = true;
                bus.addObserver(&toggled);
                // Each round waits for a new message, so the observer sees traffic before it is
                // removed; producersDone ends the wait when none will come.
                test::waitUntil([&] { return toggled.messages.load() > before || producersDone.load(); });
                bus.removeObserver(&toggled);
                toggled.registered = false;
                ++toggles;
            }
        });

        std::vector<std::thread> producers;
        for (uint32_t p = 0; p < kProducers; ++p) {
            producers.emplace_back([&, p] {
                for (uint32_t s = 0; s < kPerProducer; ++s) {
                    SonarMessagePtr m = makeMessage(KeepAliveMessage, sizeof(Tag));
                    const Tag t{p, s};
                    std::memcpy(m->body().data(), &t, sizeof(t));
                    while (bus.postMessage(std::move(m), MessageSourceLocal) != kPostQueued) {
                        // A refused post leaves the message with us; offer it again.
                        if (!m) lostOnRefusal.fetch_add(1);
                        refusals.fetch_add(1, std::memory_order_relaxed);
                        std::this_thread::yield();
                    }
                }
            });
        }
        for (auto& t : producers) t.join();
        EXPECT_TRUE(test::waitUntil([&] { return checker.seen.load() == uint64_t{kProducers} * kPerProducer; },
                                    120'000));
        // Set only once all messages are dispatched, so the toggling goes on while the queue
        // drains. The toggler is joined before the stop and does not touch a stopping bus.
        producersDone = true;
        toggler.join();
        bus.stop();
    }
    for (uint32_t p = 0; p < kProducers; ++p) EXPECT_EQ(checker.next[p], kPerProducer) << "producer " << p;
    EXPECT_EQ(checker.faults, 0u);
    EXPECT_EQ(checker.seen.load(), uint64_t{kProducers} * kPerProducer);
    EXPECT_EQ(toggled.outsideRegistration.load(), 0);
    EXPECT_EQ(toggled.faults, 0u);
    EXPECT_GT(toggled.messages.load(), 0u);
    EXPECT_GT(toggles, 0);
    EXPECT_EQ(lostOnRefusal.load(), 0);  // every refused message was still ours
    // Taken after the inner scope has destroyed the bus, so a message it failed to free shows up
    // as a difference.
    EXPECT_EQ(liveMessageCount(), liveBefore);
    // Recorded, not checked: how often the queue is full depends on thread scheduling.
    RecordProperty("refusedPosts", std::to_string(refusals.load()));
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <span>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// Writes every call into a shared log as "<name>.<pass>:<type or idle>/<source>/<extra>".
class LoggingObserver : public MessageObserver {
public:
    LoggingObserver(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void preProcess(SonarMessage* m, int32_t s, int32_t e) override { write("pre", m, s, e); }
    void process(const SonarMessage* m, int32_t s, int32_t e) override { write("proc", m, s, e); }
    void postProcess(const SonarMessage* m, int32_t s, int32_t e) override { write("post", m, s, e); }
    void stop() override { log_.push_back(name_ + ".stop"); }

private:
    void write(const char* pass, const SonarMessage* m, int32_t s, int32_t e) {
        const std::string what = m ? std::to_string(m->header.type) : "idle";
        log_.push_back(name_ + "." + pass + ":" + what + "/" + std::to_string(s) + "/" + std::to_string(e));
    }
    std::string name_;
    std::vector<std::string>& log_;
};

class BusTest : public ::testing::Test {
protected:
    void TearDown() override {
        bus.reset();
        EXPECT_EQ(liveMessageCount(), liveBefore);
    }
    const int64_t liveBefore = liveMessageCount();
    std::vector<std::string> log;
    std::unique_ptr<MessageProcessor> bus = std::make_unique<MessageProcessor>("testBus");
};

TEST_F(BusTest, ThreeObserversRunEachPassInRegistrationOrder) {
    LoggingObserver a("a", log), b("b", log), c("c", log);
    ASSERT_TRUE(bus->start(10, MessageProcessor::WorkerMode::Manual));
    bus->addObserver(&a);
    bus->addObserver(&b);
    bus->addObserver(&c);
    ASSERT_EQ(bus->postMessage(makeMessage(SonarDataMessage, 240), MessageSourceSonarData, 7), kPostQueued);
    EXPECT_EQ(bus->queueLength(), 1u);
    EXPECT_EQ(bus->step(), MessageProcessor::StepResult::Message);
    const std::vector<std::string> expected{
        "a.pre:80/2/7", "b.pre:80/2/7", "c.pre:80/2/7",
        "a.proc:80/2/7", "b.proc:80/2/7", "c.proc:80/2/7",
        "a.post:80/2/7", "b.post:80/2/7", "c.post:80/2/7"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(bus->queueLength(), 0u);
    bus->stop();  // the observers live in this scope
}

TEST_F(BusTest, IdlePassCarriesNoMessageSourceMinusOneAndExtraZero) {
    LoggingObserver a("a", log), b("b", log);
    ASSERT_TRUE(bus->start(10, MessageProcessor::WorkerMode::Manual));
    bus->addObserver(&a);
    bus->addObserver(&b);
    EXPECT_EQ(bus->step(), MessageProcessor::StepResult::Idle);
    const std::vector<std::string> expected{"a.pre:idle/-1/0", "b.pre:idle/-1/0", "a.proc:idle/-1/0",
                                            "b.proc:idle/-1/0", "a.post:idle/-1/0", "b.post:idle/-1/0"};
    EXPECT_EQ(log, expected);
    bus->stop();  // the observers live in this scope
}

TEST_F(BusTest, WorkerMakesIdlePassesWhenNothingArrives) {
    struct IdleCounter : MessageObserver {
        std::atomic<int> idle{0}, other{0};
        void postProcess(const SonarMessage* m, int32_t s, int32_t e) override {
            (m == nullptr && s == MessageSourceIdle && e == 0 ? idle : other)++;
        }
    } counter;
    bus->addObserver(&counter);
    ASSERT_TRUE(bus->start());
    EXPECT_TRUE(test::waitUntil([&] { return counter.idle >= 3; }));
    bus->stop();
    EXPECT_EQ(counter.other.load(), 0);
    bus->stop();  // the observers live in this scope
}

TEST_F(BusTest, PostCodesBeforeStartWhenFullAndWhileStopping) {
    SonarMessagePtr m = makeMessage(RangeMessage, 4);
    EXPECT_EQ(bus->postMessage(std::move(m), MessageSourceLocal), kPostRefused);  // not started
    ASSERT_TRUE(m);
    EXPECT_EQ(bus->postMessage(nullptr, MessageSourceLocal), kPostRefused);

    ASSERT_TRUE(bus->start(2, MessageProcessor::WorkerMode::Manual));
    EXPECT_FALSE(bus->start(2, MessageProcessor::WorkerMode::Manual));  // only once
    EXPECT_EQ(bus->queueCapacity(), 2u);
    ASSERT_EQ(bus->postMessage(makeMessage(RangeMessage, 4), MessageSourceLocal), kPostQueued);
    ASSERT_EQ(bus->postMessage(makeMessage(RangeMessage, 4), MessageSourceLocal), kPostQueued);
    EXPECT_EQ(bus->postMessage(std::move(m), MessageSourceLocal), kPostRefused);  // full
    ASSERT_TRUE(m);

    bus->stop();
    EXPECT_EQ(bus->state(), BusState::Stopped);
    EXPECT_EQ(bus->postMessage(std::move(m), MessageSourceLocal), kPostStopping);
    ASSERT_TRUE(m);
}

// Sonar data posted to a full bus waits for the worker to make room: all of it arrives, in
// order, where postMessage would have refused the third.
TEST_F(BusTest, PostWhenRoomWaitsForAFullBusAndLosesNothing) {
    struct Gate : MessageObserver {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::vector<uint16_t> seen;
        void process(const SonarMessage* m, int32_t, int32_t) override {
            if (!m) return;
            std::unique_lock lock(mutex);
            opened.wait(lock, [this] { return open; });
            seen.push_back(m->header.type);
        }
    } gate;
    bus->addObserver(&gate);
    ASSERT_TRUE(bus->start(2));
    std::atomic<int> posted{0};
    std::thread producer([&] {
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(bus->postWhenRoom(makeMessage(static_cast<uint16_t>(SonarDataMessage + i), 8),
                                        MessageSourceSonarData),
                      kPostQueued);
            posted.fetch_add(1);
        }
    });
    // The worker holds the first, the queue two more: the producer waits with the fourth.
    ASSERT_TRUE(test::waitUntil([&] { return posted.load() == 3 && bus->queueLength() == 2; }));
    EXPECT_EQ(posted.load(), 3);
    {
        std::lock_guard lock(gate.mutex);
        gate.open = true;
    }
    gate.opened.notify_all();
    producer.join();
    bus->stop();
    std::vector<uint16_t> expected;
    for (int i = 0; i < 6; ++i) expected.push_back(static_cast<uint16_t>(SonarDataMessage + i));
    EXPECT_EQ(gate.seen, expected);
}

// The worker alone empties its queue: posting to its own full bus it does not wait.
TEST_F(BusTest, PostWhenRoomFromTheBusesOwnWorkerDoesNotWait) {
    struct SelfPoster : MessageObserver {
        MessageProcessor* bus = nullptr;
        std::vector<int> results;
        std::atomic<bool> done{false};
        void process(const SonarMessage* m, int32_t, int32_t) override {
            if (!m || m->header.type != KeepAliveMessage) return;
            for (int i = 0; i < 3; ++i) results.push_back(bus->postWhenRoom(makeMessage(RangeMessage, 4), MessageSourceLocal));
            done.store(true);
        }
    } poster;
    poster.bus = bus.get();
    bus->addObserver(&poster);
    ASSERT_TRUE(bus->start(2));
    ASSERT_EQ(bus->postMessage(makeMessage(KeepAliveMessage, 4), MessageSourceLocal), kPostQueued);
    ASSERT_TRUE(test::waitUntil([&] { return poster.done.load(); }));
    bus->stop();
    EXPECT_EQ(poster.results, (std::vector<int>{kPostQueued, kPostQueued, kPostRefused}));
}

TEST_F(BusTest, StopRequestedFromAnObserverRefusesPostsWithThree) {
    struct Stopper : MessageObserver {
        MessageProcessor* bus = nullptr;
        int seenAfterStop = -1;
        void process(const SonarMessage* m, int32_t, int32_t) override {
            if (!m) return;
            bus->stop();  // from the worker: only a request
            SonarMessagePtr late = makeMessage(KeepAliveMessage, 4);
            seenAfterStop = bus->postMessage(std::move(late), MessageSourceLocal);
        }
    } stopper;
    stopper.bus = bus.get();
    bus->addObserver(&stopper);
    ASSERT_TRUE(bus->start());
    ASSERT_EQ(bus->postMessage(makeMessage(KeepAliveMessage, 4), MessageSourceLocal), kPostQueued);
    ASSERT_TRUE(test::waitUntil([&] { return bus->state() == BusState::Stopped; }));
    EXPECT_EQ(stopper.seenAfterStop, kPostStopping);
    bus->stop();  // the observers live in this scope
}

TEST_F(BusTest, UnknownTypePassesUntouchedAndIsFreedWithoutObservers) {
    SonarMessagePtr m = makeMessage(4242, 5, 9);
    m->header.session = 77;
    m->header.subsystem = 200;
    m->header.channel = 3;
    m->header.sequence = 4;
    m->header.version = 14;
    for (uint8_t i = 0; i < 5; ++i) m->body()[i] = static_cast<uint8_t>(0xF0 + i);
    const std::vector<uint8_t> posted(m->wireBytes().begin(), m->wireBytes().end());

    struct Recorder : MessageObserver {
        std::vector<std::vector<uint8_t>> seen;
        void process(const SonarMessage* msg, int32_t, int32_t) override {
            if (msg) seen.emplace_back(msg->wireBytes().begin(), msg->wireBytes().end());
        }
    } recorder;
    ASSERT_TRUE(bus->start(10, MessageProcessor::WorkerMode::Manual));
    ASSERT_EQ(bus->postMessage(std::move(m), MessageSourceSonarData), kPostQueued);
    bus->step();  // no observers yet: dispatched and freed
    EXPECT_EQ(liveMessageCount(), liveBefore);

    bus->addObserver(&recorder);
    SonarMessageHeader h;
    std::memcpy(&h, posted.data(), sizeof(h));
    ASSERT_EQ(bus->postMessage(makeMessage(h, std::span(posted).subspan(16)), MessageSourceSonarData),
              kPostQueued);
    bus->step();
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0], posted);
    bus->stop();  // the observers live in this scope
}

TEST_F(BusTest, ObserverAddedTwiceIsCalledTwiceAndRemovedOnceAtATime) {
    LoggingObserver a("a", log), b("b", log);
    ASSERT_TRUE(bus->start(10, MessageProcessor::WorkerMode::Manual));
    bus->addObserver(&a);
    bus->addObserver(&b);
    bus->addObserver(&a);
    bus->step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.pre:idle/-1/0"), 2);
    log.clear();
    bus->removeObserver(&a);
    bus->removeObserver(nullptr);
    bus->step();
    const std::vector<std::string> expected{"b.pre:idle/-1/0", "a.pre:idle/-1/0", "b.proc:idle/-1/0",
                                            "a.proc:idle/-1/0", "b.post:idle/-1/0", "a.post:idle/-1/0"};
    EXPECT_EQ(log, expected);
    bus->stop();  // the observers live in this scope
}

TEST_F(BusTest, ObserverRemovingItselfMidDispatchIsNotCalledAgain) {
    struct SelfRemover : LoggingObserver {
        using LoggingObserver::LoggingObserver;
        MessageProcessor* bus = nullptr;
        void preProcess(SonarMessage* m, int32_t s, int32_t e) override {
            LoggingObserver::preProcess(m, s, e);
            bus->removeObserver(this);
        }
    } a("a", log);
    a.bus = bus.get();
    LoggingObserver b("b", log), c("c", log);
    ASSERT_TRUE(bus->start(10, MessageProcessor::WorkerMode::Manual));
    bus->addObserver(&a);
    bus->addObserver(&b);
    bus->step();
    bus->addObserver(&c);  // after the hole has been closed
    bus->step();
    const std::vector<std::string> expected{"a.pre:idle/-1/0", "b.pre:idle/-1/0", "b.proc:idle/-1/0",
                                            "b.post:idle/-1/0", "b.pre:idle/-1/0", "c.pre:idle/-1/0",
                                            "b.proc:idle/-1/0", "c.proc:idle/-1/0", "b.post:idle/-1/0",
                                            "c.post:idle/-1/0"};
    EXPECT_EQ(log, expected);
    bus->stop();  // the observers live in this scope
}

// No lock of the bus is held while an observer runs: a thread holding a lock that an observer
// waits for can still add an observer meanwhile (it is called from the next dispatch on).
// Before, the addition waited for the dispatch and the dispatch for the addition's thread.
TEST_F(BusTest, AnotherThreadAddsAnObserverWhileAnObserverWaitsForThatThread) {
    std::mutex held;
    std::atomic<bool> inside{false};
    struct Waiting : LoggingObserver {
        Waiting(std::string name, std::vector<std::string>& log, std::mutex& m, std::atomic<bool>& in)
            : LoggingObserver(std::move(name), log), m_(m), in_(in) {}
        void process(const SonarMessage* m, int32_t s, int32_t e) override {
            in_ = true;
            std::lock_guard wait(m_);
            LoggingObserver::process(m, s, e);
        }
        std::mutex& m_;
        std::atomic<bool>& in_;
    } a("a", log, held, inside);
    LoggingObserver c("c", log);
    ASSERT_TRUE(bus->start(10, MessageProcessor::WorkerMode::Manual));
    bus->addObserver(&a);

    std::atomic<bool> added{false};
    bool addedWhileHeld = false;
    std::thread adder;
    std::thread holder([&] {
        std::lock_guard hold(held);
        EXPECT_TRUE(test::waitUntil([&] { return inside.load(); }));
        adder = std::thread([&] {
            bus->addObserver(&c);
            added = true;
        });
        addedWhileHeld = test::waitUntil([&] { return added.load(); });
    });
    bus->step();
    holder.join();
    adder.join();
    EXPECT_TRUE(addedWhileHeld);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c.pre:idle/-1/0"), 0) << "not in the dispatch it came during";
    log.clear();
    bus->step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "c.pre:idle/-1/0"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.proc:idle/-1/0"), 1);
    bus->stop();  // the observers live in this scope
}

TEST_F(BusTest, StopDispatchesWhatIsQueuedThenStopsEveryObserverOnce) {
    LoggingObserver a("a", log), b("b", log);
    ASSERT_TRUE(bus->start(10, MessageProcessor::WorkerMode::Manual));
    bus->addObserver(&a);
    bus->addObserver(&b);
    ASSERT_EQ(bus->postMessage(makeMessage(RangeMessage, 4), MessageSourceLocal), kPostQueued);
    bus->stop();
    EXPECT_EQ(bus->state(), BusState::Stopped);
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], "a.pre:128/3/0");
    EXPECT_EQ(log[6], "a.stop");
    EXPECT_EQ(log[7], "b.stop");
    bus->stop();
    bus->step();  // the observers were forgotten
    EXPECT_EQ(log.size(), 8u);
    bus->stop();  // the observers live in this scope
}

TEST_F(BusTest, StopOfABusNeverStartedCallsNoObserver) {
    LoggingObserver a("a", log);
    bus->addObserver(&a);
    bus->stop();
    EXPECT_EQ(bus->state(), BusState::Stopped);
    EXPECT_FALSE(bus->start());
    EXPECT_TRUE(log.empty());
    bus->stop();  // the observers live in this scope
}

// Observers whose stop() counts its calls; each stopper notes the count when its stop returns.
struct CountingStop : MessageObserver {
    std::atomic<int> stops{0};
    void stop() override { stops.fetch_add(1); }
};

// Start and two stops race on a fresh bus, in both worker modes: whichever comes first, the
// bus ends Stopped, its observers were stopped once if it ran and never if it did not, and
// each stop returned only after that. A bus once stopped cannot start again.
TEST(BusLifecycle, StartAndTwoStopsFromThreeThreadsAtOnce) {
    for (const auto mode : {MessageProcessor::WorkerMode::Thread, MessageProcessor::WorkerMode::Manual}) {
        for (int round = 0; round < 25; ++round) {
            MessageProcessor bus("raceBus");
            CountingStop observer;
            bus.addObserver(&observer);
            std::atomic<int> ready{0};
            std::atomic<bool> started{false};
            std::array<int, 2> seenByStopper{-1, -1};
            auto together = [&] {
                ready.fetch_add(1);
                while (ready.load() < 3) std::this_thread::yield();
            };
            std::thread starter([&] {
                together();
                started = bus.start(8, mode);
            });
            std::array<std::thread, 2> stoppers;
            for (size_t i = 0; i < stoppers.size(); ++i) {
                stoppers[i] = std::thread([&, i] {
                    together();
                    bus.stop();
                    seenByStopper[i] = observer.stops.load();
                });
            }
            starter.join();
            for (std::thread& t : stoppers) t.join();
            bus.stop();  // a start that came after both stops left the bus running
            const int expected = started ? 1 : 0;
            EXPECT_EQ(bus.state(), BusState::Stopped) << round;
            EXPECT_EQ(observer.stops.load(), expected) << round;
            // Each stop came after the start (which then succeeded) or ended a bus never started.
            for (int seen : seenByStopper) EXPECT_EQ(seen, expected) << round;
            EXPECT_FALSE(bus.start(8, mode));
            EXPECT_EQ(bus.postMessage(makeMessage(KeepAliveMessage, 4), MessageSourceLocal), kPostStopping);
        }
    }
}

// The observers may call start or stop while a stop joins the worker, or drains a bus of the
// manual mode on the stopping thread (they find the bus stopping): stop holds no lock of its
// own across the join or the drain.
TEST(BusLifecycle, ObserversCallingStartAndStopWhileStopJoinsOrDrains) {
    for (const auto mode : {MessageProcessor::WorkerMode::Thread, MessageProcessor::WorkerMode::Manual}) {
        MessageProcessor bus("restartBus");
        struct Restarter : MessageObserver {
            MessageProcessor* bus = nullptr;
            int processed = 0;
            std::atomic<int> startResult{-1};
            void process(const SonarMessage* m, int32_t, int32_t) override { processed += m != nullptr; }
            void stop() override {
                startResult = bus->start() ? 1 : 0;
                bus->stop();  // the stop is under way: returns at once
            }
        } restarter;
        restarter.bus = &bus;
        bus.addObserver(&restarter);
        ASSERT_TRUE(bus.start(8, mode));
        ASSERT_EQ(bus.postMessage(makeMessage(KeepAliveMessage, 4), MessageSourceLocal), kPostQueued);
        bus.stop();
        EXPECT_EQ(restarter.processed, 1);
        EXPECT_EQ(restarter.startResult.load(), 0);
        EXPECT_EQ(bus.state(), BusState::Stopped);
    }
}

TEST_F(BusTest, DestroyingABusFreesQueuedMessages) {
    ASSERT_TRUE(bus->start(10, MessageProcessor::WorkerMode::Manual));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(bus->postMessage(makeMessage(SonarDataMessage, 1000), MessageSourceSonarData), kPostQueued);
    }
    EXPECT_EQ(liveMessageCount(), liveBefore + 3);
    bus.reset();
    EXPECT_EQ(liveMessageCount(), liveBefore);
}

TEST_F(BusTest, PreprocessorReplacementOrDropReachesObserversAndThePostedBlockIsFreed) {
    struct Rebuild : MessagePreprocessor {
        PreprocessResult preprocess(SonarMessage& m, int32_t) override {
            if (m.header.type == RangeMessage && m.header.channel == 9) return PreprocessResult::dropped();
            if (m.header.type != CompactSonarDataMessage) return nullptr;
            return makeMessage(SonarDataMessage, kSonarDataHeaderSize, CommandReply);
        }
    } rebuild;
    LoggingObserver a("a", log);
    bus->setPreprocessor(&rebuild);
    ASSERT_TRUE(bus->start(10, MessageProcessor::WorkerMode::Manual));
    bus->addObserver(&a);
    ASSERT_EQ(bus->postMessage(makeMessage(CompactSonarDataMessage, 16), MessageSourceSonarData), kPostQueued);
    SonarMessagePtr unusable = makeMessage(RangeMessage, 4);
    unusable->header.channel = 9;
    ASSERT_EQ(bus->postMessage(std::move(unusable), MessageSourceSonarData), kPostQueued);
    ASSERT_EQ(bus->postMessage(makeMessage(RangeMessage, 4), MessageSourceSonarData), kPostQueued);
    bus->step();
    bus->step();  // dropped: no observer sees it
    bus->step();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "a.pre:80/2/0");
    EXPECT_EQ(log[3], "a.pre:128/2/0");
    EXPECT_EQ(liveMessageCount(), liveBefore);
    bus->stop();  // the observers live in this scope
}

}  // namespace
}  // namespace qv

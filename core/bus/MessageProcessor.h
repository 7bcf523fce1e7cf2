#pragma once
// A message bus: producers on any thread post messages; one worker thread of the bus hands
// each message to every registered MessageObserver in three passes and then frees it. When
// the bus has nothing to do its worker makes an idle pass (no message, source -1) at most
// once every kIdlePassIntervalMs of the program clock; observers do periodic work there.
//
// Ownership: postMessage takes the message by rvalue reference and moves from it only when
// it returns kPostQueued; for kPostRefused and kPostStopping the caller's pointer still
// holds the message and the caller frees or keeps it:
//     if (bus.postMessage(std::move(m), MessageSourceLocal) != kPostQueued) { /* m still ours */ }
//
// Observers: addObserver/removeObserver are safe from any thread at any time. Once
// removeObserver returns, the bus never calls that observer again (a dispatch in progress
// on the worker finishes first). An observer may add or remove observers, itself included,
// from inside its own calls; one added so is called from the next pass on, one added by
// another thread during a dispatch from the next dispatch on. No lock of the bus is held
// while an observer runs. Observers must stay alive until they are removed or the bus has
// stopped.
//
// A taker (ObserverRole::Taker, at most one per bus) gets the message itself after the other
// observers' third pass instead of the bus freeing it (MessageObserver::takeOver).
//
// The worker loop (run) is a loop around step(), one dispatch; tests can start the bus
// with WorkerMode::Manual and call step() themselves.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/messages/MessageQueue.h"
#include "core/bus/MessageObserver.h"
#include "core/bus/MessagePreprocessor.h"

namespace qv {

// postMessage results.
inline constexpr int kPostQueued = 0;    // the bus owns the message now
inline constexpr int kPostRefused = 2;   // not started, queue full, or no message: caller keeps it
inline constexpr int kPostStopping = 3;  // stop requested or done: caller keeps it

// Queue capacity: the program wiring reads it from this profile section and key.
inline constexpr uint32_t kDefaultProcessorQueueSize = 4000;
// The capacities a setting may ask for.
inline constexpr uint32_t kMinProcessorQueueSize = 16;
inline constexpr uint32_t kMaxProcessorQueueSize = 1'000'000;
inline constexpr const char* kProcessorQueueSection = "Messages";
inline constexpr const char* kProcessorQueueKey = "ProcessorQueueSize";

inline constexpr int64_t kIdlePassIntervalMs = 20;

enum class BusState : int { Created = 0, Running = 1, StopRequested = 2, Stopped = 3 };

// Looker: called in all three passes. Taker: the one observer that takes the message over
// after the third pass (MessageObserver::takeOver); a bus has at most one.
enum class ObserverRole { Looker, Taker };

class MessageProcessor {
public:
    enum class WorkerMode { Thread, Manual };
    enum class StepResult { Message, Idle };

    // name: the worker thread's name ("commandBus", "displayBus", ...).
    explicit MessageProcessor(std::string name = "bus");
    // Stops the bus (see stop) and frees every message still queued.
    ~MessageProcessor();
    MessageProcessor(const MessageProcessor&) = delete;
    MessageProcessor& operator=(const MessageProcessor&) = delete;

    // Only in state Created: creates the queue and (WorkerMode::Thread) the worker, then
    // Running. Returns false, changing nothing, in any other state or when the queue
    // cannot be created (capacity 0, no memory).
    bool start(uint32_t queueCapacity = kDefaultProcessorQueueSize, WorkerMode mode = WorkerMode::Thread);

    // Requests the stop: from now on posts return kPostStopping. The worker dispatches what
    // is already queued, calls every observer's stop(), forgets the observers and ends;
    // stop() returns after that (called from the worker itself it only requests). A bus
    // never started goes straight to Stopped. Safe from several threads at once: one joins
    // the worker, the others wait until it has.
    void stop();

    // kPostQueued, kPostRefused or kPostStopping; never blocks. See the ownership note above.
    // Within a BusWakeBatch of the posting thread the worker is woken when the batch flushes.
    int postMessage(SonarMessagePtr&& message, int32_t source, int32_t extra = 0);
    // postMessage for sonar data that must not be lost: while the queue is full and the bus
    // runs, waits for its consumer to make room (the caller's own bus backs up behind it, and
    // in the end the sonar's socket). Does not wait when called on this bus's own worker,
    // which alone empties the queue: then it is postMessage. Same results and ownership.
    int postWhenRoom(SonarMessagePtr&& message, int32_t source, int32_t extra = 0);
    // Wakes the worker if it waits for a message (a BusWakeBatch's flush).
    void wakeWorker();

    uint32_t queueLength() const;
    uint32_t queueCapacity() const;
    BusState state() const { return static_cast<BusState>(state_.load(std::memory_order_acquire)); }

    // A second taker while one is registered is refused (false), as is a null observer.
    bool addObserver(MessageObserver* observer, ObserverRole role = ObserverRole::Looker);
    // Removes the first registration of observer (an observer added twice is called twice);
    // a taker removed stops being the taker.
    void removeObserver(MessageObserver* observer);

    // Set before start; it must outlive the bus's run. Null: messages pass unchanged.
    void setPreprocessor(MessagePreprocessor* preprocessor) { preprocessor_.store(preprocessor); }

    // One dispatch: the head message when one is queued, otherwise the idle pass. Called by
    // the worker, or by a test on a bus started with WorkerMode::Manual: one consumer only.
    StepResult step();
    // Pre-processing and the three passes for one message (null: the idle pass); frees it.
    void dispatch(SonarMessagePtr message, int32_t source, int32_t extra);
    // The worker loop: steps until a stop is requested and the queue has run empty.
    void run();

private:
    class Dispatching;

    void finish();
    bool onWorkerThread() const;
    // Calls call(observer) for each observer in the list, in order, with the lock released
    // around each call (the caller is inside a Dispatching).
    // skipTaker: the taker is left out (the third pass of a message).
    template <class Call>
    void eachObserver(Call&& call, bool skipTaker = false);

    const std::string name_;
    std::atomic<int> state_{static_cast<int>(BusState::Created)};
    std::unique_ptr<MessageQueue> queue_;  // set once in start, before Running is published
    std::atomic<MessagePreprocessor*> preprocessor_{nullptr};

    // Guards the observer list and the dispatch in progress, and is never held while an
    // observer runs. During a dispatch only its own thread changes observers_ (so the passes
    // walk it by index, without the lock); another thread's addition waits in
    // addedDuringDispatch_, another thread's removal waits for the end of the dispatch (and the
    // next one waits for it). taker_ is changed under the lock, by any thread at any time, and
    // read by the passes without it.
    mutable std::mutex observerMutex_;
    std::condition_variable dispatchEnded_;
    std::vector<MessageObserver*> observers_;  // registration order; null = removed mid-dispatch
    std::vector<MessageObserver*> addedDuringDispatch_;
    std::atomic<MessageObserver*> taker_{nullptr};  // also in observers_ (or addedDuringDispatch_)
    int dispatchDepth_ = 0;
    std::thread::id dispatchingThread_{};
    int removersWaiting_ = 0;
    bool removedDuringDispatch_ = false;

    // Start and stop from different threads. Never held while the worker is joined or the
    // queue drained: the worker, or an observer it runs, may call start or stop itself.
    std::mutex lifecycleMutex_;
    std::condition_variable stopEnded_;
    std::thread::id stopper_{};  // the thread whose stop() joins the worker (or drains the queue)
    std::thread worker_;
    std::atomic<std::thread::id> workerId_{};
};

}  // namespace qv

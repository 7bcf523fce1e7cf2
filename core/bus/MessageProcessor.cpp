#include "core/bus/MessageProcessor.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "common/messages/MessageTypes.h"
#include "core/bus/BusWakeBatch.h"
#include "platform/Clock.h"
#include "platform/NamedThread.h"

namespace qv {

namespace {

// How long a producer waiting for room sleeps at most before it looks at the bus again.
constexpr int64_t kRoomWaitSliceMs = 5;

constexpr int kCreated = static_cast<int>(BusState::Created);
constexpr int kRunning = static_cast<int>(BusState::Running);
constexpr int kStopRequested = static_cast<int>(BusState::StopRequested);
constexpr int kStopped = static_cast<int>(BusState::Stopped);

}  // namespace

MessageProcessor::MessageProcessor(std::string name) : name_(std::move(name)) {}

MessageProcessor::~MessageProcessor() {
    stop();
    // queue_ goes with the bus and frees every message still waiting in it.
}

bool MessageProcessor::start(uint32_t queueCapacity, WorkerMode mode) {
    std::lock_guard lifecycle(lifecycleMutex_);
    if (state() != BusState::Created) return false;
    std::unique_ptr<MessageQueue> queue = MessageQueue::create(queueCapacity);
    if (!queue) return false;
    queue_ = std::move(queue);
    state_.store(kRunning, std::memory_order_release);
    if (mode == WorkerMode::Thread) {
        worker_ = platform::startNamedThread(name_, [this] {
            workerId_.store(std::this_thread::get_id());
            run();
        });
    }
    return true;
}

bool MessageProcessor::onWorkerThread() const {
    return workerId_.load() == std::this_thread::get_id();
}

void MessageProcessor::stop() {
    if (onWorkerThread()) {
        // An observer asks for the stop: the worker sees it after this dispatch.
        int running = kRunning;
        state_.compare_exchange_strong(running, kStopRequested);
        return;
    }
    std::thread worker;
    {
        std::unique_lock lifecycle(lifecycleMutex_);
        int expected = kCreated;
        if (state_.compare_exchange_strong(expected, kStopped)) return;  // never started
        expected = kRunning;
        state_.compare_exchange_strong(expected, kStopRequested);
        // An observer of a bus drained on the stopping thread (manual mode) asks again: the
        // stop is under way.
        if (stopper_ == std::this_thread::get_id()) return;
        if (stopper_ != std::thread::id{}) {
            // Another thread's stop joins the worker: this one returns when that has ended.
            stopEnded_.wait(lifecycle, [this] { return stopper_ == std::thread::id{}; });
            return;
        }
        stopper_ = std::this_thread::get_id();
        worker = std::move(worker_);
    }
    // Joined (or drained) without the lock: the worker's observers may call start or stop.
    if (worker.joinable()) {
        worker.join();
    } else if (state() == BusState::StopRequested) {
        run();  // manual mode: drain and finish on this thread
    }
    // Notified under the lock: a waiting stopper may destroy the bus as soon as it returns.
    std::lock_guard lifecycle(lifecycleMutex_);
    stopper_ = {};
    stopEnded_.notify_all();
}

int MessageProcessor::postMessage(SonarMessagePtr&& message, int32_t source, int32_t extra) {
    const int state = state_.load(std::memory_order_acquire);
    if (state == kStopRequested || state == kStopped) return kPostStopping;
    if (state != kRunning || !message) return kPostRefused;
    BusWakeBatch* batch = BusWakeBatch::current();
    const int result = batch != nullptr && batch->note(this) ? queue_->postQuietly(source, extra, std::move(message))
                                                             : queue_->post(source, extra, std::move(message));
    return result == kQueueOk ? kPostQueued : kPostRefused;
}

int MessageProcessor::postWhenRoom(SonarMessagePtr&& message, int32_t source, int32_t extra) {
    for (;;) {
        const int result = postMessage(std::move(message), source, extra);
        // Refused while running with a message in hand: the queue is full.
        if (result != kPostRefused || !message || state() != BusState::Running || onWorkerThread()) return result;
        // What this thread batched for the bus must reach its worker before waiting on it.
        if (BusWakeBatch* batch = BusWakeBatch::current()) batch->flush();
        // Woken by the consumer's pop; the slice bounds how late a stop is noticed.
        queue_->waitForRoom(kRoomWaitSliceMs);
    }
}

void MessageProcessor::wakeWorker() {
    if (state() != BusState::Created && queue_) queue_->wakeConsumer();
}

uint32_t MessageProcessor::queueLength() const {
    if (state() == BusState::Created || !queue_) return 0;
    return queue_->count();
}

uint32_t MessageProcessor::queueCapacity() const {
    if (state() == BusState::Created || !queue_) return 0;
    return queue_->capacity();
}

bool MessageProcessor::addObserver(MessageObserver* observer, ObserverRole role) {
    if (observer == nullptr) return false;
    std::lock_guard lock(observerMutex_);
    if (role == ObserverRole::Taker) {
        if (taker_.load() != nullptr) return false;
        taker_.store(observer);
    }
    if (dispatchDepth_ > 0 && dispatchingThread_ != std::this_thread::get_id())
        addedDuringDispatch_.push_back(observer);
    else
        observers_.push_back(observer);
    return true;
}

void MessageProcessor::removeObserver(MessageObserver* observer) {
    if (observer == nullptr) return;
    std::unique_lock lock(observerMutex_);
    if (dispatchDepth_ > 0 && dispatchingThread_ != std::this_thread::get_id()) {
        // One added during this dispatch was never called: it leaves at once.
        auto added = std::find(addedDuringDispatch_.begin(), addedDuringDispatch_.end(), observer);
        if (added != addedDuringDispatch_.end()) {
            addedDuringDispatch_.erase(added);
            if (taker_.load() == observer) taker_.store(nullptr);
            return;
        }
        // The dispatch in progress may be calling it: wait for its end (the next dispatch
        // waits for this removal, so a busy bus cannot keep it waiting).
        ++removersWaiting_;
        dispatchEnded_.wait(lock, [&] { return dispatchDepth_ == 0; });
        --removersWaiting_;
        if (removersWaiting_ == 0) dispatchEnded_.notify_all();
    }
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it == observers_.end()) return;
    if (taker_.load() == observer) taker_.store(nullptr);
    if (dispatchDepth_ > 0) {
        // Called from inside an observer on the dispatching thread: the passes in progress
        // walk the list by index, so leave a hole and close it when the dispatch ends.
        *it = nullptr;
        removedDuringDispatch_ = true;
    } else {
        observers_.erase(it);
    }
}

MessageProcessor::StepResult MessageProcessor::step() {
    if (queue_) {
        if (MessageQueue::Entry* head = queue_->peek()) {
            const int32_t source = head->code;
            const int32_t extra = head->extra;
            dispatch(queue_->pop(0), source, extra);
            return StepResult::Message;
        }
    }
    dispatch(nullptr, MessageSourceIdle, 0);
    return StepResult::Idle;
}

// One dispatch in progress on this thread (nested ones on the same thread count in), kept right
// even if an observer throws. At its end holes are closed and additions by other threads join.
class MessageProcessor::Dispatching {
public:
    explicit Dispatching(MessageProcessor& bus) : bus_(bus) {
        const std::thread::id self = std::this_thread::get_id();
        std::unique_lock lock(bus_.observerMutex_);
        bus_.dispatchEnded_.wait(lock, [&] {
            return bus_.dispatchingThread_ == self || (bus_.dispatchDepth_ == 0 && bus_.removersWaiting_ == 0);
        });
        if (bus_.dispatchDepth_++ == 0) bus_.dispatchingThread_ = self;
    }
    ~Dispatching() {
        {
            std::lock_guard lock(bus_.observerMutex_);
            if (--bus_.dispatchDepth_ > 0) return;
            if (std::exchange(bus_.removedDuringDispatch_, false)) std::erase(bus_.observers_, nullptr);
            bus_.observers_.insert(bus_.observers_.end(), bus_.addedDuringDispatch_.begin(),
                                   bus_.addedDuringDispatch_.end());
            bus_.addedDuringDispatch_.clear();
            bus_.dispatchingThread_ = {};
        }
        bus_.dispatchEnded_.notify_all();
    }
    Dispatching(const Dispatching&) = delete;
    Dispatching& operator=(const Dispatching&) = delete;

private:
    MessageProcessor& bus_;
};

template <class Call>
void MessageProcessor::eachObserver(Call&& call, bool skipTaker) {
    // Without the lock: while this dispatch lasts no other thread changes the list (see
    // observerMutex_), and this thread's own changes come in order with the walk. Indexes, not
    // iterators: an observer may add to the list from inside its call.
    for (std::size_t i = 0; i < observers_.size(); ++i) {
        MessageObserver* o = observers_[i];
        if (skipTaker && o == taker_.load()) o = nullptr;
        if (o) call(*o);
    }
}

void MessageProcessor::dispatch(SonarMessagePtr message, int32_t source, int32_t extra) {
    MessagePreprocessor* preprocessor = preprocessor_.load();
    if (message && preprocessor) {
        PreprocessResult result = preprocessor->preprocess(*message, source);
        if (result.drop) return;  // the posted block is freed on return
        if (result.replacement) message = std::move(result.replacement);  // the posted block is freed here
    }
    Dispatching dispatching(*this);
    SonarMessage* m = message.get();
    eachObserver([&](MessageObserver& o) { o.preProcess(m, source, extra); });
    eachObserver([&](MessageObserver& o) { o.process(m, source, extra); });
    if (!message) {
        eachObserver([&](MessageObserver& o) { o.postProcess(nullptr, source, extra); });
        return;
    }
    eachObserver([&](MessageObserver& o) { o.postProcess(m, source, extra); }, true);
    // Every other observer is done with the message: the taker gets the block. A removal by
    // another thread waits for this dispatch to end, one from inside it cleared taker_, and a
    // taker another thread added during it joins at its end.
    MessageObserver* taker = nullptr;
    {
        std::lock_guard lock(observerMutex_);
        MessageObserver* const registered = taker_.load();
        if (std::find(observers_.begin(), observers_.end(), registered) != observers_.end()) taker = registered;
    }
    if (taker) taker->takeOver(std::move(message), source, extra);
}

void MessageProcessor::run() {
    if (!queue_) return;
    {
        // What the observers hand on to other buses wakes their workers once for a run of
        // messages here: when this queue runs empty, and every kFlushEvery messages.
        BusWakeBatch handOn;
        int sinceFlush = 0;
        int64_t nextIdleMs = platform::clock().monotonicMs();
        for (;;) {
            const bool pending = queue_->count() > 0;
            if (!pending && state() != BusState::Running) break;
            const int64_t now = platform::clock().monotonicMs();
            if (pending || now >= nextIdleMs) {
                if (step() == StepResult::Idle) nextIdleMs = now + kIdlePassIntervalMs;
                if (++sinceFlush >= BusWakeBatch::kFlushEvery) {
                    handOn.flush();
                    sinceFlush = 0;
                }
            } else {
                handOn.flush();
                sinceFlush = 0;
                queue_->wait(nextIdleMs - now);
            }
        }
    }
    finish();
}

void MessageProcessor::finish() {
    {
        Dispatching dispatching(*this);
        eachObserver([](MessageObserver& o) { o.stop(); });
    }
    {
        std::lock_guard lock(observerMutex_);
        observers_.clear();
    }
    state_.store(kStopped, std::memory_order_release);
}

}  // namespace qv

/*
 * Carries items from the pushing thread to the writer in first-in, first-out order, with one mutex
 * over the deque and its byte counters. Pushes add a message's cost to bytes_ and entered_, pops
 * move it from bytes_ to taken_, and withdraw undoes the push in both. So entered_ minus taken_
 * equals bytes_ whenever the lock is free.
 */
#include "recording/processor/RecorderQueue.h"

#include <algorithm>
#include <utility>

namespace qv {

size_t RecorderQueue::bytesOf(const SonarMessage& message) { return message.wireBytes().size() + sizeof(Item); }

size_t RecorderQueue::costOf(const Item& item) { return item.message ? bytesOf(*item.message) : 0; }

bool RecorderQueue::push(Item item, bool force) {
    const size_t cost = costOf(item);
    {
        std::lock_guard lock(mutex_);
        // An oversized message still enters when bytes_ is 0. With capacity 100 and 60 held, a
        // cost of 50 is refused (110).
        if (item.kind == Item::Kind::Message && !force && !fitsLocked(cost, capacity_)) return false;
        bytes_ += cost;
        entered_ += cost;
        peakBytes_ = std::max(peakBytes_, bytes_);
        items_.push_back(std::move(item));
    }
    changed_.notify_all();
    return true;
}

bool RecorderQueue::fitsWithin(size_t bytes, size_t limit) const {
    std::lock_guard lock(mutex_);
    return fitsLocked(bytes, limit);
}

bool RecorderQueue::withdraw(uint64_t ping, size_t count) {
    std::lock_guard lock(mutex_);
    auto ofPing = [ping](const Item& item) { return item.kind == Item::Kind::Message && item.ping == ping; };
    // Counting and erasing share one lock, so no pop can come between. If 3 were pushed and one
    // popped, 2 differs from 3 and nothing changes.
    if (static_cast<size_t>(std::count_if(items_.begin(), items_.end(), ofPing)) != count) return false;
    for (auto it = items_.begin(); it != items_.end();) {
        if (!ofPing(*it)) {
            ++it;
            continue;
        }
        bytes_ -= costOf(*it);
        entered_ -= costOf(*it);
        it = items_.erase(it);
    }
    return true;
}

int64_t RecorderQueue::lagMs(int64_t nowMs) const {
    std::lock_guard lock(mutex_);
    for (const Item& item : items_) {
        // The first message found is the oldest; the clamp covers a nowMs read before it was
        // queued.
        if (item.kind == Item::Kind::Message) return std::max<int64_t>(0, nowMs - item.queuedAtMs);
    }
    return 0;
}

RecorderQueue::Item RecorderQueue::pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !items_.empty(); });
    Item item = std::move(items_.front());
    items_.pop_front();
    bytes_ -= costOf(item);
    taken_ += costOf(item);
    // Unlocked before notifying, so a woken thread need not wait for this one to release the
    // mutex.
    lock.unlock();
    changed_.notify_all();
    return item;
}

bool RecorderQueue::tryPop(Item& item) {
    {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return false;
        item = std::move(items_.front());
        items_.pop_front();
        bytes_ -= costOf(item);
        taken_ += costOf(item);
    }
    changed_.notify_all();
    return true;
}

bool RecorderQueue::empty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
}

size_t RecorderQueue::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

uint64_t RecorderQueue::enteredBytes() const {
    std::lock_guard lock(mutex_);
    return entered_;
}

uint64_t RecorderQueue::takenBytes() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

size_t RecorderQueue::peakBytes() const {
    std::lock_guard lock(mutex_);
    return peakBytes_;
}

}  // namespace qv

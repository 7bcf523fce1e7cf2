#include "recording/processor/RecorderQueue.h"

#include <utility>

namespace qv {

size_t RecorderQueue::bytesOf(const SonarMessage& message) { return message.wireBytes().size() + sizeof(Item); }

size_t RecorderQueue::costOf(const Item& item) {
    return item.message ? bytesOf(*item.message) : sizeof(Item);
}

bool RecorderQueue::push(Item item, bool force) {
    const size_t cost = costOf(item);
    {
        std::lock_guard lock(mutex_);
        if (item.kind == Item::Kind::Message && !force && !fitsLocked(cost)) return false;
        bytes_ += cost;
        items_.push_back(std::move(item));
    }
    changed_.notify_all();
    return true;
}

bool RecorderQueue::fits(size_t bytes) const {
    std::lock_guard lock(mutex_);
    return fitsLocked(bytes);
}

void RecorderQueue::waitForRoom(size_t bytes) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return fitsLocked(bytes); });
}

RecorderQueue::Item RecorderQueue::pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !items_.empty(); });
    Item item = std::move(items_.front());
    items_.pop_front();
    bytes_ -= costOf(item);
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

}  // namespace qv

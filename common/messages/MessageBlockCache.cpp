/*
 * Holds freed blocks in a vector ordered by age and hands them out again by exact size. take
 * searches from the newest end, while keep appends there and evicts from the front. Both change
 * the vector and keptBytes_ under one mutex, so the total stays the sum of the kept sizes.
 */
#include "common/messages/MessageBlockCache.h"

#include <array>
#include <iterator>
#include <new>

namespace qv {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitiser = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitiser = true;
#else
constexpr bool kAddressSanitiser = false;
#endif
#else
constexpr bool kAddressSanitiser = false;
#endif

}  // namespace

MessageBlockCache::MessageBlockCache(bool enabled, Release release) : enabled_(enabled), release_(release) {
    // With room for kMaxBlocks reserved here, push_back in keep never reallocates.
    if (enabled_) kept_.reserve(kMaxBlocks);
}

MessageBlockCache::~MessageBlockCache() {
    for (const Entry& e : kept_) release_(e.block);
}

void* MessageBlockCache::take(std::size_t bytes) {
    if (!enabled_ || bytes < kMinBlockBytes || bytes > kMaxBlockBytes) return nullptr;
    std::lock_guard lock(mutex_);
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
        if (it->bytes != bytes) continue;
        void* block = it->block;
        keptBytes_ -= bytes;
        // base() of a reverse iterator points one past its element, so stepping on first yields
        // the matched entry itself.
        kept_.erase(std::next(it).base());
        return block;
    }
    return nullptr;
}

bool MessageBlockCache::keep(void* block, std::size_t bytes) {
    if (!enabled_ || block == nullptr || bytes < kMinBlockBytes || bytes > kMaxBlockBytes) return false;
    std::array<void*, kMaxBlocks> evicted;
    std::size_t drop = 0;
    {
        std::lock_guard lock(mutex_);
        std::size_t dropBytes = 0;
        // Counts the oldest entries to drop until the new block fits both limits: with 64 small
        // blocks kept, drop stops at 1, leaving 63. An emptied cache has room for any accepted
        // size.
        while (drop < kept_.size() &&
               (kept_.size() - drop >= kMaxBlocks || keptBytes_ - dropBytes + bytes > kMaxBytes)) {
            dropBytes += kept_[drop].bytes;
            ++drop;
        }
        if (drop > 0) {
            for (std::size_t i = 0; i < drop; ++i) evicted[i] = kept_[i].block;
            kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(drop));
            keptBytes_ -= dropBytes;
        }
        kept_.push_back(Entry{block, bytes});
        keptBytes_ += bytes;
    }
    // Back to the heap outside the lock.
    for (std::size_t i = 0; i < drop; ++i) release_(evicted[i]);
    return true;
}

std::size_t MessageBlockCache::blocks() const {
    std::lock_guard lock(mutex_);
    return kept_.size();
}

std::size_t MessageBlockCache::bytes() const {
    std::lock_guard lock(mutex_);
    return keptBytes_;
}

MessageBlockCache& MessageBlockCache::shared() {
    // The aligned delete requires blocks allocated with the same alignment of 16.
    static MessageBlockCache* const cache = new MessageBlockCache(
        !kAddressSanitiser, [](void* block) { ::operator delete(block, std::align_val_t{16}); });
    return *cache;
}

}  // namespace qv

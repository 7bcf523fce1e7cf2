#pragma once
// Freed message blocks of the sizes a live stream repeats, kept for the next message of the
// same size. A sonar link makes a block of tens of kilobytes for every ping on its thread and
// the recorder frees it on another a moment later; the heap's search for a free block of that
// size, and its merging of the freed block with its neighbours, cost more than the rest of the
// hand-over. At most kMaxBlocks blocks and kMaxBytes bytes are kept; the oldest goes back to
// the heap first, so a size no longer asked for (after a range change, say) soon leaves.
//
// The blocks of every SonarMessage go through shared(), which keeps nothing in a build with the
// address sanitiser: a block kept for reuse would hide a use after free from it.

#include <cstddef>
#include <mutex>
#include <vector>

namespace qv {

class MessageBlockCache {
public:
    static constexpr std::size_t kMinBlockBytes = 8 * 1024;
    static constexpr std::size_t kMaxBlockBytes = 1024 * 1024;
    static constexpr std::size_t kMaxBlocks = 64;
    static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;

    using Release = void (*)(void* block);

    // `release` gives a block back to the heap (a block evicted, or all of them at the end).
    MessageBlockCache(bool enabled, Release release);
    ~MessageBlockCache();
    MessageBlockCache(const MessageBlockCache&) = delete;
    MessageBlockCache& operator=(const MessageBlockCache&) = delete;

    // A kept block of exactly `bytes` (the one kept last), else null.
    void* take(std::size_t bytes);
    // Keeps the block for reuse; false when it does not (the caller frees it then).
    bool keep(void* block, std::size_t bytes);

    bool enabled() const { return enabled_; }
    std::size_t blocks() const;
    std::size_t bytes() const;

    // The cache of SonarMessage blocks; never destroyed, so a message freed late in the exit
    // still finds it.
    static MessageBlockCache& shared();

private:
    struct Entry {
        void* block;
        std::size_t bytes;
    };
    const bool enabled_;
    const Release release_;
    mutable std::mutex mutex_;
    std::vector<Entry> kept_;  // oldest first
    std::size_t keptBytes_ = 0;
};

}  // namespace qv

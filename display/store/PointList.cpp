/*
 * Allocates point blocks as one run of 32-bit words, gives bounds-checked float access to them,
 * and counts the living blocks in an atomic that the constructor raises and the destructor lowers.
 */
#include "display/store/PointList.h"

#include <atomic>
#include <bit>
#include <new>

namespace qv {

namespace {
std::atomic<int64_t> liveLists{0};
}

std::unique_ptr<PointList> PointList::create(uint32_t points) {
    // The sum is done in 64 bits: 100 points need 20 + 3 x 100 = 320 words, while 2,000,000,000
    // points would overflow 32 bits.
    const uint64_t wordCount = kHeaderWords + uint64_t{kWordsPerPoint} * points;
    std::vector<uint32_t> words;
    try {
        words.assign(static_cast<size_t>(wordCount), 0u);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return std::unique_ptr<PointList>(new (std::nothrow) PointList(points, std::move(words)));
}

PointList::PointList(uint32_t points, std::vector<uint32_t> words)
    : pointCapacity_(points), words_(std::move(words)) {
    ++liveLists;
}

PointList::~PointList() { --liveLists; }

float PointList::floatWord(uint32_t index) const {
    return index < words_.size() ? std::bit_cast<float>(words_[index]) : 0.0f;
}

void PointList::setFloatWord(uint32_t index, float value) {
    if (index < words_.size()) words_[index] = std::bit_cast<uint32_t>(value);
}

int64_t PointList::liveCount() { return liveLists.load(); }

}  // namespace qv

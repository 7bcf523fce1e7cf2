#pragma once
// The block of points that the bathymetry feeds hand to one bathymetry display through its
// DisplayStore queue: kHeaderWords 32-bit words of scaling and marks, then kWordsPerPoint
// words per point (x and y as 32-bit floats, a third word). What each word means is the
// feeds' and the displays' business; this block only holds them.
//
// Ownership: held in a std::unique_ptr; it belongs to the queue once a put succeeded, then
// to the display that takes it. liveCount() lets tests show each block was freed once.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qv {

class PointList final {
public:
    static constexpr uint32_t kHeaderWords = 20;
    static constexpr uint32_t kWordsPerPoint = 3;

    // A zeroed block with room for `points` points; null when the memory cannot be had.
    static std::unique_ptr<PointList> create(uint32_t points);

    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;
    ~PointList();

    uint32_t pointCapacity() const { return pointCapacity_; }
    std::span<uint32_t> words() { return words_; }
    std::span<const uint32_t> words() const { return words_; }
    // A word read or written as a 32-bit float; an index past the block reads 0 and writes
    // nothing.
    float floatWord(uint32_t index) const;
    void setFloatWord(uint32_t index, float value);

    static int64_t liveCount();

private:
    PointList(uint32_t points, std::vector<uint32_t> words);

    uint32_t pointCapacity_;
    std::vector<uint32_t> words_;
};

using PointListPtr = std::unique_ptr<PointList>;

}  // namespace qv

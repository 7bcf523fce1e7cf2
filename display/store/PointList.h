#pragma once
// The block of points that the bathymetry feeds hand to one bathymetry display through its
// DisplayDataQueues queue: kHeaderWords 32-bit words of scaling and marks (PointListWord names
// them), then kWordsPerPoint words per point: x and y in pixels as 32-bit floats, and a third
// word (in the results display's list the filter flags in its first byte).
//
// Ownership: held in a std::unique_ptr; it belongs to the queue once a put succeeded, then
// to the display that takes it. liveCount() lets tests show each block was freed once.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qv {

// The header words of a point list, as the feeds write them and the displays read them.
// Integers unless noted.
enum PointListWord : uint32_t {
    kListLeft = 0,  // the plot rectangle, pixels
    kListTop = 1,
    kListRight = 2,
    kListBottom = 3,
    kListCount = 4,          // points written
    kListScaleX = 5,         // float: pixels per metre across (per degree in the uncertainty list)
    kListScaleY = 6,         // float: pixels per metre down
    kListAxisX = 7,          // the column of the vertical zero axis
    kListAxisY = 8,          // the row of the horizontal zero axis
    kListAltitudeLine = 9,   // the row of the altitude (not drawn)
    kListMaxSwathPort = 10,  // the maximum swath gate marks, columns
    kListMaxSwathStbd = 11,
    kListSwathPort = 12,     // the swath gates, columns
    kListSwathStbd = 13,
    kListPortAngleX = 14,    // the end point of the port angle gate line
    kListPortAngleY = 15,
    kListStbdAngleX = 16,    // the end point of the starboard angle gate line
    kListStbdAngleY = 17,
    kListBlankingRadius = 18,  // float: the minimum processing range, metres
    kListClearFlag = 19,       // first byte: 1 starts a new seafloor surface
};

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

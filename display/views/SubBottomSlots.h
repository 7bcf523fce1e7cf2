#pragma once
// The two sub-bottom waterfall slots of the document's view table: a new view takes the first
// free one.

#include <array>
#include <cstddef>

namespace qv {

class CSBWaterFallView;

class SubBottomSlots {
public:
    static constexpr int kSlots = 2;
    // The slot taken, or -1 when both are held.
    int claim(CSBWaterFallView* view);
    void release(const CSBWaterFallView* view);
    CSBWaterFallView* at(int slot) const;

private:
    std::array<CSBWaterFallView*, kSlots> views_{};
};

}  // namespace qv

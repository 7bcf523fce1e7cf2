#pragma once
// The twelve side-scan waterfall slots of the document's view table (view channel 0..5 times
// port/starboard) and the order in which newly created views claim them, by the
// application's waterfall arrangement code.

#include <array>
#include <span>

namespace qv {

class CWaterFallView;

class WaterfallSlots {
public:
    static constexpr int kSlots = 12;

    // Slot indices (view channel x 2 + side) in claiming order for an arrangement code; codes
    // without a table claim nothing.
    static std::span<const int> claimOrder(int arrangement);

    // The first free slot of the order takes the view; -1 when none is free.
    int claim(CWaterFallView* view, int arrangement);
    void release(const CWaterFallView* view);
    CWaterFallView* at(int slot) const;
    CWaterFallView* at(int viewChannel, int side) const { return at(viewChannel * 2 + side); }

private:
    std::array<CWaterFallView*, kSlots> views_{};
};

}  // namespace qv

#pragma once
// The twelve side-scan waterfall slots of the document's view table (view channel 0..5 times
// port/starboard) and the order in which newly created views claim them, by the
// application's waterfall arrangement code.

#include <array>
#include <span>

namespace qv {

class DisplayView;

class WaterfallSlots {
public:
    static constexpr int kSlots = 12;

    // Slot indices (view channel x 2 + side) in claiming order for an arrangement code; codes
    // without a table claim nothing.
    static std::span<const int> claimOrder(int arrangement);

    // The first free slot of the order takes the view; -1 when none is free.
    int claim(DisplayView* view, int arrangement);
    // Puts a view into a given slot (view channel x 2 + side), whatever the arrangement;
    // false for a slot outside 0..11.
    bool place(int slot, DisplayView* view);
    void release(const DisplayView* view);
    DisplayView* at(int slot) const;
    DisplayView* at(int viewChannel, int side) const { return at(viewChannel * 2 + side); }

private:
    std::array<DisplayView*, kSlots> views_{};
};

}  // namespace qv

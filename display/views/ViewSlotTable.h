#pragma once
// A fixed table of view slots through which the display document reaches its views: a view
// claims the first free slot of a claiming order when it is created and gives it back when
// destroyed. The waveform and reflection views keep their tables in this form.

#include <array>
#include <span>

namespace qv {

template <class View, int N>
class ViewSlotTable {
public:
    static constexpr int kSlots = N;

    // The first free slot of `order` takes the view; -1 when none is free.
    int claim(View* view, std::span<const int> order) {
        for (int slot : order) {
            if (slot >= 0 && slot < N && !views_[static_cast<size_t>(slot)]) {
                views_[static_cast<size_t>(slot)] = view;
                return slot;
            }
        }
        return -1;
    }
    // The first free slot in index order.
    int claim(View* view) {
        for (int slot = 0; slot < N; ++slot) {
            if (!views_[static_cast<size_t>(slot)]) {
                views_[static_cast<size_t>(slot)] = view;
                return slot;
            }
        }
        return -1;
    }
    void release(const View* view) {
        for (auto& v : views_) {
            if (v == view) v = nullptr;
        }
    }
    View* at(int slot) const {
        if (slot < 0 || slot >= N) return nullptr;
        return views_[static_cast<size_t>(slot)];
    }

private:
    std::array<View*, N> views_{};
};

class CWaveFormView;
class CSBWaveFormView;
class CReflectionView;

// Side-scan waveform views: view channel x 2 + side, claimed in the waterfalls' order.
using WaveformSlots = ViewSlotTable<CWaveFormView, 12>;
// Sub-bottom waveform views 0 and 1.
using SubBottomWaveformSlots = ViewSlotTable<CSBWaveFormView, 2>;
// Reflection views 0 and 1.
using ReflectionSlots = ViewSlotTable<CReflectionView, 2>;

}  // namespace qv

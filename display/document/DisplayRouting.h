#pragma once
// Which views of the view table take part in what, per system type: the views a trace of a
// (subsystem, side) reaches, the order in which the settings are re-applied and the images
// copied to the screen, and how the views are configured when the document is made. Tables
// in code; a system type without a row has no views.

#include <array>
#include <optional>
#include <span>

#include "core/app/SystemType.h"
#include "display/document/DisplayViewTable.h"

namespace qv {

// A short ordered list of views, filled without allocating.
class ViewList {
public:
    static constexpr int kCapacity = 24;
    void add(ViewRef ref) {
        if (count_ < kCapacity) items_[static_cast<size_t>(count_++)] = ref;
    }
    std::span<const ViewRef> views() const { return {items_.data(), static_cast<size_t>(count_)}; }
    int size() const { return count_; }
    const ViewRef* begin() const { return items_.data(); }
    const ViewRef* end() const { return items_.data() + count_; }

private:
    std::array<ViewRef, kCapacity> items_{};
    int count_ = 0;
};

// One configure call of the document's construction: the view and its three arguments (see
// DisplayView::configure).
struct ViewSetup {
    ViewRef view;
    int first = 0, second = 0, third = 0;
};

class ViewSetupList {
public:
    static constexpr int kCapacity = 24;
    void add(ViewSetup setup) {
        if (count_ < kCapacity) items_[static_cast<size_t>(count_++)] = setup;
    }
    std::span<const ViewSetup> setups() const {
        return {items_.data(), static_cast<size_t>(count_)};
    }
    const ViewSetup* begin() const { return items_.data(); }
    const ViewSetup* end() const { return items_.data() + count_; }

private:
    std::array<ViewSetup, kCapacity> items_{};
    int count_ = 0;
};

// The waterfall (side-scan or sub-bottom), waveform and reflection view a trace of the sonar
// subsystem and side reaches; none when the table names none or the side is not 0 or 1.
std::optional<ViewRef> waterfallRoute(SystemType systemType, int subsystem, int side);
std::optional<ViewRef> waveformRoute(SystemType systemType, int subsystem, int side);
std::optional<ViewRef> reflectionRoute(SystemType systemType, int subsystem, int side);

// The views that are given the settings: all waterfalls, then all waveforms, then the
// reflection views; a side-scan channel is its port view, then its starboard view.
ViewList settingsOrder(SystemType systemType);
// The order in which the views copy their images to the screen.
ViewList redrawOrder(SystemType systemType);
// The configure calls made when the document is constructed, in order.
ViewSetupList viewConfiguration(SystemType systemType);

}  // namespace qv

#pragma once
// The displays window as the main frame sizes and lays it out: the program's displays window
// assembly behind the frame's interface.

#include "mainframe/FrameDisplayWindow.h"

namespace qv {

class DisplayWindowAssembly;

class AssemblyDisplayWindow final : public FrameDisplayWindow {
public:
    // The assembly must outlive this object or be unplugged from the frame first.
    explicit AssemblyDisplayWindow(DisplayWindowAssembly& displays) : displays_(displays) {}

    void showControls(bool shown) override;
    bool hasNothingToShow() const override;
    void layoutPanes(int width, int availableHeight) override;
    void place(int x, int y, int width, int height) override;
    void applySideScanLayout() override;
    void applySubBottomLayout() override;
    void refreshFloatingFrameLayout(int frame) override;
    void applyFloatingFramePlacement(int frame, const settings::WindowPlacementRecord& placement) override;
    void toggleFloatingFrameMinimised(int frame, bool hideWhenMinimised) override;
    std::optional<bool> floatingFrameShownNormally(int frame) const override;
    const CSubBottomData* document() const override;
    DisplayState* displayState() override;
    std::optional<CursorReadout> cursorReadout() override;
    std::vector<const QWidget*> transmittingWaterfalls() const override;

private:
    DisplayWindowAssembly& displays_;
};

}  // namespace qv

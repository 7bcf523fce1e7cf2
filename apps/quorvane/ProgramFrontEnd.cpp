#include "apps/quorvane/ProgramFrontEnd.h"

#include "display/frames/MiniFrame.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "platform/NativePath.h"
#include "ui/FileChooser.h"
#include "ui/WindowPlacement.h"

namespace qv {

namespace {

// The saved frames in the order of the layout's records (motion tolerant, low, high, very
// high, sub-bottom, second sub-bottom): the displays window keeps them in the same order.
FloatingFrameSlot slotOf(int frame) {
    return static_cast<FloatingFrameSlot>(frame);
}

}  // namespace

ProgramFrontEnd::ProgramFrontEnd(std::function<CMainFrame*()> mainFrame,
                                 std::function<DisplayWindowAssembly*()> displays, ui::FileChooser& chooser)
    : mainFrame_(std::move(mainFrame)), displays_(std::move(displays)), chooser_(chooser) {}

std::optional<std::string> ProgramFrontEnd::chooseFile(const config::ChooserRequest& request) {
    ui::FileRequest file;
    file.kind = request.open ? ui::FileRequest::Kind::Open : ui::FileRequest::Kind::Save;
    file.title = "Select A Quorvane Configuration";
    file.initialFolder = ".";
    file.defaultExtension = "Okg";
    file.filters = {{"Quorvane Default Values", "*.Okg"}};
    const std::string initial = platform::toNativePath(request.initialFile);
    if (!request.open) file.initialName = initial;
    return chooser_.choose(mainFrame_ ? mainFrame_() : nullptr, file);
}

bool ProgramFrontEnd::hasDisplayWindow() const {
    DisplayWindowAssembly* displays = displays_ ? displays_() : nullptr;
    return displays && displays->window();
}

void ProgramFrontEnd::reloadDisplayPages() {
    if (DisplayWindowAssembly* displays = displays_ ? displays_() : nullptr) displays->reloadPages();
}

void ProgramFrontEnd::saveDisplaySettings() {
    if (DisplayWindowAssembly* displays = displays_ ? displays_() : nullptr) displays->saveDisplaySettings();
}

config::LiveLayout ProgramFrontEnd::liveLayout() const {
    config::LiveLayout live;
    live.specialDisplay = layout_.specialDisplay;
    // The frame's option flags are saved as they were restored, not reset to their defaults
    // (the frame, when there is one, gives them as it holds them).
    live.popupKavrin = layout_.popupKavrin;
    live.externalKavrin = layout_.externalKavrin;
    live.onePPSWendrik = layout_.onePPSWendrik;
    if (CMainFrame* frame = mainFrame_ ? mainFrame_() : nullptr) {
        live.maximized = frame->isMaximized();
        live.mainFrame = ui::framePlacementOf(*frame);
        // The readout positions are taken from the open readouts right before they are saved.
        frame->fillLiveLayout(live);
    }
    if (DisplayWindowAssembly* displays = displays_ ? displays_() : nullptr) {
        for (int i = 0; i < config::kFloatingFrameCount; ++i) {
            if (MiniFrame* f = displays->floatingFrame(slotOf(i))) live.floatingFrames[static_cast<size_t>(i)] = ui::framePlacementOf(*f);
        }
    }
    return live;
}

void ProgramFrontEnd::applyLayout(const config::WindowLayout& layout) {
    layout_ = layout;
    DisplayWindowAssembly* displays = displays_ ? displays_() : nullptr;
    if (!displays) return;
    for (int i = 0; i < config::kFloatingFrameCount; ++i) {
        MiniFrame* f = displays->floatingFrame(slotOf(i));
        // A frame made hidden stays so until the main frame shows it.
        if (f && f->isVisible()) ui::applyFramePlacement(*f, layout.floatingFrames[static_cast<size_t>(i)]);
    }
}

}  // namespace qv

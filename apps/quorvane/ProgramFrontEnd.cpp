#include "apps/quorvane/ProgramFrontEnd.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QWidget>

#include "display/frames/MiniFrame.h"
#include "display/window/DisplayWindowAssembly.h"
#include "platform/NativePath.h"
#include "ui/WindowPlacement.h"

namespace qv {

namespace {

// The saved frames in the order of the layout's records (motion tolerant, low, high, very
// high, sub-bottom, second sub-bottom): the displays window keeps them in the same order.
FloatingFrameSlot slotOf(int frame) {
    return static_cast<FloatingFrameSlot>(frame);
}

}  // namespace

ProgramFrontEnd::ProgramFrontEnd(std::function<QWidget*()> mainFrame,
                                 std::function<DisplayWindowAssembly*()> displays, std::function<void()> afterReload)
    : mainFrame_(std::move(mainFrame)), displays_(std::move(displays)), afterReload_(std::move(afterReload)) {}

std::optional<std::string> ProgramFrontEnd::chooseFile(const config::ChooserRequest& request) {
    // Nobody can answer a dialog on the offscreen platform: the choice counts as cancelled.
    if (QGuiApplication::platformName() == "offscreen") return std::nullopt;
    const QString title = QStringLiteral("Select A Quorvane Configuration");
    const QString filter = QStringLiteral("Quorvane Default Values (*.Okg)");
    const QString initial = QString::fromStdString(platform::toNativePath(request.initialFile));
    QFileDialog dialog(mainFrame_ ? mainFrame_() : nullptr, title, QStringLiteral("."), filter);
    dialog.setDefaultSuffix(QStringLiteral("Okg"));
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!initial.isEmpty()) dialog.selectFile(initial);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

bool ProgramFrontEnd::hasDisplayWindow() const {
    DisplayWindowAssembly* displays = displays_ ? displays_() : nullptr;
    return displays && displays->window();
}

void ProgramFrontEnd::reloadDisplayPages() {
    if (DisplayWindowAssembly* displays = displays_ ? displays_() : nullptr) displays->reloadPages();
    if (afterReload_) afterReload_();
}

void ProgramFrontEnd::saveDisplaySettings() {
    if (DisplayWindowAssembly* displays = displays_ ? displays_() : nullptr) displays->saveDisplaySettings();
}

config::LiveLayout ProgramFrontEnd::liveLayout() const {
    config::LiveLayout live;
    live.specialDisplay = layout_.specialDisplay;
    // The frame's option flags are saved as they were restored, not reset to their defaults.
    live.popupKavrin = layout_.popupKavrin;
    live.externalKavrin = layout_.externalKavrin;
    live.onePPSWendrik = layout_.onePPSWendrik;
    if (QWidget* frame = mainFrame_ ? mainFrame_() : nullptr) {
        live.maximized = frame->isMaximized();
        live.mainFrame = ui::placementOf(*frame);
    }
    if (DisplayWindowAssembly* displays = displays_ ? displays_() : nullptr) {
        for (int i = 0; i < config::kFloatingFrameCount; ++i) {
            if (MiniFrame* f = displays->floatingFrame(slotOf(i))) live.floatingFrames[static_cast<size_t>(i)] = ui::placementOf(*f);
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
        if (f && f->isVisible()) ui::applyPlacement(*f, layout.floatingFrames[static_cast<size_t>(i)]);
    }
}

}  // namespace qv

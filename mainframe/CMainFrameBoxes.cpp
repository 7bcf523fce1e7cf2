// The main frame's value boxes and the window's side of what the toolbars show: the boxes'
// commit handlers (the quick controls decide what a typed value does and what the box shows),
// the boxes as the quick controls and the toolbar value display write them, and a printer's
// toolbar arrangement, sonar model windows and menu extras.
#include <QMenu>
#include <QMenuBar>

#include "core/app/COkarn2App.h"
#include "display/store/ChannelGains.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/SonarModelWindows.h"
#include "mainframe/installedarray/InstalledArrayPrompt.h"
#include "ui/ValueBox.h"

namespace qv {

namespace {

// The text a commit handler gives back: what the quick controls say, else what the box shows.
QString shownAfterCommit(const std::optional<std::string>& text, const ui::ValueBox* self) {
    if (text) return QString::fromStdString(*text);
    return self ? self->shownText() : QString();
}

constexpr int kSubBottomRateBoxId = 1790;

}  // namespace

void CMainFrame::bindValueBoxes() {
    for (const auto& [id, ref] : boxIds_) {
        ui::ValueBox* b = box(ref);
        if (!b) continue;
        switch (ref.member) {
            case BoxMember::Range:
                if (!services_.sonar) break;
                if (id == kSubBottomRateBoxId) {
                    b->setReal(0.1, 50.0, [this](std::optional<double> v) {
                        return QString::fromStdString(quick_.commitRateBox(v));
                    });
                } else if (QuickControls::isRangeBox(id)) {
                    // Bounded by the model's limits in the handler.
                    b->setReal(-1e9, 1e9, [this, b, id = id, index = ref.index](std::optional<double> v) {
                        return shownAfterCommit(quick_.commitRangeBox(id, index, v), b);
                    });
                }
                break;
            case BoxMember::Gain:
                if (!services_.displaySettings) break;
                b->setInteger(-ChannelGains::kGainLimit, ChannelGains::kGainLimit,
                              [this, b, index = ref.index](std::optional<int64_t> v) {
                                  return shownAfterCommit(quick_.commitGainBox(index, v), b);
                              });
                break;
            case BoxMember::Tvg:
                if (ref.index >= 8) {
                    // Type 18's manual speed (8, 9) and manual depth in feet (10, 11).
                    if (!services_.general) break;
                    if (ref.index < 10)
                        b->setReal(0.0, QuickControls::kMaxManualSpeed, [this](std::optional<double> v) {
                            return QString::fromStdString(quick_.commitManualSpeed(v));
                        });
                    else
                        b->setReal(0.0, QuickControls::kMaxManualDepthFeet, [this](std::optional<double> v) {
                            return QString::fromStdString(quick_.commitManualDepth(v));
                        });
                    break;
                }
                if (!services_.displaySettings) break;
                b->setInteger(-ChannelGains::kTvgLimit, ChannelGains::kTvgLimit,
                              [this, b, index = ref.index](std::optional<int64_t> v) {
                                  return shownAfterCommit(quick_.commitTvgBox(index, v), b);
                              });
                break;
        }
    }
}

// --- ToolbarView ---

void CMainFrame::showText(BoxMember member, int index, const std::string& text) {
    if (ui::ValueBox* b = box({member, index})) b->showText(QString::fromStdString(text));
}

void CMainFrame::enableBox(BoxMember member, int index, bool enabled) {
    if (ui::ValueBox* b = box({member, index})) b->setEnabled(enabled);
}

// --- ToolbarValueDisplay::Window ---

void CMainFrame::arrangeToolbars(PrinterArrangement arrangement) {
    switch (arrangement) {
        case PrinterArrangement::IdleSet:
            showIdleToolbars();
            break;
        case PrinterArrangement::SwapBySlot0:
        case PrinterArrangement::SwapBySlot1:
            if (sonarOn(arrangement == PrinterArrangement::SwapBySlot0 ? 0 : 1) != 0)
                showTransmitToolbars();
            else
                showIdleToolbars();
            break;
        case PrinterArrangement::ByPingState:
            arrangeToolbarsByPingState();
            break;
        case PrinterArrangement::FrequencyToolbar:
            arrangeFrequencyToolbar();
            break;
        case PrinterArrangement::None:
            break;
    }
}

void CMainFrame::refreshSonarModelWindows(const ToolbarPrinterRow& printer) {
    children_->runPass(sonarModelWindowSteps(printer));
}

void CMainFrame::updateArraySelectionItem(ArraySelectionItem where) {
    switch (where) {
        case ArraySelectionItem::ThirdMenu:
            arrayPrompt_->updateMenuItem(topLevelMenu(2));
            break;
        case ArraySelectionItem::ThirdMenuSeventhItem: {
            QMenu* menu = topLevelMenu(2);
            const QList<QAction*> items = menu ? menu->actions() : QList<QAction*>{};
            arrayPrompt_->updateMenuItem(items.size() > 6 ? items[6]->menu() : nullptr);
            break;
        }
        case ArraySelectionItem::None: break;
    }
}

void CMainFrame::trimBathymetryMenus() {
    if (state_.menusTrimmed || services_.app.bathyFrequency != 0) return;
    // Without bathymetry the bathymetry menu and its item in the second menu go.
    QMenu* second = topLevelMenu(1);
    QMenu* fourth = topLevelMenu(3);
    if (second) {
        const QList<QAction*> items = second->actions();
        if (items.size() > 4) {
            second->removeAction(items[4]);
            delete items[4];
        }
    }
    if (fourth) {
        menuBar()->removeAction(fourth->menuAction());
        fourth->deleteLater();
    }
    state_.menusTrimmed = true;
}

}  // namespace qv

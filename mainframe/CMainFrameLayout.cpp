// The main frame's toolbar arrangement by transmit state and its layout reset.
#include <QMenu>

#include "core/app/COkarn2App.h"
#include "core/sonarif/SonarAccess.h"
#include "display/frames/PaneLayoutState.h"
#include "display/store/DisplaySettings.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CToolBarNew.h"
#include "mainframe/CommandIds.h"
#include "mainframe/FrameDisplayWindow.h"
#include "mainframe/ToolbarIcons.h"
#include "ui/ValueBox.h"
#include "ui/WindowPlacement.h"

namespace qv {

namespace {

// A gain or TVG box enabled by the display channel it serves.
struct ByChannel {
    // A control id, resolved through boxById; the swap sets further down name their boxes by
    // member and index instead.
    int controlId;
    int channel;
};

// What one transmit state shows: toolbars, range boxes, and gain and TVG boxes by channel.
struct PingStateView {
    // Toolbars are given by slot number, while ranges and boxes are given by control id. Whatever
    // is not listed gets hidden.
    std::vector<int> toolbars;
    std::vector<int> ranges;
    std::vector<ByChannel> boxes;
};

// Low stands for sonar slot 1 and high for slot 2; the other slots play no part in this
// arrangement.
enum class PingState { LowOnly, Idle, HighOnly, Both };

PingStateView pingStateView(PingArrangement variant, PingState state) {
    const std::vector<ByChannel> idleBoxes = {{1077, 2}, {1078, 2}, {1123, 3}, {1121, 3}};
    const PingStateView both = {{0}, {1072, 1124}, {{1073, 2}, {1074, 2}, {1122, 3}, {1120, 3}}};
    const bool mardis = variant == PingArrangement::Mardis;
    switch (state) {
        // When one frequency transmits alone, Mardis shows just that frequency's range box; the
        // other variants show the boxes of both.
        case PingState::LowOnly:
            return {{3}, mardis ? std::vector<int>{1215} : std::vector<int>{1215, 1216}, {{1211, 2}, {1213, 2}}};
        case PingState::Idle:
            // The survey edition's idle toolbar carries range boxes and no gain or TVG boxes; for
            // the other variants it is the reverse.
            if (variant == PingArrangement::Survey) return {{1}, {1764, 1765}, {}};
            return {{1}, {}, idleBoxes};
        case PingState::HighOnly:
            return {{2}, mardis ? std::vector<int>{1216} : std::vector<int>{1274, 1275}, {{1212, 3}, {1214, 3}}};
        case PingState::Both:
            return both;
    }
    // Reached only by a value outside the enum; it is then treated as both transmitting.
    return both;
}

// The survey edition's review: the gain toolbar alone.
PingStateView reviewView() {
    return {{4}, {}, {{1077, 2}, {1078, 2}, {1123, 3}, {1121, 3}}};
}

// The transmitting and the idle sets that the swaps exchange, as box members.
struct SwapSets {
    // The defaults matter only together with box lists: an empty transmitBoxes tells both swap
    // methods to leave toolbars and boxes alone.
    int transmitToolbar = 0;
    int idleToolbar = 1;
    std::vector<std::pair<BoxMember, int>> transmitBoxes;
    std::vector<std::pair<BoxMember, int>> idleBoxes;
};

// Gives each swap kind its two sets. Gain and TVG boxes come in pairs, such as gain 0 while
// transmitting and gain 1 when idle, whereas range boxes appear on the transmitting side only.
SwapSets swapSets(ToolbarSwap swap) {
    using M = BoxMember;
    switch (swap) {
        case ToolbarSwap::SideScan:
            return {0, 1, {{M::Range, 1}, {M::Gain, 0}, {M::Tvg, 0}}, {{M::Gain, 1}, {M::Tvg, 1}}};
        case ToolbarSwap::DualSideScan:
            return {0,
                    1,
                    {{M::Range, 1}, {M::Range, 2}, {M::Gain, 0}, {M::Tvg, 0}, {M::Gain, 2}, {M::Tvg, 2}},
                    {{M::Gain, 1}, {M::Tvg, 1}, {M::Gain, 3}, {M::Tvg, 3}}};
        case ToolbarSwap::SubBottom:
            return {0, 1, {{M::Gain, 0}, {M::Tvg, 0}}, {{M::Gain, 1}, {M::Tvg, 1}}};
        case ToolbarSwap::IceProfiling:
            // TVG indices 8 to 11 are the manual speed and depth boxes: 8 and 10 go with the
            // transmit toolbar, 9 and 11 with the idle one.
            return {0,
                    1,
                    {{M::Range, 1}, {M::Gain, 0}, {M::Tvg, 0}, {M::Tvg, 8}, {M::Tvg, 10}},
                    {{M::Gain, 1}, {M::Tvg, 1}, {M::Tvg, 9}, {M::Tvg, 11}}};
        case ToolbarSwap::SubBottomPair:
            return {0,
                    1,
                    {{M::Gain, 0}, {M::Tvg, 0}, {M::Gain, 2}, {M::Tvg, 2}},
                    {{M::Gain, 1}, {M::Tvg, 1}, {M::Gain, 3}, {M::Tvg, 3}}};
        case ToolbarSwap::None:
            break;
    }
    return {};
}

// The frequency buttons by sonar slot: command and the slot's images.
constexpr int kFrequencyButtons[4] = {cmd::kSubBottomOnOff, cmd::kLowFrequencyOnOff, cmd::kHighFrequencyOnOff,
                                      cmd::kVeryHighFrequencyOnOff};

}  // namespace

int CMainFrame::sonarOn(int slot) const {
    // Without a sonar every slot reads as off, so the arrangements fall back to idle.
    return services_.sonar ? services_.sonar->getSubsystemConfig(slot).SonarOn : 0;
}

void CMainFrame::showToolbar(int slot, bool shown) {
    if (CToolBarNew* bar = toolBar(slot)) bar->setVisible(shown);
}

void CMainFrame::showBox(ui::ValueBox* box, bool shown) {
    if (box) box->setVisible(shown);
}

// Shows a box and lets the operator edit it only while the channel does not set that value by
// itself.
void CMainFrame::enableByChannel(ui::ValueBox* box, int channel) {
    if (!box) return;
    // Without display settings there is no automatic mode to respect, and the box is enabled.
    bool enabled = true;
    if (services_.displaySettings) {
        const DisplayChannelSettings settings = services_.displaySettings->getChannel(channel);
        for (const auto& [id, ref] : boxIds_) {
            if (this->box(ref) != box) continue;
            // The box does not know its own kind, so its entry in boxIds_ decides: a gain box is
            // locked while AutoNormalizeOn is 1, a TVG box while AutoTvgOn is 1.
            enabled = ref.member == BoxMember::Gain ? settings.AutoNormalizeOn != 1 : settings.AutoTvgOn != 1;
            break;
        }
    }
    box->setEnabled(enabled);
    box->show();
}

void CMainFrame::applySideScanLayoutIfRequested() {
    if (displayWindow_ && services_.sonar && services_.sonar->transmitState().sideScanLayoutPending())
        displayWindow_->applySideScanLayout();
}

void CMainFrame::recalcLayout() {
    layoutBars(client_->width(), client_->height());
}

void CMainFrame::arrangeToolbarsByPingState() {
    const FrameTraits& traits = frameTraits(services_.app.systemType.load());
    // Models without such an arrangement keep their toolbars untouched; no layout pass is made
    // either.
    if (traits.pingArrangement == PingArrangement::None) return;
    PingStateView view;
    if (traits.pingArrangement == PingArrangement::Survey && services_.app.noSaveMode != 0) {
        // When the survey edition runs with noSaveMode set, the ping state is not consulted at
        // all.
        view = reviewView();
    } else {
        const int low = sonarOn(1);
        const int high = sonarOn(2);
        // Both is also the fallback: a SonarOn value other than 0 or 1 matches none of the tests
        // below and ends here.
        PingState state = PingState::Both;
        if (low == 1 && high == 0) state = PingState::LowOnly;
        else if (low == 0 && high == 0) state = PingState::Idle;
        else if (low == 0 && high == 1) state = PingState::HighOnly;
        view = pingStateView(traits.pingArrangement, state);
    }
    // What the state lists is shown and the rest hidden. Each is set once to its state: hiding
    // a shown box, even for a moment, would take the focus from an operator typing in it and
    // commit the half-typed value (this runs at every update).
    for (int slot = 0; slot < 5; ++slot)
        showToolbar(slot, std::ranges::find(view.toolbars, slot) != view.toolbars.end());
    // A listed id may have no box and leave a null in this list. That does no harm, since showBox
    // passes over null.
    std::vector<ui::ValueBox*> listed;
    for (int id : view.ranges) listed.push_back(boxById(id));
    for (const ByChannel& b : view.boxes) listed.push_back(boxById(b.controlId));
    for (const auto& [id, ref] : boxIds_) {
        ui::ValueBox* b = box(ref);
        showBox(b, std::ranges::find(listed, b) != listed.end());
    }
    // Comes after the visibility pass and sets whether each listed box can be edited; the show
    // inside it then finds the box already visible.
    for (const ByChannel& b : view.boxes) enableByChannel(boxById(b.controlId), b.channel);
    applySideScanLayoutIfRequested();
    // The bars are laid out last, when the visibility of every toolbar and box is settled.
    recalcLayout();
}

void CMainFrame::arrangeFrequencyToolbar() {
    CToolBarNew* bar = toolBars_[0];
    if (!bar || !bar->inUse) return;
    // Every set but ThreeFrequency has the sub-bottom button and rate box as well.
    const bool four = frameTraits(services_.app.systemType.load()).toolbars != ToolbarSet::ThreeFrequency;
    // Toolbar and boxes are shown by the first call only. Later calls, which may come with every
    // update, just refresh the button images.
    if (!bar->shownOnce) {
        bar->show();
        // Range boxes 3, 4 and 7 belong to slots 1, 2 and 3; box 8 is the sub-bottom rate and is
        // passed over on the three-frequency toolbar.
        for (int i : {3, 4, 7, 8}) {
            if (i == 8 && !four) continue;
            showBox(rangeBox(i), true);
        }
        bar->shownOnce = true;
    }
    applySideScanLayoutIfRequested();
    recalcLayout();
    bool replaced = false;
    for (int slot = four ? 0 : 1; slot < 4; ++slot) {
        const int on = sonarOn(slot) != 0 ? 1 : 0;
        // A reference into the remembered states, so the assignment below records the new one.
        // Slots whose state did not change are skipped and their images are not set again.
        int& shown = state_.shownPingState[static_cast<size_t>(slot)];
        if (on == shown) continue;
        shown = on;
        for (QAction* action : commands_.actions(kFrequencyButtons[slot])) {
            // A command can have actions in other places too; only the buttons that belong to this
            // toolbar get the image.
            if (action->parent() != bar) continue;
            action->setIcon(frequencyIcon(slot, on != 0));
            ++frequencyImagesReplaced_;
            replaced = true;
        }
    }
    // One repaint serves all the images replaced in this call, and a call without changes causes
    // none.
    if (replaced) {
        ++frequencyToolbarRepaints_;
        bar->update();
    }
}

// Shows the one toolbar a model needs and its boxes, tied to their channels. It hides nothing.
void CMainFrame::showSingleToolbar() {
    const FrameTraits& traits = frameTraits(services_.app.systemType.load());
    switch (traits.singleToolbar) {
        case SingleToolbar::Idle:
            showToolbar(1, true);
            enableByChannel(gainBox(1), 2);
            enableByChannel(tvgBox(1), 2);
            enableByChannel(gainBox(3), 3);
            enableByChannel(tvgBox(3), 3);
            break;
        case SingleToolbar::SideScan:
        case SingleToolbar::SubBottom: {
            const bool subBottom = traits.singleToolbar == SingleToolbar::SubBottom;
            // Sub-bottom gain and TVG come from display channel 1, side scan from channel 2; the
            // transmit state is read from slot 0 or slot 1 to match.
            const int channel = subBottom ? 1 : 2;
            if (sonarOn(subBottom ? 0 : 1) == 1) {
                showToolbar(0, true);
                showBox(rangeBox(1), true);
                enableByChannel(gainBox(0), channel);
                enableByChannel(tvgBox(0), channel);
            } else {
                showToolbar(1, true);
                enableByChannel(gainBox(1), channel);
                enableByChannel(tvgBox(1), channel);
            }
            break;
        }
        case SingleToolbar::None:
            break;
    }
}

void CMainFrame::showIdleToolbars() {
    // This acts only from state 1 and showTransmitToolbars only from state 0, so repeated calls do
    // not hide and show the boxes again.
    if (state_.transmitToolbarsShown != 1) return;
    const SwapSets sets = swapSets(frameTraits(services_.app.systemType.load()).toolbarSwap);
    // A model without swap sets still has its state changed below, so the two methods go on
    // alternating correctly.
    if (!sets.transmitBoxes.empty()) {
        // The outgoing set is hidden before the other appears, so the two are not visible side by
        // side.
        showToolbar(sets.transmitToolbar, false);
        for (auto [member, index] : sets.transmitBoxes) showBox(box({member, index}), false);
        showToolbar(sets.idleToolbar, true);
        for (auto [member, index] : sets.idleBoxes) showBox(box({member, index}), true);
    }
    state_.transmitToolbarsShown = 0;
    recalcLayout();
}

void CMainFrame::showTransmitToolbars() {
    if (state_.transmitToolbarsShown != 0) return;
    const SwapSets sets = swapSets(frameTraits(services_.app.systemType.load()).toolbarSwap);
    if (!sets.transmitBoxes.empty()) {
        showToolbar(sets.idleToolbar, false);
        for (auto [member, index] : sets.idleBoxes) showBox(box({member, index}), false);
        showToolbar(sets.transmitToolbar, true);
        for (auto [member, index] : sets.transmitBoxes) showBox(box({member, index}), true);
    }
    state_.transmitToolbarsShown = 1;
    recalcLayout();
}

void CMainFrame::storeStandardRatios() {
    // Without a sonar no transmitter counts as requested, and the fractions are set for flags of
    // 0.
    const uint32_t requested = services_.sonar ? services_.sonar->transmitState().pingFlags() : 0u;
    if (services_.paneLayout) services_.paneLayout->setStandardFractions(requested);
}

// Puts panes, toolbars and controls back to the model's standard. With initial 0, as
// OnResetWindows passes it, the toolbars are rearranged and the control bar is applied; with 1
// only the state is prepared for most models.
void CMainFrame::resetLayout(int initial) {
    COkarn2App& app = services_.app;
    if (initial == 1) state_.controlsVisible = true;
    // Side mode 1 gives the column fraction 1, mode 2 gives 0, and any other mode an even split of
    // 0.5.
    const float side = state_.sideMode == 1 ? 1.0f : state_.sideMode == 2 ? 0.0f : 0.5f;
    PaneLayoutState* panes = services_.paneLayout;
    if (panes) panes->setSideColumnFractions(side);

    const FrameTraits& traits = frameTraits(app.systemType.load());
    bool applyControls = initial == 0;
    switch (traits.layoutReset) {
        case LayoutReset::SingleToolbar:
            if (initial == 0) showSingleToolbar();
            break;
        case LayoutReset::ByPingState:
            if (initial == 0) arrangeToolbarsByPingState();
            break;
        case LayoutReset::ShowControls:
            if (displayWindow_) displayWindow_->showControls(true);
            // This model's controls have just been shown outright; applying controlsVisible
            // afterwards could hide them again.
            applyControls = false;
            break;
        case LayoutReset::FrequencyToolbar: {
            // Unlike the other toolbar arrangements this one also runs at the initial call, as
            // does the restoring of saved windows.
            arrangeFrequencyToolbar();
            const settings::WindowPlacementRecord& saved = layout_.mainFrame;
            // A saved rectangle that is empty (as before the first save) is not applied.
            if (saved.left < saved.right && saved.top < saved.bottom) {
                ui::applyFramePlacement(*this, saved);
                restoreSavedWindows();
                for (int frame = 0; frame < 6; ++frame) {
                    // Bit n of the mask stands for floating frame n: a mask of 5 refreshes frames
                    // 0 and 2.
                    if ((traits.resetFloatingFrames >> frame) & 1) {
                        if (displayWindow_) displayWindow_->refreshFloatingFrameLayout(frame);
                    }
                }
            }
            break;
        }
        case LayoutReset::Survey:
            if (initial == 0) arrangeToolbarsByPingState();
            storeStandardRatios();
            // The survey edition starts without the control bar unless it reviews recordings.
            if (initial == 1 && app.noSaveMode == 0) state_.controlsVisible = false;
            break;
        case LayoutReset::Nothing:
            break;
    }
    switch (traits.paneRatios) {
        case PaneRatios::Standard:
            storeStandardRatios();
            break;
        case PaneRatios::SingleSideScan:
            if (panes) panes->setSingleSideScanFractions();
            break;
        case PaneRatios::None:
            break;
    }

    if (displayWindow_ && applyControls) {
        displayWindow_->showControls(state_.controlsVisible);
        // The third entry of the second menu carries its command id as data. Its check mark is set
        // here to agree with the control bar; a shorter menu is left alone.
        if (QMenu* view = topLevelMenu(1); view && view->actions().size() > 2) {
            const int id = view->actions()[2]->data().toInt();
            commands_.setCheckable(id);
            commands_.setChecked(id, state_.controlsVisible);
        }
    }
    // Before a first size has arrived there is nothing to replay.
    if (state_.lastSizeWidth > 0 && state_.lastSizeHeight > 0) {
        if (panes) panes->startResizing();
        // With a remembered width of 1280 this sends 1279, which onSize stores, and the next call
        // sends 1279 + 1 = 1280. The panes see real size changes and the window ends at its old
        // size.
        onSize(state_.lastSizeType, state_.lastSizeWidth - 1, state_.lastSizeHeight);
        // The first call stored the narrower width: the second restores the remembered one.
        onSize(state_.lastSizeType, state_.lastSizeWidth + 1, state_.lastSizeHeight);
        if (panes) panes->endResizing();
    }
}

void CMainFrame::OnResetWindows() {
    // Has to come before resetLayout, which reads the mode: 0 gives the even split.
    state_.sideMode = 0;
    resetLayout(0);
}

}  // namespace qv

/*
 * Shows the sonar facade's trigger selection in a check and a list, and writes the operator's
 * choices back. refresh() compares the selection with the copy last loaded, reloads when they
 * differ, refills the controls when they are stale and prints them when something changed. The
 * click and list handlers write to the facade and leave the loaded copy alone, so a later refresh
 * sees the difference and reloads. The controls start hidden and appear as the model's traits
 * allow.
 */
#include "dialogs/sonar/TriggerConfiguration.h"

#include "core/sonarif/SonarIF.h"

namespace qv {

namespace {

constexpr ui::ToolTipText kTips[] = {
    {1, "Close this dialog"},
    {couplingConfigurationAuto::kMaster, "Master Subsystem (Determines Trigger Rate)"},
    {couplingConfigurationAuto::kExternal, "Check for External Trigger Operation"},
};

// One master the list can offer: it is listed when its bit is set in the model's triggerMasters,
// and its subsystem number becomes the item code that goes into TriggerMaster.
struct MasterItem {
    uint8_t bit;
    const char* text;
    int subsystem;
};
constexpr MasterItem kSideScanItems[] = {
    {kMasterVeryHigh, " SideScan Very High", 22},
    {kMasterHigh, " SideScan High", 21},
    {kMasterLow, " SideScan Low", 20},
};

}  // namespace

couplingConfigurationAuto::couplingConfigurationAuto(SonarDialogServices services)
    : services_(std::move(services)),
      traits_(frameTraits(services_.systemType).sonarDialogs) {
    addControl(kExternal, ui::ControlKind::Check, "External Trigger");
    addControl(kMasterLabel, ui::ControlKind::Label, "Trigger Master:");
    addList(kMaster).reportOnLeave = true;
    show({kExternal, kMasterLabel, kMaster}, false);
    setToolTips(kTips);
}

bool couplingConfigurationAuto::externalShown() const {
    switch (traits_.triggerExternal) {
        case TriggerExternalCheck::Shown: return true;
        case TriggerExternalCheck::UnlessExternalKavrin:
            // An unset callback counts as no external controller, so the check is shown.
            return !(services_.externalKavrin && services_.externalKavrin());
        case TriggerExternalCheck::Hidden: return false;
    }
    return false;
}

void couplingConfigurationAuto::loadSettings() {
    const TriggerSelection s = services_.sonar.getSelectedSubsystem();
    check_ = s.ExternalTrigger != 0 ? 1 : 0;
    masterLoaded_ = s.TriggerMaster;
    externalLoaded_ = s.ExternalTrigger;
    dirty_ = true;
    // The selected list item is chosen only while the list is filled, so a new master needs a
    // refill and not just a print.
    comboFilled_ = false;
}

void couplingConfigurationAuto::refresh() {
    const TriggerSelection s = services_.sonar.getSelectedSubsystem();
    if (s.ExternalTrigger != externalLoaded_ || s.TriggerMaster != masterLoaded_) loadSettings();
    // The check of the models that hide it under an external sonar controller follows the flag.
    if (comboFilled_ && externalShown() != externalShownFilled_) comboFilled_ = false;
    if (!comboFilled_) {
        fillControls();
        dirty_ = true;
    }
    if (dirty_) {
        printControls();
        dirty_ = false;
    }
}

void couplingConfigurationAuto::fillControls() {
    externalShownFilled_ = externalShown();
    show({kExternal}, externalShownFilled_);
    ui::FormControl& combo = member(kMaster);
    if (traits_.triggerMasters != 0) {
        const int master = services_.sonar.getSelectedSubsystem().TriggerMaster;
        combo.items.clear();
        combo.itemCodes.clear();
        show({kMasterLabel, kMaster}, true);
        int fallback = 0;
        for (const MasterItem& item : kSideScanItems) {
            if ((traits_.triggerMasters & item.bit) == 0) continue;
            // The size before the item is added is the index it will get. With High, Low and
            // Sub-Bottom offered, Low sits at 1, and a master of 22, which has no item there,
            // shows item 1.
            if (item.subsystem == 20) fallback = static_cast<int>(combo.items.size());
            combo.items.emplace_back(item.text);
            combo.itemCodes.push_back(item.subsystem);
        }
        if ((traits_.triggerMasters & kMasterSubBottom) != 0) {
            combo.items.emplace_back(" Sub-Bottom");
            combo.itemCodes.push_back(0);
        }
        int selection = fallback;
        for (size_t i = 0; i < combo.itemCodes.size(); ++i)
            if (combo.itemCodes[i] == master) selection = static_cast<int>(i);
        // Only the display falls back; the facade keeps its own master until the operator picks an
        // item.
        combo.value = selection;
    } else {
        show({kMasterLabel, kMaster}, false);
    }
    comboFilled_ = true;
}

void couplingConfigurationAuto::printControls() {
    member(kExternal).value = check_;
    updateData(false);
}

void couplingConfigurationAuto::onClick(int id) {
    if (id != kExternal) return;
    check_ = member(kExternal).value != 0 ? 1 : 0;
    services_.sonar.changeSelectedSubsystem(
        [external = static_cast<uint8_t>(check_)](TriggerSelection& s) { s.ExternalTrigger = external; });
}

void couplingConfigurationAuto::onSelectItem(int id, int index) {
    const ui::FormControl& combo = member(kMaster);
    // The index is checked before it reaches itemCodes, so an event without a selection (a
    // negative index) changes nothing.
    if (id != kMaster || index < 0 || index >= static_cast<int>(combo.itemCodes.size())) return;
    const int32_t master = combo.itemCodes[static_cast<size_t>(index)];
    services_.sonar.changeSelectedSubsystem([master](TriggerSelection& s) { s.TriggerMaster = master; });
}

ui::FormLayout triggerConfigurationLayout() {
    using D = couplingConfigurationAuto;
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.rows = {{{D::kExternal}}, {{D::kMasterLabel}, {D::kMaster}}}});
    return layout;
}

}  // namespace qv

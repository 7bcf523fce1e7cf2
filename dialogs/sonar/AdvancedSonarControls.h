#pragma once
// The "Advanced Sonar Controls" family: nine modeless dialogs, one per sonar model family,
// that set each sonar subsystem's transmit level and, where the sonar offers a pulse list,
// let the operator pick the transmit pulse by hand ("Override"). The default member also
// switches the towfish power and the trigger polarity through the diagnostics link. The
// members differ only in their row of the table (advancedSonarSpec): which level rows they
// have (a level combo " FULL"/" OFF", or an edit box with a spin button), their pulse rows,
// and a few extras.
//
// The dialogs keep no settings of their own: every control reads and changes one slot's
// SubsystemConfig through the facade (SonarAccess::changeSlot), and the change asks the facade
// to send it (within one heartbeat; a dialog never sends). A typed level is stored at once; a
// level stepped with the spin button waits until the operator stopped clicking (DeferredEntry)
// and is stored by the periodic refresh, or when the dialog goes.
//
// User-interface thread only.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/FrameTraits.h"
#include "core/sonar/SubsystemConfig.h"
#include "dialogs/sonar/DeferredEntry.h"
#include "dialogs/sonar/PulseChoice.h"
#include "dialogs/sonar/SonarDialogServices.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

// One level row of a member: its label, its slot (-1: the model's transmit-level slot
// trait), its level control (a combo, or an edit box with the spin `spin`) and its pulse
// combo and "Override" check (0: none).
struct AdvancedLevelRow {
    std::string_view label;
    int slot;
    int level;
    int spin = 0;
    int pulse = 0;
    int override = 0;
    std::string_view pulseLabel = "Pulse:";
};

struct AdvancedSonarSpec {
    AdvancedControls kind;
    std::string_view className;
    int dialogId;
    std::span<const AdvancedLevelRow> rows;
    std::span<const ui::ToolTipText> toolTips;  // empty: the member shows no tool tips
    bool fishPowerAndTrigger = false;  // "Fish Power On" and the "Trigger" radios
    bool modeChoice = false;           // the "Mode" group of Single/Dual Pulse radios
    bool storesChosenLevel = false;    // a chosen combo level is also kept as loaded
    bool refillOnNextRefresh = false;  // a moved pulse refills the lists one refresh later
    bool directPath = false;           // the hidden "Direct Path (Meters):" row
};

const AdvancedSonarSpec& advancedSonarSpec(AdvancedControls kind);
std::span<const AdvancedSonarSpec> advancedSonarSpecs();

class AdvancedSonarControls final : public ui::FormModel, public EntersWaitingValues {
public:
    // Control ids of the extras.
    static constexpr int kFishPower = 1219, kTriggerGroup = 1222, kPositive = 1220, kNegative = 1221;
    static constexpr int kModeGroup = 1480, kSinglePulse = 1287, kDualPulse = 1290;
    static constexpr int kDirectPathLabel = 1678, kDirectPathBox = 266, kDirectPathSpin = 267;
    static constexpr float kFullLevel = 100, kOffLevel = 0;

    AdvancedSonarControls(const AdvancedSonarSpec& spec, SonarDialogServices services);
    // A level stepped with the spin button and not stored yet is stored now.
    ~AdvancedSonarControls() override;

    const AdvancedSonarSpec& spec() const { return spec_; }
    // A level stepped with the spin button and not stored yet is stored now.
    void enterWaiting() override;

    void loadSettings() override;
    void refresh() override;

    // The slot of a row of the table.
    int slotOf(const AdvancedLevelRow& row) const;

protected:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onSelectItem(int id, int index) override;
    void onClick(int id) override;

private:
    struct Row {
        const AdvancedLevelRow* spec = nullptr;
        int slot = 1;
        float current = 0;   // spin-controlled: the value shown
        float loaded = -1;   // as last loaded
        PulseChoice pulses;
        int overrideCheck = 0;
        int overrideLoaded = -1;
        bool comboDisabled = true;
        int appliedDisabled = -1;  // the combo state last applied (-1: none yet)
    };

    Row* rowWithControl(int id);
    bool spinWaiting(const std::array<SubsystemConfig, kSonarSlotCount>& configs) const;
    void storeWaitingLevels(std::array<SubsystemConfig, kSonarSlotCount>& configs);
    void fillPulseLists();
    void printControls();
    void writeLevel(int slot, float level);
    void applyDiagnostics(bool connected, bool supplyNegative);

    const AdvancedSonarSpec& spec_;
    SonarDialogServices services_;
    std::vector<Row> rows_;
    DeferredEntry deferred_;
    bool listsFilled_ = false;
    bool dirty_ = false;
    // advancedSSControls: the diagnostics link's controls.
    int fishPower_ = 0;
    int triggerRadio_ = -1;  // 0 "Positive", 1 "Negative"
    int lastConnected_ = -1;
    // advancedTesmirControls: the Mode radios.
    int modeRadio_ = 0;  // 0 "Single Pulse", 1 "Dual Pulse"
    int32_t keptAutoSelect_ = 0;
    bool modeShown_ = false;
};

ui::FormLayout advancedSonarLayout(const AdvancedSonarSpec& spec);

// "%3.0f" of a level, as the level boxes print it.
std::string printLevel(float level);

}  // namespace qv

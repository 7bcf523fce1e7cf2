#pragma once
// "Advanced Sonar Controls" of the low-frequency subsystem (slot 1): the most pulses per ping
// (" AUTO" or 1 to 4), the transmit level (typed: stored at once; stepped: stored by the refresh
// a second after the last click, or when the dialog goes), AGC, the receive gain (stored at
// once, typed or stepped), and a readout of the gain the sonar reports, which the dialog asks
// for every 2 s while it is shown. What is stored goes to the sonar with the facade's next
// send.
//
// User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "common/settings/SettingRanges.h"
#include "core/sonar/SubsystemConfig.h"
#include "dialogs/sonar/DeferredEntry.h"
#include "dialogs/sonar/SonarDialogServices.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class controlDialogs final : public ui::FormModel, public EntersWaitingValues {
public:
    static constexpr int kMaxPulses = 1173, kLevel = 1070, kLevelSpin = 259, kAgc = 1069;
    static constexpr int kGainReadout = 1078, kGain = 1071, kGainSpin = 260;
    static constexpr int kSlot = 1;
    static constexpr uint8_t kGainSubsystem = 20;
    static constexpr uint32_t kGainQueryMs = 2000;
    static constexpr float kMinGain = settings::kReceiveGain.lo, kMaxGain = settings::kReceiveGain.hi;
    static constexpr float kMinLevel = settings::kTransmitLevel.lo, kMaxLevel = settings::kTransmitLevel.hi;

    explicit controlDialogs(SonarDialogServices services);
    // A level stepped and not stored yet is stored now.
    ~controlDialogs() override;

    void loadSettings() override;
    void refresh() override;
    // A level stepped and not stored yet is stored now.
    void enterWaiting() override;

protected:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onSelectItem(int id, int index) override;
    void onClick(int id) override;

private:
    bool levelWaiting(const SubsystemConfig& c) const;
    void storeLevel(SubsystemConfig& c);
    void writeGain(float gain);
    void printControls();

    SonarDialogServices services_;
    DeferredEntry deferred_;
    int agc_ = 0;
    float current_ = 0;
    float loaded_ = -1;
    float gainLoaded_ = -1;
    float gain_ = 0;
    int32_t reportedShown_ = 1000;
    uint32_t lastQuery_ = 0;
    int maxPulsesShown_ = -1;
    bool comboFilled_ = false;
    bool dirty_ = false;
};

ui::FormLayout controlDialogsLayout();

// The gain the sonar reports, in thousandths, as the readout prints it ("%7.3f").
std::string printReportedGain(int32_t thousandths);

}  // namespace qv

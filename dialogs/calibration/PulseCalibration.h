#pragma once
// The two "Pulse Calibration" windows, without their windows: the operator sets the seafloor
// offset and the size of the region in which the sonar measures the echo, lets the sonar
// calibrate its pulse power towards a convergence target and accepts the result, returns to
// the last accepted calibration or to the factory settings. The calibration runs in the
// sonar; the dialogs talk to it through the multi-pulse calibration controller, which takes
// the offset and the region as two-way travel times in milliseconds (the dialogs convert
// metres with the water sound speed).
//
// - multiPulseCalibration: one frequency, the slot the model calibrates.
// - PulseCalibrationMardis: two frequencies (slots 1 and 2, subsystems 20 and 21); "High" and
//   "Low" choose which one pings and is calibrated, each with its own pulse combo.
//
// The offset and region stepped with the spin buttons go out once the clicks stop (one
// second after the last, DeferredEntry); the values last sent start unset, so the first
// refresh sends what the dialog shows. A value still waiting when the dialog goes (Done, its
// command, the frame's end) is sent then. Opening prepares the calibrated side-scan display
// (no slant-range or speed correction, two lines per ping). Every step that switches a
// frequency's transmission on stops playback first.
//
// A change of the slots (the frequency switched on at opening and by "High" or "Low", both
// switched off by Done) only asks the facade for a send; the program's calibration controller
// sends what was asked before each of its commands (SonarCommandsAfterChanges), so the sonar
// pings the frequency before it is selected for calibration and stops before it is told the
// calibration is done.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/settings/SettingRanges.h"
#include "core/sonar/SubsystemConfig.h"
#include "dialogs/sonar/DeferredEntry.h"
#include "dialogs/sonar/PulseChoice.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class SonarAccess;
struct DisplayState;

namespace pulsecalctl {
inline constexpr int kPulseList = 273;           // multiPulseCalibration
inline constexpr int kLowPulseList = 274;        // PulseCalibrationMardis, slot 1
inline constexpr int kHighPulseList = 1217;      // PulseCalibrationMardis, slot 2
inline constexpr int kAcceptCalibration = 1033;
inline constexpr int kResetPower = 1034;
inline constexpr int kUseLastAccepted = 1035;
inline constexpr int kOffsetBox = 1060;
inline constexpr int kRegionBox = 1061;
inline constexpr int kConvergenceBox = 1062;
inline constexpr int kCalibratePower = 1063;
inline constexpr int kOffsetSpin = 1067;
inline constexpr int kUseFactorySettings = 1068;
inline constexpr int kAgc = 1069;
inline constexpr int kRegionSpin = 1070;
inline constexpr int kConvergenceSpin = 1071;
inline constexpr int kLowRadio = 1218;
inline constexpr int kHighRadio = 1219;
}  // namespace pulsecalctl

// What the dialogs use of the sonar's multi-pulse calibration (MultiPulseController).
class PulseCalibrationLink {
public:
    virtual ~PulseCalibrationLink() = default;
    virtual void requery() = 0;
    virtual void selectSubsystem(int32_t subsystem) = 0;
    // Two-way travel times in milliseconds.
    virtual void setSeafloorOffset(float ms) = 0;
    virtual void setRegionSize(float ms) = 0;
    virtual void acceptCalibration() = 0;
    virtual void useCalibration(int32_t use) = 0;
    virtual void calibratePower(int32_t tenthsPercent) = 0;
    virtual void sendPowerReset() = 0;
    virtual void setCalibrationDone(int32_t done) = 0;
};

struct PulseCalibrationServices {
    SonarAccess& sonar;
    PulseCalibrationLink& calibration;
    // The water sound speed in m/s.
    std::function<float()> soundSpeed;
    // The Disk page's stop: playback ends before a frequency transmits.
    std::function<void()> stopPlayback;
    // The application's active frequency (1 low, 2 high).
    std::function<void(int32_t)> setActiveFrequency;
};

class PulseCalibrationForm : public ui::FormModel {
public:
    static constexpr float kMaxOffset = settings::kCalibrationOffset.hi, kMaxRegion = settings::kCalibrationRegion.hi;
    static constexpr float kMinConvergence = 0.1f, kMaxConvergence = 100;
    static constexpr int64_t kOpeningWaitMs = 50;
    static constexpr int32_t kLowSubsystem = 20, kHighSubsystem = 21;

    // Sends an offset or region still waiting.
    ~PulseCalibrationForm() override;

    // The display document's state of the frame's displays window (none: null): loads the
    // controls and prepares the calibrated displays.
    void setDisplayState(DisplayState* state);

    void loadSettings() override;
    void refresh() override;

    // Handlers.
    void commitOffset(std::optional<double> metres);
    void commitRegion(std::optional<double> metres);
    void commitConvergence(std::optional<double> percent);
    void stepOffset(int delta);
    void stepRegion(int delta);
    void stepConvergence(int delta);
    void calibratePower();
    void resetPower();
    void acceptCalibration();
    void useLastAccepted();
    void useFactorySettings();
    void setAgc(int checked);
    // A pulse combo's choice (its item position).
    void choosePulse(int listId, int index);

    float seafloorOffset() const { return offset_; }
    float regionSize() const { return region_; }
    float convergence() const { return convergence_; }
    // The sonar slot calibrated now.
    virtual int calibratedSlot() const = 0;

    std::string offsetText, regionText, convergenceText;
    int agc = 0;

protected:
    struct PulseCombo {
        int id;
        int slot;
        PulseChoice choice;
    };

    explicit PulseCalibrationForm(PulseCalibrationServices services);
    // The controls both windows have.
    void declareControls();
    void addPulseCombo(int id, int slot);
    // The display indexes prepared for calibration.
    virtual std::array<int, 2> calibratedDisplays() const = 0;
    // Fills the pulse combos; returns whether the lists were there.
    virtual bool fillPulseLists();
    // After the deferred send and the AGC check: the window's own steps of a refresh.
    virtual void refreshControls() {}
    // A metres value as the controller takes it: the two-way time in milliseconds.
    float twoWayMs(float metres) const;
    // Sends the offset and the region (the smallest the sonar takes).
    void sendWaiting();
    // The same when either differs from the one last sent.
    void sendWaitingNow();
    bool distancesWaiting() const;
    void printControls();
    void writeSlot(int slot, const std::function<void(SubsystemConfig&)>& change);

    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    void onSelectItem(int id, int index) override;

    PulseCalibrationServices services_;
    float offset_ = 0, region_ = 100, convergence_ = 100;
    std::optional<float> sentOffset_, sentRegion_;
    DeferredEntry deferred_;
    std::vector<PulseCombo> combos_;
    bool pulseListsFilled_ = false;
    DisplayState* display_ = nullptr;
};

class multiPulseCalibration final : public PulseCalibrationForm {
public:
    // slot: the calibrated slot (1 low, 2 high frequency).
    multiPulseCalibration(PulseCalibrationServices services, int slot);

    int calibratedSlot() const override { return slot_; }

private:
    // "Done": the calibration ends and the sonar may choose its pulse again.
    void onDone() override;
    std::array<int, 2> calibratedDisplays() const override { return {slot_ - 1, -1}; }

    int slot_;
};

class PulseCalibrationMardis final : public PulseCalibrationForm {
public:
    enum Radio : int { kHigh = 0, kLow = 1 };

    explicit PulseCalibrationMardis(PulseCalibrationServices services);

    int calibratedSlot() const override { return frequency_ == kHighSubsystem ? 2 : 1; }
    int32_t frequency() const { return frequency_; }
    int radio() const { return radio_; }

    void chooseHigh();
    void chooseLow();

private:
    // "Done": both frequencies stop pinging and keep the offset and region.
    void onDone() override;
    std::array<int, 2> calibratedDisplays() const override { return {0, 1}; }
    bool fillPulseLists() override;
    void refreshControls() override;
    void onClick(int id) override;
    void showRadio();
    // Slots 1 and 2 set to ping one frequency: `on` the slot that pings.
    void switchFrequency(int on);

    int32_t frequency_ = kLowSubsystem;
    int radio_ = kLow;
};

ui::FormLayout pulseCalibrationLayout(bool mardis);

}  // namespace qv

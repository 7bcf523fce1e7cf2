#pragma once
// "Configure Reflection Coefficient", without its window: the reflection-coefficient
// display's calibration offset and smoothing (display channels 0 and 1 alike, under the
// channel lock) and the sonar's pulse calibration values of the sub-bottom slot, in tenths
// of a dB as the sonar reports them and shown in whole dB, which "Apply Calibration to
// Current Pulse" sends to the pulse in use. The sub-bottom sonars that ping a secondary
// pulse show and apply a second value for it.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/settings/SettingRanges.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class DisplaySettings;
class SonarAccess;

namespace sbrcctl {
inline constexpr int kCalibrationBox = 1721;
inline constexpr int kAlternateCalibrationBox = 1722;
inline constexpr int kApply = 1727;
inline constexpr int kOffsetBox = 1728;
inline constexpr int kSmoothingBox = 1729;
inline constexpr int kCalibrationLabel = 1879;
inline constexpr int kAlternateCalibrationLabel = 1880;
inline constexpr int kAdvanced = 1881;
}  // namespace sbrcctl

struct ReflectionDialogServices {
    SonarAccess& sonar;
    DisplaySettings& displaySettings;
    // Sends a calibration value (tenths of a dB) to the sub-bottom pulse of a pulse channel and
    // asks the sonar for the value it then uses.
    std::function<void(int32_t tenthsDb, int channel)> applyPulseCalibration;
};

class SB_RC_Config final : public ui::FormModel {
public:
    static constexpr settings::ValueRange<float> kOffsetDb = settings::kReceiveCalibrationDb;
    static constexpr settings::ValueRange<float> kSmoothingPings = settings::kReceiveCalibrationPings;
    static constexpr int kMaxCalibrationDb = 200;

    // twoPulses: the sonar pings a secondary pulse, which has a calibration value of its own.
    SB_RC_Config(ReflectionDialogServices services, bool twoPulses);

    void loadSettings() override;

    // Handlers.
    void commitOffset(std::optional<double> db);
    void commitSmoothing(std::optional<double> pings);
    // pulse 0 primary, 1 alternate; whole dB.
    void commitCalibration(int pulse, std::optional<double> db);
    void setAdvanced(int checked);
    void applyCalibration();

    bool twoPulses() const { return twoPulses_; }

    std::string offsetText, smoothingText;
    std::array<std::string, 2> calibrationTexts;
    int advanced = 0;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onClick(int id) override;
    bool storedValuesChanged() const override;
    template <class Field>
    void commitChannels(std::optional<double> value, float min, float max, Field field, std::string& text,
                        float& remembered);

    ReflectionDialogServices services_;
    bool twoPulses_;
    // As last loaded or set: the display channel values and the calibration values (tenths).
    float rcCalValue_ = 0, rcTimeConst_ = 0;
    std::array<int32_t, 2> calibration_{};
};

ui::FormLayout reflectionLayout();

}  // namespace qv

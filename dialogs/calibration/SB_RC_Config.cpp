/*
 * Holds the form state behind the reflection coefficient's settings and moves values between its
 * boxes and two stores, the display channel settings and the sub-bottom slot's calibration in the
 * sonar. The constructor declares and binds the controls, then loadSettings fills the texts and
 * the remembered raw values. A committed box goes through onCommitBox to a handler that clamps,
 * stores, remembers and reprints the value in force. storedValuesChanged compares the remembered
 * values with the stores, so a new setting has to be remembered both when it is loaded and when it
 * is committed.
 */
#include "dialogs/calibration/SB_RC_Config.h"

#include <algorithm>
#include <cmath>

#include "common/numeric/SaturatingInt.h"
#include "core/sonar/SubsystemConfig.h"
#include "dialogs/calibration/CalibrationFormat.h"
#include "display/store/DisplaySettings.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

namespace {

constexpr int kSubBottomSlot = 0;

constexpr ui::ToolTipText kOnePulseToolTips[] = {
    {sbrcctl::kCalibrationBox, "Current Calibration Value in dB [-200 - 200]"},
    {sbrcctl::kAlternateCalibrationBox, "Current Calibration Value for Alternate Pulse in dB [-200 - 200]"},
    {sbrcctl::kApply, "Apply the Current Calibration Value to the Pulse"},
    {sbrcctl::kOffsetBox, "Offset to Calibration Value in dB [-40 - 40]"},
    {sbrcctl::kSmoothingBox, "The Number of Pings for Smoothing [0 - 99] (0 - Off)"},
};
constexpr ui::ToolTipText kTwoPulseToolTips[] = {
    {sbrcctl::kCalibrationBox, "Current Calibration Value for Primary Pulse in dB [-200 - 200]"},
    {sbrcctl::kAlternateCalibrationBox, "Current Calibration Value for Alternate Pulse in dB [-200 - 200]"},
    {sbrcctl::kApply, "Apply the Current Calibration Value to the Pulse"},
    {sbrcctl::kOffsetBox, "Offset to Calibration Value in dB [-40 - 40]"},
    {sbrcctl::kSmoothingBox, "The Number of Pings for Smoothing [0 - 99] (0 - Off)"},
};

constexpr int kCalibrationBoxes[] = {sbrcctl::kCalibrationBox, sbrcctl::kAlternateCalibrationBox};

// Shown without decimals, while the store keeps the fraction: a stored 2.25 reads as 2 in the box.
std::string printedChannelValue(float value) { return printedAs("%5.0f", value); }
// Tenths of a dB shown in whole dB, cut towards zero.
std::string printedCalibration(int32_t tenths) { return printedAs("%5i", tenths / 10); }

}  // namespace

// The alternate pulse's controls are declared whatever twoPulses says and are then hidden if there
// is no second pulse, so the ids used by reflectionLayout exist in both cases.
SB_RC_Config::SB_RC_Config(ReflectionDialogServices services, bool twoPulses)
    : services_(std::move(services)), twoPulses_(twoPulses) {
    namespace c = sbrcctl;
    if (twoPulses_) setToolTips(kTwoPulseToolTips);
    else setToolTips(kOnePulseToolTips);
    addRealBox(c::kOffsetBox, kOffsetDb.lo, kOffsetDb.hi);
    addRealBox(c::kSmoothingBox, kSmoothingPings.lo, kSmoothingPings.hi);
    bindText(c::kOffsetBox, offsetText);
    bindText(c::kSmoothingBox, smoothingText);
    addControl(c::kAdvanced, ui::ControlKind::Check, "Advanced Calibration");
    bindState(c::kAdvanced, advanced);
    addControl(c::kCalibrationLabel, ui::ControlKind::Label,
               twoPulses_ ? "Calibration Value in dB (Primary):" : "Calibration Value in dB:");
    addControl(c::kAlternateCalibrationLabel, ui::ControlKind::Label, "Calibration Value in dB (Alternate):");
    for (size_t pulse = 0; pulse < 2; ++pulse) {
        // Negative calibration is legal, so the limits are set to -200 and 200 once the box
        // exists; they are whole dB, not the stored tenths.
        ui::FormControl& box = addIntegerBox(kCalibrationBoxes[pulse], 0);
        box.min = -kMaxCalibrationDb;
        box.max = kMaxCalibrationDb;
        bindText(kCalibrationBoxes[pulse], calibrationTexts[pulse]);
    }
    addControl(c::kApply, ui::ControlKind::Button, "Apply Calibration to Current Pulse");
    // The calibration controls wait for "Advanced Calibration"; the alternate pulse's are
    // there only for the sonars that ping one.
    enable({c::kCalibrationLabel, c::kCalibrationBox, c::kAlternateCalibrationLabel, c::kAlternateCalibrationBox,
            c::kApply},
           false);
    show({c::kAlternateCalibrationLabel, c::kAlternateCalibrationBox}, twoPulses_);
    // Runs last so that the first texts land in members that are already bound. The class is
    // final, so this virtual call reaches the version below.
    loadSettings();
}

void SB_RC_Config::loadSettings() {
    const SubsystemConfig config = services_.sonar.getSubsystemConfig(kSubBottomSlot);
    for (size_t pulse = 0; pulse < 2; ++pulse) {
        // With a single pulse the second remembered value stays 0 and its text stays empty.
        if (pulse == 1 && !twoPulses_) break;
        calibration_[pulse] = config.CalibrationValue[pulse];
        calibrationTexts[pulse] = printedCalibration(calibration_[pulse]);
    }
    // Channel 0 speaks for both sub-bottom channels, because commitChannels writes the same value
    // to 0 and 1.
    const DisplayChannelSettings channel = services_.displaySettings.getChannel(0);
    rcCalValue_ = channel.rcCalValue;
    rcTimeConst_ = channel.rcTimeConst;
    offsetText = printedChannelValue(rcCalValue_);
    smoothingText = printedChannelValue(rcTimeConst_);
    pushPending_ = true;
}

// Compares raw values rather than texts, so a step from 120 to 125 tenths counts although both
// print as 12. The second calibration value takes part only with two pulses; otherwise it was not
// loaded, and a nonzero stored one would count as a change on every check.
bool SB_RC_Config::storedValuesChanged() const {
    const SubsystemConfig config = services_.sonar.getSubsystemConfig(kSubBottomSlot);
    const DisplayChannelSettings channel = services_.displaySettings.getChannel(0);
    return channel.rcCalValue != rcCalValue_ || channel.rcTimeConst != rcTimeConst_ ||
           config.CalibrationValue[0] != calibration_[0] || (twoPulses_ && config.CalibrationValue[1] != calibration_[1]);
}

void SB_RC_Config::onCommitBox(int id, std::optional<double> value) {
    namespace c = sbrcctl;
    if (id == c::kOffsetBox) commitOffset(value);
    else if (id == c::kSmoothingBox) commitSmoothing(value);
    else if (id == c::kCalibrationBox) commitCalibration(0, value);
    else if (id == c::kAlternateCalibrationBox) commitCalibration(1, value);
}

// Shared by the offset and the smoothing: field is a pointer to the member of
// DisplayChannelSettings to change, and remembered is the copy that storedValuesChanged compares.
template <class Field>
void SB_RC_Config::commitChannels(std::optional<double> value, float min, float max, Field field, std::string& text,
                                  float& remembered) {
    float inForce = services_.displaySettings.getChannel(0).*field;
    // An empty box or a NaN stores nothing; the code below then puts the value in force back into
    // the text. A number outside the range is pulled to the nearer limit, so an entry above max is
    // stored as max.
    if (value && !std::isnan(*value)) {
        const auto clamped = static_cast<float>(std::clamp(*value, double{min}, double{max}));
        if (clamped != inForce) {
            // Both sub-bottom channels show the coefficient with the same calibration.
            for (int channel = 0; channel < 2; ++channel) {
                services_.displaySettings.changeChannel(channel, [&](DisplayChannelSettings& c) { c.*field = clamped; });
            }
        }
        inForce = clamped;
    }
    // Keeping the remembered value in step stops storedValuesChanged from reporting the form's own
    // commit.
    remembered = inForce;
    text = printedChannelValue(inForce);
}

void SB_RC_Config::commitOffset(std::optional<double> db) {
    commitChannels(db, kOffsetDb.lo, kOffsetDb.hi, &DisplayChannelSettings::rcCalValue, offsetText, rcCalValue_);
}

void SB_RC_Config::commitSmoothing(std::optional<double> pings) {
    commitChannels(pings, kSmoothingPings.lo, kSmoothingPings.hi, &DisplayChannelSettings::rcTimeConst, smoothingText, rcTimeConst_);
}

void SB_RC_Config::commitCalibration(int pulse, std::optional<double> db) {
    // The alternate pulse is refused on a single-pulse sonar, and the check also keeps the array
    // index within 0 and 1.
    if (pulse < 0 || pulse > 1 || (pulse == 1 && !twoPulses_)) return;
    const auto p = static_cast<size_t>(pulse);
    int32_t inForce = services_.sonar.getSubsystemConfig(kSubBottomSlot).CalibrationValue[p];
    // The clamp works in whole dB before the scaling: 250 becomes 200 and is stored as 2000
    // tenths, which prints as 200 again.
    if (db && !std::isnan(*db)) {
        // The sonar keeps tenths of a dB.
        inForce = saturatingInt<int32_t>(std::clamp(*db, double{-kMaxCalibrationDb}, double{kMaxCalibrationDb})) * 10;
        // The comparison uses the record handed to the callback, not the copy read above; the
        // callback returns false if the value is already there and true if it wrote one.
        services_.sonar.changeSlot(kSubBottomSlot, [&](SubsystemConfig& config) {
            if (inForce == config.CalibrationValue[p]) return false;
            config.CalibrationValue[p] = inForce;
            return true;
        });
    }
    calibration_[p] = inForce;
    calibrationTexts[p] = printedCalibration(inForce);
}

// Any nonzero argument counts as checked. The choice lives in this object alone: a new form starts
// unchecked with the calibration controls disabled.
void SB_RC_Config::setAdvanced(int checked) {
    namespace c = sbrcctl;
    advanced = checked ? 1 : 0;
    const bool on = advanced != 0;
    enable({c::kCalibrationLabel, c::kCalibrationBox, c::kApply}, on);
    if (twoPulses_) enable({c::kAlternateCalibrationLabel, c::kAlternateCalibrationBox}, on);
}

// Sends the remembered tenths rather than the shown text, so a loaded 125 goes out as 125 although
// its box reads 12. The callback is optional, and calling an empty std::function would throw.
void SB_RC_Config::applyCalibration() {
    if (!services_.applyPulseCalibration) return;
    services_.applyPulseCalibration(calibration_[0], 0);
    if (twoPulses_) services_.applyPulseCalibration(calibration_[1], 1);
}

void SB_RC_Config::onClick(int id) {
    if (id == sbrcctl::kAdvanced) setAdvanced(advanced);
    else if (id == sbrcctl::kApply) applyCalibration();
}

// Cells with id 0 are plain captions. The alternate row is part of the layout for both kinds of
// sonar; the constructor's show call decides whether it is seen.
ui::FormLayout reflectionLayout() {
    namespace c = sbrcctl;
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.rows = {{Cell{0, "Calibration Offset in dB:"}, Cell{c::kOffsetBox, {}}},
                                      {Cell{0, "Smoothing in Pings:"}, Cell{c::kSmoothingBox, {}}}},
                             .grid = true});
    layout.groups.push_back({.rows = {{Cell{c::kAdvanced, {}}},
                                      {Cell{c::kCalibrationLabel, {}}, Cell{c::kCalibrationBox, {}}},
                                      {Cell{c::kAlternateCalibrationLabel, {}}, Cell{c::kAlternateCalibrationBox, {}}},
                                      {Cell{c::kApply, {}}}},
                             .grid = true});
    return layout;
}

}  // namespace qv

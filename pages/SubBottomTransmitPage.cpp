/*
 * Runs the sub-bottom transmit controls shared by the pages derived from this one. Edits from
 * boxes and spins go into the record of slot kSlot, and the box is then rewritten from the value
 * in force. In the other direction, loadSettings copies the record into the controls and into
 * loaded_, against which shownValuesDiffer later detects changes. The follow methods track the
 * multiping mode and the transmit permission. Changes to the display set pushPending_, and redraw
 * does nothing until it is set.
 */
#include "pages/SubBottomTransmitPage.h"

#include <algorithm>
#include <cstdio>

#include "common/settings/SettingRanges.h"
#include "pages/PageFormat.h"

namespace qv {
namespace {

constexpr float kMinRate = settings::kSubBottomPingRate.lo;
constexpr float kMaxRate = settings::kSubBottomPingRate.hi;
constexpr float kMinMetres = settings::kRecordedDistance.lo;
constexpr float kMaxMetres = settings::kRecordedDistance.hi;
constexpr float kMinLevel = settings::kTransmitLevel.lo;
constexpr float kMaxLevel = settings::kTransmitLevel.hi;
constexpr const char* kNoTiming = "------";

// Keeps the four power entries equal, which is why the rest of the page reads and compares only
// PulsePower[0].
void setLevel(SubsystemConfig& c, float level) {
    for (int i = 0; i < 4; ++i) c.PulsePower[i] = level;
}

// The pulse count matters only in mode 1: a rate of 12.5 with 3 pulses reads "12.50, 3 Pulses in
// Water", and a count below 1 gives the error text. In other modes the rate stands alone.
std::string actualRateText(int mode, float rate, int32_t pulses) {
    char text[96];
    if (mode != 1) std::snprintf(text, sizeof text, "Actual Rate (Hz): %.2f", static_cast<double>(rate));
    else if (pulses >= 2)
        std::snprintf(text, sizeof text, "Actual Rate (Hz): %.2f, %d Pulses in Water", static_cast<double>(rate),
                      static_cast<int>(pulses));
    else if (pulses == 1)
        std::snprintf(text, sizeof text, "Actual Rate (Hz): %.2f, 1 Pulse in Water", static_cast<double>(rate));
    else std::snprintf(text, sizeof text, "Actual Rate (Hz): %.2f, Multipulse Error", static_cast<double>(rate));
    return text;
}

}  // namespace

SubBottomTransmitPage::SubBottomTransmitPage(const ControlPageArgs& args, const ControlPageContext& context,
                                             const PageServices& services, MeterRules meters)
    : SonarPage(args, context, services, meters), context_(context) {
    level_ = slot(kSlot).PulsePower[0];
}

void SubBottomTransmitPage::addTimingControls() {
    addControl(TransmitOn, ui::ControlKind::Check, "Transmit On");
    addControl(RateLabel, ui::ControlKind::Label, "Ping Rate (Hz):");
    addRealBox(Rate, kMinRate, kMaxRate);
    addSpin(RateSpin, Rate);
    addControl(ActualRate, ui::ControlKind::Text);
    addRealBox(Delay, kMinMetres, kMaxMetres).digitsOnly = true;
    addSpin(DelaySpin, Delay);
    addRealBox(Size, kMinMetres, kMaxMetres).digitsOnly = true;
    addSpin(SizeSpin, Size);
    addRealBox(Level, kMinLevel, kMaxLevel);
    addSpin(LevelSpin, Level);
}

// The shared tips come first and a derived page's own are appended. The views point at string
// literals, so they stay valid after the return.
std::vector<ui::ToolTipText> SubBottomTransmitPage::toolTipsWith(std::initializer_list<ui::ToolTipText> own) {
    constexpr std::string_view kRate = "Maximum Ping Rate in Hertz [0.0 - 25.0]";
    constexpr std::string_view kDelay = "Start Delay in Meters [0 - 10000]   Only active if non-zero data size";
    constexpr std::string_view kSize = "Minimum Data size in Meters [0 - 10000]   Pinging may slow to accommodate data";
    constexpr std::string_view kLevel = "Set Transmit Level   Reduces amount of energy in the water";
    std::vector<ui::ToolTipText> tips = {
        {TransmitOn, "Transmit enabled when checked. Must select primary pulse first."},
        {Rate, kRate}, {RateSpin, kRate}, {Delay, kDelay}, {DelaySpin, kDelay},
        {Size, kSize}, {SizeSpin, kSize}, {Level, kLevel}, {LevelSpin, kLevel},
    };
    tips.insert(tips.end(), own.begin(), own.end());
    return tips;
}

// A positive delta lowers the rate and a negative one raises it. Steps are 1 Hz in the upper range
// and become halving or doubling near the bottom: going down, 3 gives 2, then 1, then 0.5; going
// up, 0.5 gives 1, then 2. A rate between 0.5 and 1, such as 0.75, goes up to exactly 1.
float SubBottomTransmitPage::rateStep(float rate, int delta) {
    if (delta > 0) {
        if (rate <= 2.0f) {
            const float half = rate / 2;
            // Halving alone would never reach the lower limit, so the last step lands on it.
            return half <= kMinRate ? kMinRate : half;
        }
        return rate - 1;
    }
    if (delta < 0) {
        if (rate <= 0.5f) return rate * 2;
        if (rate < 1.0f) return 1.0f;
        return std::min(rate + 1, kMaxRate);
    }
    return rate;
}

void SubBottomTransmitPage::loadSettings() {
    const SubsystemConfig c = slot(kSlot);
    // Keeps the raw values, not the formatted texts, so that later comparisons do not depend on
    // rounding.
    loaded_ = Loaded{c.SonarOn, c.PingRate, c.ADCDelay, c.ADCDepth, c.PulsePower[0]};
    member(Rate).text = formatRate(c.PingRate);
    member(TransmitOn).value = c.SonarOn != 0 ? 1 : 0;
    // In mode 1 dashes replace the two distances. The choice uses lastMode_, so
    // followMultipingMode has to run before this for a new mode to show.
    member(Delay).text = lastMode_ == 1 ? kNoTiming : formatMetres6(c.ADCDelay);
    member(Size).text = lastMode_ == 1 ? kNoTiming : formatMetres6(c.ADCDepth);
    member(RateLabel).text = c.RangeOrRate == 0 ? "Ping Rate (Hz):" : "Ping Range (Meters):";
    level_ = c.PulsePower[0];
    member(Level).text = formatPercent3(level_);
    pushPending_ = true;
}

int SubBottomTransmitPage::multipingMode() const {
    // The callback is optional; without it the page behaves as in mode 0, with its timing controls
    // usable.
    return services().multipingMode ? services().multipingMode() : 0;
}

float SubBottomTransmitPage::pingPeriod(int statusSlot) const {
    return services().pingPeriodMs ? services().pingPeriodMs(statusSlot) : 0.0f;
}

void SubBottomTransmitPage::setPulseSelectionValid(bool valid) const {
    if (context_.setPulseSelectionValid) context_.setPulseSelectionValid(valid);
}

void SubBottomTransmitPage::applySubBottomLayout() const {
    if (context_.applySubBottomLayout) context_.applySubBottomLayout();
}

// Returns true once for each mode change, which tells the caller that texts depending on the mode
// need loading again.
bool SubBottomTransmitPage::followMultipingMode(std::initializer_list<int> lists) {
    const int mode = multipingMode();
    if (mode == lastMode_) return false;
    lastMode_ = mode;
    // Modes other than 0 and 1 are remembered but leave the controls enabled or disabled as they
    // were.
    if (mode == 0 || mode == 1) {
        const bool single = mode == 0;
        for (int id : lists) member(id).enabled = single;
        enable({Rate, Delay, Size, RateSpin, DelaySpin, SizeSpin}, single);
    }
    return true;
}

bool SubBottomTransmitPage::shownValuesDiffer(const SubsystemConfig& c) const {
    // SonarOn is reduced to 0 or 1 just as loadSettings does; otherwise a stored 2 would count as
    // a difference on every check. The box and spin handlers do not update loaded_, so their own
    // changes also count until the next load.
    return find(TransmitOn)->value != (c.SonarOn != 0 ? 1 : 0) || loaded_.rate != c.PingRate ||
           loaded_.delay != c.ADCDelay || loaded_.size != c.ADCDepth || loaded_.level != c.PulsePower[0];
}

// Returns true only at the moment the permission is lost; gaining it enables the box again but
// returns false. Without a callback, transmitting counts as allowed.
bool SubBottomTransmitPage::followTransmitPermission() {
    const bool allowed = context_.transmitAllowed ? context_.transmitAllowed() : true;
    if (allowed == transmitAllowed_) return false;
    transmitAllowed_ = allowed;
    // The sonar facade switches the sub-bottom off when the permission goes (shown or not);
    // the page shows it.
    if (!allowed) member(TransmitOn).value = 0;
    member(TransmitOn).enabled = allowed;
    pushPending_ = true;
    return !allowed;
}

void SubBottomTransmitPage::showActualRate(std::optional<float> secondRate) {
    const float period = pingPeriod(0);
    // A zero, negative or NaN period gives no rate, so the last text stays. Otherwise milliseconds
    // become hertz: 80 ms gives 12.5.
    if (!(period > 0)) return;
    const float rate = 1000.0f / period;
    if (secondRate) {
        if (rate == shownRate_ && *secondRate == shownSecondRate_) return;
        char text[96];
        std::snprintf(text, sizeof text, "Actual Rate (Hz): %.2f / %.2f", static_cast<double>(rate),
                      static_cast<double>(*secondRate));
        member(ActualRate).text = text;
        shownRate_ = rate;
        shownSecondRate_ = *secondRate;
        pushPending_ = true;
        return;
    }
    const int32_t pulses = services().pulsesInWater ? services().pulsesInWater() : 0;
    // A negative shownSecondRate_ marks that the one-rate form is on display. After a two-rate
    // text this test fails even for an equal rate, so the text is rewritten.
    if (rate == shownRate_ && pulses == shownPulses_ && shownSecondRate_ < 0) return;
    member(ActualRate).text = actualRateText(lastMode_, rate, pulses);
    shownRate_ = rate;
    shownSecondRate_ = -1;
    shownPulses_ = pulses;
    pushPending_ = true;
}

void SubBottomTransmitPage::redraw() {
    if (!pushPending_) return;
    // This has the last word on the rate box: followMultipingMode may have enabled it, but it
    // stays usable only when the slot holds a rate and not a range, and the mode is 0.
    const bool rateMode = slot(kSlot).RangeOrRate == 0 && lastMode_ == 0;
    enable({Rate, RateSpin}, rateMode);
    pushIfPending();
}

void SubBottomTransmitPage::onClick(int id) {
    if (id != TransmitOn) return;
    // The -1 means that no ping flag follows this box. The slot is written before transmitSwitched
    // runs, so that hook sees the new state.
    switchTransmit(TransmitOn, kSlot, -1);
    transmitSwitched();
}

void SubBottomTransmitPage::onCommitBox(int id, std::optional<double> value) {
    switch (id) {
        case Rate:
            commitRate(value);
            break;
        case Delay:
        case Size:
            commitMetres(id, value);
            break;
        case Level:
            commitLevel(value);
            break;
        default:
            break;
    }
}

void SubBottomTransmitPage::onSpin(int id, int delta) {
    switch (id) {
        case RateSpin: {
            if (delta != 0) {
                change(kSlot, [delta](SubsystemConfig& c) {
                    // The step starts from the rate in the record, not from the text in the box,
                    // so typed text not yet committed has no effect. Clearing RangeOrRate marks
                    // the number as a rate.
                    c.PingRate = rateStep(c.PingRate, delta);
                    c.RangeOrRate = 0;
                });
            }
            member(Rate).text = formatRate(slot(kSlot).PingRate);
            break;
        }
        case DelaySpin:
            stepMetres(Delay, delta);
            break;
        case SizeSpin:
            stepMetres(Size, delta);
            break;
        case LevelSpin: {
            // Stored at each click: a run of clicks rides on the facade's next send as one
            // change, and a tab switched at once leaves nothing unstored.
            if (delta == 0) break;
            // As with the rate, a positive delta lowers the value: a level of 40 goes to 39,
            // within the limits.
            const float step = delta > 0 ? -1.0f : 1.0f;
            change(kSlot, [step](SubsystemConfig& c) { setLevel(c, std::clamp(c.PulsePower[0] + step, kMinLevel, kMaxLevel)); });
            level_ = slot(kSlot).PulsePower[0];
            member(Level).text = formatPercent3(level_);
            break;
        }
        default:
            break;
    }
}

void SubBottomTransmitPage::commitRate(std::optional<double> typed) {
    if (typed) {
        const float rate = std::clamp(static_cast<float>(*typed), kMinRate, kMaxRate);
        change(kSlot, [rate](SubsystemConfig& c) {
            // Committing the rate already in force stores nothing and leaves RangeOrRate as it is,
            // so a slot holding a range does not turn into a rate by a mere commit.
            if (rate == c.PingRate) return false;
            c.PingRate = rate;
            c.RangeOrRate = 0;
            return true;
        });
    }
    member(Rate).text = formatRate(slot(kSlot).PingRate);
}

void SubBottomTransmitPage::commitMetres(int box, std::optional<double> typed) {
    if (typed) {
        const float metres = std::clamp(static_cast<float>(*typed), kMinMetres, kMaxMetres);
        change(kSlot, [box, metres](SubsystemConfig& c) {
            // Any box other than Delay is taken as Size, so callers must pass only these two.
            float& field = box == Delay ? c.ADCDelay : c.ADCDepth;
            if (metres == field) return false;
            field = metres;
            return true;
        });
    }
    // Read again so that the box shows the clamped value, or the old one when nothing valid was
    // typed.
    const SubsystemConfig now = slot(kSlot);
    member(box).text = formatMetres6(box == Delay ? now.ADCDelay : now.ADCDepth);
}

void SubBottomTransmitPage::stepMetres(int box, int delta) {
    if (delta != 0) {
        change(kSlot, [box, delta](SubsystemConfig& c) {
            float& field = box == Delay ? c.ADCDelay : c.ADCDepth;
            // A positive delta takes off one metre, and the clamp stops the step at either limit.
            field = std::clamp(field + (delta > 0 ? -1.0f : 1.0f), kMinMetres, kMaxMetres);
        });
    }
    const SubsystemConfig now = slot(kSlot);
    member(box).text = formatMetres6(box == Delay ? now.ADCDelay : now.ADCDepth);
}

void SubBottomTransmitPage::commitLevel(std::optional<double> typed) {
    // Without a valid number the box goes back to the level in force.
    if (!typed) {
        member(Level).text = formatPercent3(slot(kSlot).PulsePower[0]);
        return;
    }
    const float level = std::clamp(static_cast<float>(*typed), kMinLevel, kMaxLevel);
    const bool stored = change(kSlot, [level](SubsystemConfig& c) {
        if (level == c.PulsePower[0]) return false;
        setLevel(c, level);
        return true;
    });
    if (stored) level_ = level;
    // Whether the level was stored or was already equal, the record holds it now, so it can be
    // shown without another read.
    member(Level).text = formatPercent3(level);
}

}  // namespace qv

/*
 * Keeps a page of controls and two sonar slots in step, slot 1 for low frequency and slot 2 for
 * high. Settings flow inwards when refresh() finds a slot or the mode different from what
 * loadSettings() last recorded, and outwards from the click, list, box and spin handlers. The
 * survey mode is written to both slots but read back from the one modeSlot() names. Alongside
 * this, followCalibration() compares the mode before and after a calibration to decide whether the
 * note shows. enableControls() works from shownMode_, so it has to run after loadSettings().
 */
#include "pages/transmitDashelMPPropPage.h"

#include <array>
#include <string>

#include "core/app/COkarn2App.h"
#include "pages/PageFormat.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {
namespace {

constexpr std::array<float, 13> kLadder{5, 10, 15, 25, 50, 75, 100, 150, 200, 300, 400, 600, 1000};
// The position in this list is the value stored in MultiPulseLimit, so the 0 to 3 check in
// onSelectItem() has to change along with its length.
constexpr std::array<const char*, 4> kSpeedClasses{"   Not Used ", "    Under 3 ", "      3 - 6 ", "      Over 6 "};

// These go into AutoPulseLimit. refresh() enables the survey speed for values above
// kHighDefinitionMode, so 3 enables it and 1 does not.
constexpr int32_t kHighDefinitionMode = 1;
constexpr int32_t kHighSpeedMode = 3;

using D = transmitDashelMPPropPage;

constexpr ui::ToolTipText kToolTips[] = {
    {D::LowOn, "Low Frequency Transmit Enable"},   {D::HighOn, "High Frequency Transmit Enable"},
    {D::LowRange, "Low Frequency Range"},          {D::LowSpin, "Low Frequency Range"},
    {D::HighRange, "High Frequency Range"},        {D::HighSpin, "High Frequency Range"},
    {D::SurveySpeed, "Set the Survey Speed"},      {D::HighDefinition, "High Definition Survey"},
    {D::HighSpeed, "High Speed Survey"},
};

// Both fields have to change together: the radio buttons are lit from PulseMode, while the
// survey-speed list is enabled from AutoPulseLimit. High definition is the pair 1 and 0, high
// speed the pair 3 and 1.
void setMode(SubsystemConfig& c, int32_t transmitMode, int32_t pulseMode) {
    c.AutoPulseLimit = transmitMode;
    c.PulseMode = pulseMode;
}

}  // namespace

transmitDashelMPPropPage::transmitDashelMPPropPage(const ControlPageArgs& args, const ControlPageContext& context,
                                                   const PageServices& services)
    : SonarPage(args, context, services, MeterRules{.levels = 4, .frequencies = {2}, .pulseCounts = {2}}) {
    addTransmitRow(HighOn, "Sonar On", HighRange, HighSpin);
    addTransmitRow(LowOn, "Sonar On", LowRange, LowSpin);
    addControl(HighDefinition, ui::ControlKind::Radio, "High Definition");
    addControl(HighSpeed, ui::ControlKind::Radio, "High Speed");
    addControl(SurveySpeedLabel, ui::ControlKind::Label, "Survey Speed (Knots):");
    addControl(SurveySpeed, ui::ControlKind::List);
    addControl(ModeNote, ui::ControlKind::Label).visible = false;
    std::vector<MeterText> meters = twoFrequencyLevels(
        {HighPortLevel, HighStarboardLevel, LowPortLevel, LowStarboardLevel, HighStart, HighEnd, LowStart, LowEnd});
    // Index 0 is low frequency and 1 is high, the same numbering clearPulseCount() is given in
    // onClick().
    meters.push_back({LowPulses, MeterValue::PulseCount, 0});
    meters.push_back({HighPulses, MeterValue::PulseCount, 1});
    setMeterTexts(std::move(meters));
    setToolTips(kToolTips);
    loadSettings();
    // The controls start as the settings in force allow, not only after the first change.
    enableControls();
    // Needed before the first followCalibration(): if a calibration is already open, that call
    // returns early, and the zero defaults would later be compared with the mode it leaves.
    beforeCalibration_ = currentChoice();
    followCalibration();
}

// Where both frequencies run high speed, the mode is read from slot 2.
int transmitDashelMPPropPage::modeSlot() const {
    return app().traits().dualModeRule == DualModeRule::LowFrequencyOnly ? 1 : 2;
}

// PulseReselect becomes configState, where -1 means a calibration is open and enableControls()
// greys the page.
transmitDashelMPPropPage::Mode transmitDashelMPPropPage::modeOf(const SubsystemConfig& c) const {
    return Mode{c.AutoPulseLimit, c.PulseMode, c.PulseReselect};
}

void transmitDashelMPPropPage::loadSettings() {
    const SubsystemConfig low = slot(1);
    const SubsystemConfig high = slot(2);
    showSlot(LowOn, LowRange, low);
    showSlot(HighOn, HighRange, high);
    // The baselines come from the same copies that were just shown, so a slot that changes
    // afterwards still counts as different at the next refresh().
    low_.take(low);
    high_.take(high);
    shownMode_ = modeOf(modeSlot() == 1 ? low : high);
    // Only PulseMode 1 lights High Speed; other values light High Definition, so exactly one of
    // the two is lit.
    member(HighDefinition).value = shownMode_.pulseMode == 1 ? 0 : 1;
    member(HighSpeed).value = shownMode_.pulseMode == 1 ? 1 : 0;
    pushPending_ = true;
}

void transmitDashelMPPropPage::fillSurveySpeedList() {
    if (app().traits().dualModeRule == DualModeRule::HighFrequencyOnly) {
        member(HighDefinition).text = "Monopulse";
        member(HighSpeed).text = "Multipulse";
    }
    // The class that fillSpeedList() returns is kept so that refresh() can tell when slot 2 has
    // moved away from the list.
    shownSpeed_ = fillSpeedList(SurveySpeed, kSpeedClasses, 2);
    listFilled_ = true;
}

transmitDashelMPPropPage::Choice transmitDashelMPPropPage::currentChoice() const {
    const SubsystemConfig mode = slot(modeSlot());
    return Choice{mode.AutoPulseLimit, mode.PulseMode, slot(2).MultiPulseLimit};
}

// Runs on every refresh and acts on the edges of PulseReselect -1. Say the choice is {1, 0, 2}
// when a calibration opens and {3, 1, 2} when it ends: they differ, so {3, 1, 2} is remembered and
// the note shows. A later change to {1, 0, 2} no longer matches and clears it.
void transmitDashelMPPropPage::followCalibration() {
    const Choice now = currentChoice();
    if (slot(modeSlot()).PulseReselect == -1) {
        // A calibration window is open: what it sets shows once it ends.
        calibrating_ = true;
        return;
    }
    if (calibrating_) {
        calibrating_ = false;
        if (!(now == beforeCalibration_)) setByCalibration_ = now;
    } else if (setByCalibration_ && !(now == *setByCalibration_)) {
        // Changed since: the word no longer holds.
        setByCalibration_.reset();
    }
    // Not reached while a calibration is open, so this holds the last choice seen before it
    // opened.
    beforeCalibration_ = now;
    showModeNote();
}

void transmitDashelMPPropPage::showModeNote() {
    ui::FormControl& note = member(ModeNote);
    const bool shown = setByCalibration_.has_value();
    const std::string text = shown ? kSetByCalibration : "";
    // Without this early return every refresh would mark the page for another push.
    if (note.visible == shown && note.text == text) return;
    note.visible = shown;
    note.text = text;
    pushPending_ = true;
}

// Call this after changeBoth(), since the choice is read back from the slots.
void transmitDashelMPPropPage::tookOperatorsMode() {
    // The mode is the operator's now, and the one a calibration opened next starts from.
    setByCalibration_.reset();
    beforeCalibration_ = currentChoice();
    showModeNote();
}

// Pushes nothing itself: a changed note waits in pushPending_ until refresh() runs.
void transmitDashelMPPropPage::refreshWhileHidden() { followCalibration(); }

void transmitDashelMPPropPage::refresh() {
    followCalibration();
    const DualModeRule rule = app().traits().dualModeRule;
    // shownSpeed_ starts at 0, which is also a valid class, so listFilled_ is what forces the
    // first fill.
    if (!listFilled_ || slot(2).MultiPulseLimit != shownSpeed_) {
        fillSurveySpeedList();
        const bool listed = rule != DualModeRule::LowFrequencyOnly;
        show({SurveySpeed, SurveySpeedLabel}, listed);
        if (!listed) enable({SurveySpeed, SurveySpeedLabel}, false);
    }
    SubsystemConfig low = slot(1);
    SubsystemConfig high = slot(2);
    // Taken from the slots, because shownMode_ is only brought up to date by the reload further
    // down.
    const Mode current = modeOf(modeSlot() == 1 ? low : high);
    // The survey speed counts in high speed only.
    if (rule != DualModeRule::LowFrequencyOnly)
        enable({SurveySpeed, SurveySpeedLabel}, current.transmitMode > kHighDefinitionMode);

    // The sonar facade keeps both frequencies in the mode slot's mode; the page shows it.
    if (low_.differs(low) || high_.differs(high) || !(current == shownMode_)) {
        loadSettings();
        enableControls();
    }
    pushIfPending();
    showSignalMeters();
}

// Enables everything first and then greys the row that cannot run high speed; the other order
// would undo the greying. With HighFrequencyOnly and PulseMode 1 the low row is greyed, with
// PulseMode 0 nothing is. The survey speed is left to refresh().
void transmitDashelMPPropPage::enableControls() {
    static constexpr std::initializer_list<int> kModeControls = {LowOn,   HighOn,   LowRange,       HighRange,
                                                                LowSpin, HighSpin, HighDefinition, HighSpeed};
    if (shownMode_.configState == -1) {
        enable(kModeControls, false);
        return;
    }
    enable(kModeControls, true);
    const bool highSpeed = shownMode_.pulseMode == 1;
    switch (app().traits().dualModeRule) {
        case DualModeRule::HighFrequencyOnly:
            enable({LowOn, LowRange, LowSpin}, !highSpeed);
            break;
        case DualModeRule::LowFrequencyOnly:
            enable({HighOn, HighRange, HighSpin}, !highSpeed);
            break;
        case DualModeRule::BothFrequencies:
            break;
    }
}

void transmitDashelMPPropPage::chooseHighSpeed() {
    const DualModeRule rule = app().traits().dualModeRule;
    // The frequency that cannot run high speed stops transmitting.
    if (rule == DualModeRule::HighFrequencyOnly || rule == DualModeRule::LowFrequencyOnly) {
        // A zero-based frequency index, one less than the slot number: 0 stops slot 1, 1 stops
        // slot 2.
        const int stopped = rule == DualModeRule::HighFrequencyOnly ? 0 : 1;
        clearPulseCount(stopped);
        setTransmitFlag(stopped, false);
    }
    changeBoth([rule](SubsystemConfig& low, SubsystemConfig& high) {
        switch (rule) {
            case DualModeRule::HighFrequencyOnly:
                // The stopped frequency gets the high-definition pair and SonarOn 0, while the
                // slot that modeSlot() reads gets high speed, so the page lights High Speed.
                setMode(low, kHighDefinitionMode, 0);
                low.SonarOn = 0;
                setMode(high, kHighSpeedMode, 1);
                break;
            case DualModeRule::LowFrequencyOnly:
                setMode(high, kHighDefinitionMode, 0);
                high.SonarOn = 0;
                setMode(low, kHighSpeedMode, 1);
                break;
            case DualModeRule::BothFrequencies:
                setMode(low, kHighSpeedMode, 1);
                setMode(high, kHighSpeedMode, 1);
                break;
        }
    });
}

void transmitDashelMPPropPage::onClick(int id) {
    switch (id) {
        case LowOn:
            switchTransmit(LowOn, 1, 0);
            clearPulseCount(0);
            break;
        case HighOn:
            switchTransmit(HighOn, 2, 1);
            clearPulseCount(1);
            break;
        case HighDefinition: {
            // SonarOn is left as it is, so a frequency that high speed stopped is not switched on
            // again here.
            changeBoth([](SubsystemConfig& low, SubsystemConfig& high) {
                setMode(low, kHighDefinitionMode, 0);
                setMode(high, kHighDefinitionMode, 0);
            });
            tookOperatorsMode();
            break;
        }
        case HighSpeed:
            chooseHighSpeed();
            tookOperatorsMode();
            break;
        default:
            break;
    }
}

// An index outside the four classes, such as -1, is ignored. Both slots get the class although the
// list is read from slot 2 alone.
void transmitDashelMPPropPage::onSelectItem(int id, int index) {
    if (id != SurveySpeed || index < 0 || index > 3) return;
    changeBoth([index](SubsystemConfig& low, SubsystemConfig& high) {
        low.MultiPulseLimit = index;
        high.MultiPulseLimit = index;
    });
    tookOperatorsMode();
}

void transmitDashelMPPropPage::onCommitBox(int id, std::optional<double> value) {
    if (id != LowRange && id != HighRange) return;
    const int s = id == LowRange ? 1 : 2;
    // The box is rewritten with the range commitRange() returns, so a limited entry does not stay
    // as typed.
    member(id).text = formatRange(commitRange(s, value, [this](float r) { return limitRange(r, 0); }));
}

void transmitDashelMPPropPage::onSpin(int id, int delta) {
    if (id == LowSpin) member(LowRange).text = formatRange(stepRange(1, delta, kLadder));
    else if (id == HighSpin) member(HighRange).text = formatRange(stepRange(2, delta, kLadder));
}

}  // namespace qv

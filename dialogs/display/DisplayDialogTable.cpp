/*
 * Describes the display configuration dialogs as rows of constant data and answers lookups on
 * them. Control groups are defined once and gathered into arrays, which the rows of kSpecs refer
 * to by span, so one group can serve several dialogs. A system type is turned into a dialog kind
 * through its frame traits, and the kind into a row by a search. The tool tips are derived from
 * the same row, so a control that the row leaves out gets no tip. Rows are handed out as pointers
 * and spans into static storage, not as copies.
 */
#include "dialogs/display/DisplayDialogTable.h"

#include <array>
#include <initializer_list>

#include "common/settings/SettingRanges.h"
#include "mainframe/WindowCommandTable.h"

namespace qv {

namespace {

using D = DisplayDialog;
using G = DisplayGroupSpec;
using S = StatusChoice;
namespace w = watch;

// The groups, by their captions and ids.
constexpr G kVeryHigh3{"Very High Frequency Sidescan", 1834, 1835, 1836, 1837, 1842, 4, 5};
constexpr G kHigh3{"High Frequency Sidescan", 1846, 1847, 1848, 1849, 1099, 3, 4};
constexpr G kLow3{"Low Frequency Sidescan", 1838, 1839, 1840, 1841, 1098, 2, 3};
constexpr G kMotionTolerant3{"Motion Tolerant Sidescan", 1845, 1102, 1450, 1451, 1100, 5, 2};
constexpr G kSubBottom{"Sub-Bottom", 0, 0, 1843, 1844, 0, 0, -1};
constexpr G kHigh{"High Frequency", 1089, 1090, 1446, 1448, 1097, 3, 1};
// Ids are unique only within one dialog: 1099 is the slant range switch here but the subsample
// list in kHigh3, so those two groups must not meet in one array.
constexpr G kLow{"Low Frequency", 1099, 1100, 1447, 1449, 1098, 2, 0};
// kHigh without its subsample list; the id 0 also makes displayDialogToolTips leave that tip out.
constexpr G kHighChecks{"High Frequency", 1089, 1090, 1446, 1448, 0, 3, 1};
constexpr G kLowChecks{"Low Frequency", 1099, 1100, 1447, 1449, 0, 2, 0};
// Differs from kMotionTolerant3 in the subsample id, 1103 instead of 1100: in kUlvainAGroups this
// group stands beside kLow, which already uses 1100 for speed correction.
constexpr G kMotionTolerant{"Motion Tolerant", 1845, 1102, 1450, 1451, 1103, 5, 2};
constexpr G kSidescan{"Sidescan", 1782, 1784, 1783, 1785, 1786, 2, 0};
constexpr G kSingle{"", 1099, 1100, 1447, 1449, 1098, 2, 0};
constexpr G kBothSubBottom{"", 0, 0, 1447, 1449, 0, 0, -1, true};

constexpr G kWendrik3Groups[] = {kVeryHigh3, kHigh3, kLow3, kMotionTolerant3, kSubBottom};
constexpr G kGantorGroups[] = {kVeryHigh3, kHigh3, kLow3, kSubBottom};
constexpr G kNemtor3Groups[] = {kVeryHigh3, kHigh3, kLow3};
constexpr G kUlvainAGroups[] = {kHigh, kLow, kMotionTolerant};
constexpr G kDualGroups[] = {kHigh, kLow};
constexpr G kTesmirGroups[] = {kSidescan, kMotionTolerant};
constexpr G kSingleGroups[] = {kSingle};
constexpr G kSubBottomGroups[] = {kBothSubBottom};
constexpr G kNerrinGroups[] = {kHighChecks, kLowChecks};

// Each of these bits depends on a display document, the gains through kGainsNeedDocument, so
// without a document this set gives nothing to compare.
constexpr uint32_t kThreeFrequencyWatch =
    w::kGains | w::kGainsNeedDocument | w::kIndexes | w::kMark;

// kind, class, dialog, groups, sound speed, mark, manual altitude, manual speed maximum,
// ice profiling, status choice, watched values.
const std::array<DisplayDialogSpec, 11> kSpecs{{
    {D::Wendrik3, "configDisplayWendrik3", 483, kWendrik3Groups, true, true, true, 30, false,
     S::None, kThreeFrequencyWatch | w::kGeneral, true},
    {D::Gantor, "configDisplayGantor", 494, kGantorGroups, true, true, true, 30, false, S::None,
     kThreeFrequencyWatch},
    {D::Nemtor3, "configDisplayNemtor3", 484, kNemtor3Groups, true, true, true, 30, false, S::None,
     kThreeFrequencyWatch},
    {D::UlvainA, "configDisplayUlvainA", 482, kUlvainAGroups, true, true, true, 20, false, S::None,
     kThreeFrequencyWatch},
    {D::Ulvain, "configDisplayUlvain", 412, kDualGroups, true, true, true, 20, false, S::None,
     w::kGains | w::kIndexes | w::kMark},
    {D::Tesmir, "configDisplayTesmir", 404, kTesmirGroups, true, true, true, 20, false, S::None,
     w::kGains | w::kIndexes | w::kMark},
    {D::SS, "configDisplaySS", 164, kDualGroups, true, true, true, 20, false, S::StatusDisplay,
     w::kGains | w::kIndexes | w::kMark | w::kPressure},
    {D::ZVL, "configDisplayZVL", 295, kSingleGroups, true, true, true, 20, false, S::DepthSource,
     w::kGains | w::kIndexes | w::kMark | w::kPressure},
    {D::VYR, "configDisplayVYR", 339, kSingleGroups, true, true, false, settings::kManualSpeed.hi, true, S::None,
     w::kIndexes | w::kMark | w::kIceProfiling},
    {D::SB, "configDisplaySB", 165, kSubBottomGroups, true, true, false, 0, false, S::StatusDisplay,
     w::kGains | w::kGainsNeedDocument | w::kMark | w::kPressure},
    {D::Nerrin, "configDisplayNerrin", 456, kNerrinGroups, false, false, false, 0, false, S::None,
     w::kGains | w::kIndexes, false, true},
}};

// The order is that of the list on screen, not of the codes: the third entry stores 0. Find a
// stored value by its code; it is not a list position.
constexpr SubsampleItem kSubsampleItems[] = {
    {" Maximum", 2}, {" Average", 1}, {" Select", 0}, {" Minimum", 3}};

}  // namespace

const DisplayDialogSpec* displayDialogSpec(DisplayDialog kind) {
    // The loop variable must stay a reference: the address returned is that of the element in
    // kSpecs, and a copy would leave the caller with a dangling pointer.
    for (const DisplayDialogSpec& spec : kSpecs)
        if (spec.kind == kind) return &spec;
    return nullptr;
}

std::span<const DisplayDialogSpec> displayDialogSpecs() {
    return kSpecs;
}

const DisplayDialogSpec* displayDialogForSystemType(SystemType systemType) {
    return displayDialogSpec(frameTraits(systemType).displayDialog);
}

// Works through the row's switches and then its groups, so general controls come first. The ranges
// are written out in the texts, so a changed setting range has to be repeated here.
std::vector<ui::ToolTipText> displayDialogToolTips(const DisplayDialogSpec& spec) {
    namespace c = displayctl;
    std::vector<ui::ToolTipText> tips;
    auto add = [&tips](std::initializer_list<int> ids, std::string_view text) {
        for (int id : ids) tips.push_back({id, text});
    };
    // The range in feet lies inside the metric one: 1400 m/s is about 4593.2 ft/s, rounded up to
    // 4594, and 1700 m/s is about 5577.4, rounded down to 5577.
    if (spec.soundSpeed) {
        add({c::kSoundSpeedBox, c::kSoundSpeedSpin},
            spec.iceProfiling ? "Water Sound Velocity in feet per second [4594 - 5577]"
                              : "Water Sound Velocity in meters per second [1400 - 1700]");
    }
    if (spec.mark) {
        add({spec.kind == DisplayDialog::SB ? c::kMarkBoxSB : c::kMarkBox},
            "Last Mark Number, Next Mark will be one greater [0 - 1048499]");
    }
    if (spec.manualAltitude) {
        add({c::kAltitudeBox, c::kAltitudeSpin}, "Altitude in meters [0 - 9000]");
        add({c::kAltitudeOverride}, "Use Manually Set Altitude");
    }
    if (spec.speedMax > 0) {
        // The text goes by thresholds, not by the exact maximum: 30 gives "[0 - 30]" and 20 gives
        // "[0 - 20]", but a new row with 40 would also read "[0 - 30]".
        const std::string_view text = spec.speedMax >= 50   ? "Speed in knots [0 - 50]"
                                      : spec.speedMax >= 30 ? "Speed in knots [0 - 30]"
                                                            : "Speed in knots [0 - 20]";
        add({c::kSpeedBox, c::kSpeedSpin}, text);
        add({c::kSpeedOverride}, "Use Manually Set Speed");
    }
    // kDepthBox and kAltitudeOverride are both 1093, so a row may set iceProfiling or
    // manualAltitude but not both; otherwise one control would get two tips.
    if (spec.iceProfiling) {
        add({c::kDepthBox, c::kDepthSpin}, "Depth in feet [0 - 20000]");
        add({c::kDepthOverride}, "Use Manually Set Depth");
    }
    if (spec.status != StatusChoice::None) {
        add({spec.kind == DisplayDialog::SB ? c::kPressureRadioSB : c::kPressureRadio},
            "Display Pressure");
        add({c::kDepthRadio}, "Display Depth");
        add({c::kNoneRadio}, "No Depth/Pressure Display");
    }
    for (const DisplayGroupSpec& g : spec.groups) {
        if (g.slantRange) add({g.slantRange}, "Display Waterfall in Ground Range");
        if (g.speedCorrect) add({g.speedCorrect}, "Speed Correct Waterfall Display");
        if (g.autoNormalize) add({g.autoNormalize}, "Continuously set the base display gain");
        if (g.autoTvg) add({g.autoTvg}, "Continuously set the time varying display gain");
        if (g.subsample) add({g.subsample}, "Choose how to display zoomed out data");
    }
    return tips;
}

ChildRow displayDialogRow(DisplayDialog kind) {
    return childRowOf(kind);
}

std::span<const SubsampleItem> subsampleItems() {
    return kSubsampleItems;
}

}  // namespace qv

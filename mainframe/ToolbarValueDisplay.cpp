/*
 * Brings the toolbar boxes in line with the current sonar, display and general settings, once per
 * update. The printer row selects the work: a SlotRanges value picks a table of sonar slots and
 * range boxes, and a GainGroups value picks the display channels. Text goes out through
 * QuickControls or the view, after comparison with the values last shown that QuickControls holds.
 * Services that are null skip their part and leave the rest running.
 */
#include "mainframe/ToolbarValueDisplay.h"

#include <span>
#include <string>

#include "common/survey/ActiveSurveySource.h"
#include "common/survey/SurveyUnits.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplaySettings.h"
#include "mainframe/QuickControls.h"
#include "mainframe/ToolbarView.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

namespace {

// One sonar slot feeds several boxes because each toolbar of a set has its own box for the same
// range. The indices are those assigned in toolbarBuilder.
struct SlotPrint {
    int slot;
    std::span<const int> boxes;  // range box indices
};

constexpr int k1[] = {1};
constexpr int k135[] = {1, 3, 5};
constexpr int k246[] = {2, 4, 6};
constexpr int k13[] = {1, 3};
constexpr int k24[] = {2, 4};
constexpr int k1935[] = {1, 9, 3, 5};
constexpr int k21046[] = {2, 10, 4, 6};
constexpr int k3[] = {3};
constexpr int k4[] = {4};
constexpr int k7[] = {7};
constexpr int k8[] = {8};

constexpr SlotPrint kSlot1Only[] = {{1, k1}};
constexpr SlotPrint kSix[] = {{1, k135}, {2, k246}};
constexpr SlotPrint kFour[] = {{1, k13}, {2, k24}};
// Adds boxes 9 and 10 of the idle toolbar 447 to the six of the transmitting toolbars.
constexpr SlotPrint kSurvey[] = {{1, k1935}, {2, k21046}};
constexpr SlotPrint kFrequencies[] = {{1, k3}, {2, k4}, {3, k7}, {0, k8}};
constexpr SlotPrint kThreeFrequencies[] = {{1, k3}, {2, k4}, {3, k7}};

// The spans point at constants of static lifetime, so they can be returned and kept. An empty span
// means that no ranges are printed.
std::span<const SlotPrint> slotPrints(SlotRanges ranges) {
    switch (ranges) {
        case SlotRanges::Slot1: return kSlot1Only;
        case SlotRanges::SixBoxes: return kSix;
        case SlotRanges::FourBoxes: return kFour;
        case SlotRanges::SurveyBoxes: return kSurvey;
        case SlotRanges::FourFrequencies: return kFrequencies;
        case SlotRanges::ThreeFrequencies: return kThreeFrequencies;
        case SlotRanges::None: break;
    }
    return {};
}

constexpr double kYardsPerMetre = 1.09361;
constexpr double kFeetPerMetre = 3.28084;
}  // namespace

ToolbarValueDisplay::ToolbarValueDisplay(ToolbarValueServices services, QuickControls& quick, ToolbarView& view,
                                         Window& window)
    : services_(std::move(services)), quick_(quick), view_(view), window_(window) {}

// The system type is read anew here and in the print steps, so a changed model takes effect
// without rebuilding this object.
void ToolbarValueDisplay::update(const ToolbarPrinterRow& printer) {
    if (!printer.active) return;
    window_.arrangeToolbars(printer.arrangement);
    printSlotRanges(printer.ranges);
    printGainGroups(printer.gains);
    if (printer.manualValues) printManualValues();
    window_.refreshSonarModelWindows(printer);
    const ArraySelectionItem where = frameTraits(services_.app.systemType.load()).quick.arraySelection;
    if (where != ArraySelectionItem::None) window_.updateArraySelectionItem(where);
    if (printer.trimBathymetryMenus) window_.trimBathymetryMenus();
}

void ToolbarValueDisplay::printSlotRanges(SlotRanges ranges) {
    if (!services_.sonar) return;
    const std::span<const SlotPrint> prints = slotPrints(ranges);
    if (prints.empty()) return;
    const RangeBoxUnits units = frameTraits(services_.app.systemType.load()).quick.rangeUnits;
    // Metres remain in force when there is no survey source or no active survey.
    int surveyUnits = SurveyUnitsMetres;
    if (units == RangeBoxUnits::Survey && services_.surveys) {
        if (const std::optional<SurveyRecord> survey = services_.surveys->getActiveSurvey())
            surveyUnits = survey->rangeUnits;
    }
    for (const SlotPrint& r : prints) {
        // The PingRate field carries the range in metres for slots 1 to 3. For slot 0 it is the
        // sub-bottom rate, which is why that branch prints it unconverted and with two decimals.
        const float metres = services_.sonar->getSubsystemConfig(r.slot).PingRate;
        const int index = shownRangeIndex(r.slot);
        if (r.slot == 0) {
            quick_.printRangeIfChanged(index, metres, r.boxes, formatNumber("%.2f", metres));
        } else if (units == RangeBoxUnits::Yards) {
            const float yards = static_cast<float>(metres * kYardsPerMetre);
            quick_.printRangeIfChanged(index, yards, r.boxes, formatNumber("%.0f", yards));
        } else if (units == RangeBoxUnits::Survey) {
            // Rounds to the nearest whole unit, so 164.6 becomes 165.1 and is cut to 165. The
            // whole number is also the value handed over for comparison, so value and text agree.
            const int whole = static_cast<int>(metresToRangeUnits(metres, surveyUnits) + 0.5f);
            quick_.printRangeIfChanged(index, static_cast<float>(whole), r.boxes, std::to_string(whole));
        } else {
            quick_.printRangeIfChanged(index, metres, r.boxes, formatNumber("%.0f", metres));
        }
    }
}

// Prints one display channel into the boxes of a gain set. A negative enableChannel means that the
// channel's own automatic flags decide whether its boxes are enabled.
void ToolbarValueDisplay::printGroup(GainSet set, int channel, bool third, int enableChannel) {
    const DisplayChannelSettings s = services_.displaySettings->getChannel(channel);
    const size_t i = static_cast<size_t>(set);
    ToolbarShownValues& shown = quick_.shown();
    // Gain and reference gain are compared as a pair, so a change in either one prints the gain
    // again.
    const std::pair<int, float> gain{s.Gain, s.RefGain0};
    if (shown.gain[i] != gain) quick_.printGain(set, s.Gain, s.RefGain0, third);
    if (shown.tvg[i] != s.TVG) {
        // Type 18 shows the TVG per 100 yards.
        const bool yards = frameTraits(services_.app.systemType.load()).quick.rangeUnits == RangeBoxUnits::Yards;
        // The comparison above uses the stored TVG, not the converted one. The conversion cuts off
        // decimals: 20 becomes 21.87 and shows as 21.
        quick_.printTvg(set, s.TVG, third, yards ? static_cast<int>(s.TVG * kYardsPerMetre) : s.TVG);
    }
    const DisplayChannelSettings flags = enableChannel >= 0 ? services_.displaySettings->getChannel(enableChannel) : s;
    // Runs on every call, even when no value changed, because the automatic flags can change on
    // their own. Only the value 1 counts as automatic and disables a box.
    for (int b : gainSetBoxes(set, third)) {
        view_.enableBox(BoxMember::Gain, b, flags.AutoNormalizeOn != 1);
        view_.enableBox(BoxMember::Tvg, b, flags.AutoTvgOn != 1);
    }
}

void ToolbarValueDisplay::printGainGroups(GainGroups gains) {
    if (!services_.displaySettings) return;
    switch (gains) {
        case GainGroups::Interface:
            printGroup(GainSet::A, 2, false);
            printGroup(GainSet::B, 3, false);
            // Type 29's single-channel set shows the sub-bottom channel it changes.
            printGroup(GainSet::C, 0, false);
            break;
        case GainGroups::SideScan: printGroup(GainSet::A, 2, false); break;
        case GainGroups::DualSideScan:
            printGroup(GainSet::A, 2, true);
            printGroup(GainSet::B, 3, true);
            break;
        case GainGroups::SubBottom: printGroup(GainSet::A, 0, false); break;
        case GainGroups::SubBottomPair:
            // The sub-bottom pair follows the first channel's automatic settings.
            printGroup(GainSet::A, 0, false);
            // Values come from channel 1, but the last argument takes the automatic flags from
            // channel 0.
            printGroup(GainSet::B, 1, false, 0);
            break;
        case GainGroups::None: break;
    }
}

// The manual speed and depth are shown in boxes of the TVG member. Each shown value is stored here
// before its boxes are written, so an unchanged setting causes no further writes.
void ToolbarValueDisplay::printManualValues() {
    if (!services_.general) return;
    GeneralSettings& g = *services_.general;
    ToolbarShownValues& shown = quick_.shown();
    const float speed = g.ManualSpeed.load();
    if (speed != shown.manualSpeed) {
        shown.manualSpeed = speed;
        const std::string text = formatNumber("%5.2f", speed);
        for (int b : kManualSpeedBoxes) view_.showText(BoxMember::Tvg, b, text);
    }
    const float depth = g.ManualDepth.load();
    if (depth != shown.manualDepth) {
        shown.manualDepth = depth;
        // The setting is compared in metres and shown in feet without decimals, so 10 metres gives
        // 33, padded to five characters.
        const std::string text = formatNumber("%5.0f", depth * kFeetPerMetre);
        for (int b : kManualDepthBoxes) view_.showText(BoxMember::Tvg, b, text);
    }
    const int depthSource = g.DepthSource.load();
    // The depth boxes accept input only while DepthSource is 0; the speed boxes below work the
    // other way round and need a SpeedOverride other than 0.
    if (depthSource != shown.manualDepthBoxState) {
        shown.manualDepthBoxState = depthSource;
        for (int b : kManualDepthBoxes) view_.enableBox(BoxMember::Tvg, b, depthSource == 0);
    }
    const int speedOverride = g.SpeedOverride.load();
    if (speedOverride != shown.manualSpeedBoxState) {
        shown.manualSpeedBoxState = speedOverride;
        for (int b : kManualSpeedBoxes) view_.enableBox(BoxMember::Tvg, b, speedOverride != 0);
    }
}

}  // namespace qv

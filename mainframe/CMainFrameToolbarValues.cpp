// The toolbar value display of the periodic update: one printer per group of system types
// rewrites the value boxes from the settings in force, so a range, gain or TVG changed on a
// page, in a dialog, by automatic TVG or by a loaded configuration shows within one update. A
// box is written only when its value changed since it was last shown, so a box the operator is
// typing in keeps the text until the value really changes.
#include <QMenu>
#include <QMenuBar>

#include "common/survey/ActiveSurveySource.h"
#include "common/survey/SurveyUnits.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarIF.h"
#include "display/store/DisplayStore.h"
#include "mainframe/CMainFrame.h"
#include "ui/ValueBox.h"

namespace qv {

namespace {

using P = ToolbarPrinter;

enum class RangeUnit { Metres, Yards, Survey, Rate };

// Pairs a sonar subsystem slot with the boxes that show its range. The span only views one of the
// constant arrays below, so nothing here owns memory.
struct SlotPrint {
    int slot;
    std::span<const int> boxes;  // rangeBoxes indices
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
constexpr SlotPrint kSurvey[] = {{1, k1935}, {2, k21046}};
constexpr SlotPrint kFrequencies[] = {{1, k3}, {2, k4}, {3, k7}, {0, k8}};
constexpr SlotPrint kThreeFrequencies[] = {{1, k3}, {2, k4}, {3, k7}};

// A printer not listed gets an empty span, on which printSlotRanges returns without touching a
// range box.
std::span<const SlotPrint> rangesOf(ToolbarPrinter printer) {
    switch (printer) {
        case P::P1:
        case P::P12:
        case P::P18:
        case P::P27: return kSlot1Only;
        case P::P4:
        case P::P26: return kSix;
        case P::P13:
        case P::P22: return kFour;
        case P::P62: return kSurvey;
        case P::P57:
        case P::P75: return kFrequencies;
        case P::P66: return kThreeFrequencies;
        default: return {};
    }
}

constexpr double kYardsPerMetre = 1.09361;
constexpr double kFeetPerMetre = 3.28084;

}  // namespace

// Called with the current system type's printer; each step below does its own comparison with what
// was last shown, so calling it again with unchanged settings rewrites no value text.
void CMainFrame::updateToolbarValues(ToolbarPrinter printer) {
    if (printer == ToolbarPrinter::None) return;
    arrangeToolbarsForPrinter(printer);
    printSlotRanges(printer);
    printGainsAndTvg(printer);
    if (printer == P::P18) printManualValues();
    refreshSonarModelWindows(printer);

    // This choice follows the system type's traits rather than the printer, so it is made apart
    // from the printing above.
    switch (frameTraits(services_.app.systemType.load()).quick.arraySelection) {
        case ArraySelectionItem::ThirdMenu: updateHydrophoneSelectionItem(topLevelMenu(2)); break;
        case ArraySelectionItem::ThirdMenuSeventhItem: {
            QMenu* menu = topLevelMenu(2);
            const QList<QAction*> items = menu ? menu->actions() : QList<QAction*>{};
            // The seventh entry exists only when the menu has more than six. A shorter or missing
            // menu, or an entry without a submenu, passes null on.
            updateHydrophoneSelectionItem(items.size() > 6 ? items[6]->menu() : nullptr);
            break;
        }
        case ArraySelectionItem::None: break;
    }
    if (printer == P::P54) trimBathymetryMenus();
}

// The comparison is on the number and not on the text: going from 50.2 to 50.4 writes "50" again.
// shownIndex is not range-checked, so it must come from shownRangeIndex.
void CMainFrame::printRangeIfChanged(int shownIndex, float value, std::span<const int> boxes, const QString& text) {
    float& shown = state_.shownRange[static_cast<size_t>(shownIndex)];
    if (value == shown) return;
    shown = value;
    printRange(boxes, text);
}

void CMainFrame::printSlotRanges(ToolbarPrinter printer) {
    if (!services_.sonar) return;
    const std::span<const SlotPrint> ranges = rangesOf(printer);
    if (ranges.empty()) return;
    // Metres stay in force for the other printers, and for P62 when there is no survey source or
    // no active survey.
    int surveyUnits = SurveyUnitsMetres;
    if (printer == P::P62 && services_.surveys) {
        if (const std::optional<SurveyRecord> survey = services_.surveys->getActiveSurvey())
            surveyUnits = survey->rangeUnits;
    }
    for (const SlotPrint& r : ranges) {
        // For slots other than 0 this field is handled as a range in metres, despite its name.
        // Slot 0 is printed as it stands, with two decimals.
        const float metres = services_.sonar->getSubsystemConfig(r.slot).PingRate;
        const int index = shownRangeIndex(r.slot);
        if (r.slot == 0) {
            printRangeIfChanged(index, metres, r.boxes, QString::asprintf("%.2f", static_cast<double>(metres)));
        } else if (printer == P::P18) {
            // The converted figure is what gets remembered: 100 m becomes 109.361 and shows as
            // "109".
            const float yards = static_cast<float>(metres * kYardsPerMetre);
            printRangeIfChanged(index, yards, r.boxes, QString::asprintf("%.0f", static_cast<double>(yards)));
        } else if (printer == P::P62) {
            // Adding 0.5 before the cast rounds to the nearest whole unit. The whole number is
            // compared, so a move from 74.6 to 75.2 units gives 75 both times and leaves the box
            // alone.
            const int units = static_cast<int>(metresToRangeUnits(metres, surveyUnits) + 0.5f);
            printRangeIfChanged(index, static_cast<float>(units), r.boxes, QString::number(units));
        } else {
            printRangeIfChanged(index, metres, r.boxes, QString::asprintf("%.0f", static_cast<double>(metres)));
        }
    }
}

// Shows one channel's gain and TVG in a set of boxes, then locks or frees those boxes. shownGain
// and shownTvg are only read here; the writing is left to printGain and printTvg.
void CMainFrame::printGroup(GainSet set, int channel, bool third, std::optional<int> enableChannel) {
    const DisplayChannelSettings s = services_.store->getChannel(channel);
    const size_t i = static_cast<size_t>(set);
    // Compared as a pair, so a change of either the gain or the reference gain prints both.
    const std::pair<int, float> gain{s.Gain, s.RefGain0};
    if (state_.shownGain[i] != gain) printGain(set, s.Gain, s.RefGain0, third);
    if (state_.shownTvg[i] != s.TVG) {
        // Type 18 shows the TVG per 100 yards.
        const bool yards = frameTraits(services_.app.systemType.load()).quick.rangeUnits == RangeBoxUnits::Yards;
        printTvg(set, s.TVG, third, yards ? static_cast<int>(s.TVG * kYardsPerMetre) : s.TVG);
    }
    // enableChannel lets another channel decide whether the boxes can be edited, while the values
    // still come from channel.
    const DisplayChannelSettings flags = enableChannel ? services_.store->getChannel(*enableChannel) : s;
    for (int b : gainSetBoxes(set, third)) {
        // Set at every update, without a remembered state. Only the value 1 locks a box: automatic
        // normalising locks the gain, automatic TVG the TVG.
        if (ui::ValueBox* g = gainBox(b)) g->setEnabled(flags.AutoNormalizeOn != 1);
        if (ui::ValueBox* t = tvgBox(b)) t->setEnabled(flags.AutoTvgOn != 1);
    }
}

// Binds each printer's box sets to store channels: 2 and 3 for most, 0 and 1 for P5 and P48. A
// printer not listed leaves the gain and TVG boxes alone.
void CMainFrame::printGainsAndTvg(ToolbarPrinter printer) {
    if (!services_.store) return;
    switch (printer) {
        case P::P0:
            printGroup(GainSet::A, 2, false);
            printGroup(GainSet::B, 3, false);
            // Type 29's single-channel set shows the sub-bottom channel it changes.
            printGroup(GainSet::C, 0, false);
            break;
        case P::P1:
        case P::P12:
        case P::P18:
        case P::P27: printGroup(GainSet::A, 2, false); break;
        case P::P4:
        case P::P13:
        case P::P22:
        case P::P26:
        case P::P62:
            printGroup(GainSet::A, 2, true);
            printGroup(GainSet::B, 3, true);
            break;
        case P::P5: printGroup(GainSet::A, 0, false); break;
        case P::P48:
            // The sub-bottom pair follows the first channel's automatic settings.
            printGroup(GainSet::A, 0, false);
            printGroup(GainSet::B, 1, false, 0);
            break;
        default: break;
    }
}

// Boxes 8 and 9 hold the speed, 10 and 11 the depth. Text and enabled state are remembered
// separately, so a change of source alone never overwrites what is typed.
void CMainFrame::printManualValues() {
    if (!services_.general) return;
    GeneralSettings& g = *services_.general;
    const float speed = g.ManualSpeed.load();
    if (speed != state_.shownManualSpeed) {
        state_.shownManualSpeed = speed;
        const QString text = QString::asprintf("%5.2f", static_cast<double>(speed));
        for (int b : {8, 9})
            if (ui::ValueBox* v = tvgBox(b)) v->showText(text);
    }
    const float depth = g.ManualDepth.load();
    if (depth != state_.shownManualDepth) {
        state_.shownManualDepth = depth;
        // The remembered depth stays unconverted and only the text is in feet: 10 gives 32.8084,
        // shown as 33 padded to five characters.
        const QString text = QString::asprintf("%5.0f", depth * kFeetPerMetre);
        for (int b : {10, 11})
            if (ui::ValueBox* v = tvgBox(b)) v->showText(text);
    }
    const int depthSource = g.DepthSource.load();
    if (depthSource != state_.manualDepthBoxState) {
        state_.manualDepthBoxState = depthSource;
        // The two tests run opposite ways: depth can be edited only while its source is 0, speed
        // only while its override is not 0.
        for (int b : {10, 11})
            if (ui::ValueBox* v = tvgBox(b)) v->setEnabled(depthSource == 0);
    }
    const int speedOverride = g.SpeedOverride.load();
    if (speedOverride != state_.manualSpeedBoxState) {
        state_.manualSpeedBoxState = speedOverride;
        for (int b : {8, 9})
            if (ui::ValueBox* v = tvgBox(b)) v->setEnabled(speedOverride != 0);
    }
}

// Keeps the menu item present exactly while there is a choice of at least two arrays, acting only
// when the count crosses that limit.
void CMainFrame::updateHydrophoneSelectionItem(QMenu* menu) {
    // The choice count is only trusted while the command link is up.
    const bool linkUp = services_.commandLinkUp && services_.commandLinkUp();
    // Without a link or a sonar the count is -1, which is below 2 and so removes an item that was
    // present.
    const int count = linkUp && services_.sonar ? services_.sonar->getArrayChoiceCount() : -1;
    const int shown = state_.shownArrayChoiceCount;
    if (count == shown) return;
    // From 3 to -1 removes the item and from 1 to 2 adds it; from 2 to 3 only the stored count
    // changes.
    if (shown > 1 && count < 2) removeHydrophoneSelectionItem(menu);
    else if (shown <= 1 && count > 1) addHydrophoneSelectionItem(menu);
    state_.shownArrayChoiceCount = count;
}

void CMainFrame::trimBathymetryMenus() {
    // A non-zero frequency returns without setting the flag, so the test is repeated at the next
    // update.
    if (state_.menusTrimmed || services_.app.bathyFrequency != 0) return;
    // Without bathymetry the bathymetry menu and its item in the second menu go.
    QMenu* second = topLevelMenu(1);
    QMenu* fourth = topLevelMenu(3);
    if (second) {
        const QList<QAction*> items = second->actions();
        if (items.size() > 4) {
            // removeAction only detaches the item, so it is deleted separately. The list is a
            // copy, so its pointer can still be used after the removal.
            second->removeAction(items[4]);
            delete items[4];
        }
    }
    if (fourth) {
        menuBar()->removeAction(fourth->menuAction());
        // Deletion waits for the event loop, so the menu is not destroyed while one of its events
        // may still be in progress.
        fourth->deleteLater();
    }
    // Without this flag the next update would delete whichever item had moved up to fifth place.
    state_.menusTrimmed = true;
}

}  // namespace qv

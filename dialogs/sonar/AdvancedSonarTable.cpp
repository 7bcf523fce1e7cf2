// The nine members of the "Advanced Sonar Controls" family, one row each.
#include <algorithm>
#include <cassert>

#include "dialogs/sonar/AdvancedSonarControls.h"

namespace qv {
namespace {

using A = AdvancedControls;
using R = AdvancedLevelRow;

// The values are label, slot, level, spin, pulse and override ids. Ids must be unique within one
// member, because rowWithControl returns the first match. Across members they are reused: 1070 is
// the Low box here but the Sub-Bottom box in kAUVRows.
constexpr R kSSRows[] = {{"High:", 2, 1113, 1114, 1608, 1609}, {"Low:", 1, 1070, 259, 273, 1483}};
// A spin id of 0 makes the level a combo, so only the Sub-Bottom row here has a number box, and it
// has no pulse controls.
constexpr R kAUVRows[] = {{"Very High:", 3, 1099, 0, 1610, 1611},
                          {"High:", 2, 1097, 0, 1608, 1609},
                          {"Low:", 1, 1098, 0, 273, 1483},
                          {"Sub-Bottom:", 0, 1070, 257}};
constexpr R kUlvainRows[] = {{"High:", 2, 1097, 0, 1608, 1609}, {"Low:", 1, 1098, 0, 273, 1483}};
constexpr R kLumiroRows[] = {{"High:", 2, 1097}, {"Low:", 1, 1098}};
constexpr R kNemtor3Rows[] = {{"Very High:", 3, 1099}, {"High:", 2, 1097}, {"Low:", 1, 1098}};
constexpr R kSLMPDFRows[] = {{"High:", 2, 1097}, {"Low:", 1, 1070, 259}};
constexpr R kTesmirRows[] = {{"", 1, 1098, 0, 272, 1482}};
constexpr R kVKRRows[] = {{"", 1, 1098}};
// Slot -1 makes slotOf take the slot from the traits of the current model.
constexpr R kZVLRows[] = {{"", -1, 1070, 259}};

// Keyed by control id, so a changed id in kSSRows has to be changed here too. The last three
// belong to the controls that fishPowerAndTrigger adds.
constexpr ui::ToolTipText kSSTips[] = {
    {1, "Close this dialog"},
    {259, "Low Frequency Transmit Level"},
    {1070, "Low Frequency Transmit Level"},
    {1113, "High Frequency Transmit Level"},
    {1114, "High Frequency Transmit Level"},
    {273, "Select a Low Frequency Transmit Pulse"},
    {1608, "Select a High Frequency Transmit Pulse"},
    {1483, "Manually override the Selected Low Frequency Transmit Pulse"},
    {1609, "Manually override the Selected High Frequency Transmit Pulse"},
    {1219, "Towfish Power"},
    {1220, "Positive Trigger"},
    {1221, "Negative Trigger"},
};
// Covers the levels, pulses and overrides of kUlvainRows; the ids in both tables must agree.
constexpr ui::ToolTipText kUlvainTips[] = {
    {1, "Close this dialog"},
    {1097, "Select the High Frequency Transmit Level"},
    {1098, "Select the Low Frequency Transmit Level"},
    {273, "Select a Low Frequency Transmit Pulse"},
    {1608, "Select a High Frequency Transmit Pulse"},
    {1483, "Manually override the Selected Low Frequency Transmit Pulse"},
    {1609, "Manually override the Selected High Frequency Transmit Pulse"},
};

// Dialogs hold references into this table and its spans point at the arrays above, so all of them
// need static lifetime. Flags not named keep their default of false, and a member without toolTips
// shows none.
const AdvancedSonarSpec kSpecs[] = {
    {.kind = A::SS, .className = "advancedSSControls", .dialogId = 176, .rows = kSSRows, .toolTips = kSSTips,
     .fishPowerAndTrigger = true},
    {.kind = A::AUV, .className = "advancedAUVControls", .dialogId = 444, .rows = kAUVRows,
     .storesChosenLevel = true},
    {.kind = A::Ulvain, .className = "advancedUlvainControls", .dialogId = 415, .rows = kUlvainRows,
     .toolTips = kUlvainTips},
    {.kind = A::Lumiro, .className = "advancedLumiroControls", .dialogId = 391, .rows = kLumiroRows},
    {.kind = A::Nemtor3, .className = "advancedNemtor3Controls", .dialogId = 496, .rows = kNemtor3Rows},
    {.kind = A::SLMPDF, .className = "advancedSLMPDFControls", .dialogId = 423, .rows = kSLMPDFRows,
     .storesChosenLevel = true},
    {.kind = A::Tesmir, .className = "advancedTesmirControls", .dialogId = 187, .rows = kTesmirRows,
     .modeChoice = true, .refillOnNextRefresh = true},
    {.kind = A::VKR, .className = "advancedVKRControls", .dialogId = 495, .rows = kVKRRows},
    {.kind = A::ZVL, .className = "advancedZVLControls", .dialogId = 293, .rows = kZVLRows, .directPath = true},
};

}  // namespace

std::span<const AdvancedSonarSpec> advancedSonarSpecs() { return kSpecs; }

// Each kind passed in needs a row in kSpecs. The assert is gone in builds with NDEBUG, and the
// result is dereferenced without another check, so add the row together with a new kind.
const AdvancedSonarSpec& advancedSonarSpec(AdvancedControls kind) {
    const auto* it = std::find_if(std::begin(kSpecs), std::end(kSpecs),
                                  [kind](const AdvancedSonarSpec& s) { return s.kind == kind; });
    assert(it != std::end(kSpecs));
    return *it;
}

}  // namespace qv

#pragma once
// What a display configuration dialog does, without its window: a form model (ui/FormModel.h)
// whose controls come from the class's row of the table, the members its controls show (one
// text per value box, one 0/1 per check box, the status choice; bound to the controls), their
// loading from the stored values, the comparison its periodic refresh makes, and one handler
// per control that writes the record the control belongs to:
// - the general settings (sound speed, mark number, manual altitude, speed and depth, their
//   overrides, the status display choice), by atomic exchange, then marked changed;
// - the display channels' automatic gain switches, under the channel lock;
// - the display document's sound speed and per-display flags (ground range, speed
//   correction, subsample method), without a lock (user-interface thread only).
// Without a display document the controls that write it do nothing.
//
// Value handlers take the value the box read (none: the text held no number) and print the
// value in force back into the box's text.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/settings/SettingRanges.h"
#include "dialogs/display/DisplayDialogTable.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class CSubBottomData;
class DisplaySettings;
class GeneralSettings;

struct DisplayDialogServices {
    GeneralSettings& general;
    DisplaySettings& displaySettings;
    // The navigation merge restarts its event numbers at a mark number the operator set.
    std::function<void(uint32_t markNumber)> resetEventNumbers;
};

// The whole numbers of feet nearest to a length in metres on its inside: the least not below
// it, the greatest not above it.
constexpr float wholeFeetAtLeast(float metres) {
    const float feet = metres * 3.28084f;
    const auto whole = static_cast<float>(static_cast<int32_t>(feet));
    return whole < feet ? whole + 1 : whole;
}
constexpr float wholeFeetAtMost(float metres) { return static_cast<float>(static_cast<int32_t>(metres * 3.28084f)); }

class ConfigDisplay final : public ui::FormModel {
public:
    static constexpr float kMinSoundSpeed = settings::kWaterSoundSpeed.lo, kMaxSoundSpeed = settings::kWaterSoundSpeed.hi;
    static constexpr float kSoundSpeedStep = 10;
    static constexpr float kFeetPerMetre = 3.28084f, kMetresPerFoot = 0.3048f;
    // In feet per second the whole feet within the sound speeds the settings hold (about
    // 4593.2..5577.4): a speed outside would be replaced by the nearest end at the next start.
    static constexpr float kMinSoundSpeedFeet = wholeFeetAtLeast(kMinSoundSpeed);
    static constexpr float kMaxSoundSpeedFeet = wholeFeetAtMost(kMaxSoundSpeed);
    static constexpr int32_t kMaxMark = settings::kMarkNumber.hi;
    static constexpr float kMaxAltitude = settings::kManualAltitude.hi;
    // The manual depth in feet, within the depths the settings hold (6096 m).
    static constexpr float kMaxDepthFeet = 20000;
    static_assert(kMaxDepthFeet * kMetresPerFoot <= settings::kManualDepth.hi);
    // Status choice index: 0 "Pressure", 1 "Depth", 2 "None".
    static constexpr int kNoStatusChoice = -1;

    struct GroupState {
        int slantRange = 0;
        int speedCorrect = 0;
        int autoNormalize = 0;
        int autoTvg = 0;
    };

    ConfigDisplay(const DisplayDialogSpec& spec, DisplayDialogServices services);

    const DisplayDialogSpec& spec() const { return spec_; }
    // The display document of the owner's displays window (none: null); loads again.
    void setDocument(CSubBottomData* document);
    CSubBottomData* document() const { return document_; }

    // Every stored value the dialog shows into the members; remembers them for changed(). The
    // next refresh shows them.
    void loadSettings() override;
    // Whether a watched stored value differs from what was loaded (or, for the automatic gain
    // switches, from the box's state).
    bool changed() const;

    // Handlers.
    void commitSoundSpeed(std::optional<double> value);
    void stepSoundSpeed(int delta);
    void commitMark(std::optional<int64_t> value);
    void commitAltitude(std::optional<double> value);
    void stepAltitude(int delta);
    void commitSpeed(std::optional<double> value);
    void stepSpeed(int delta);
    void commitDepth(std::optional<double> feet);
    void stepDepth(int delta);
    void setAltitudeOverride(int checked);
    void setSpeedOverride(int checked);
    void setDepthOverride(int checked);
    void setStatusChoice(int choice);
    void setSlantRange(size_t group, int checked);
    void setSpeedCorrection(size_t group, int checked);
    void setAutoNormalize(size_t group, int checked);
    void setAutoTvg(size_t group, int checked);
    // A subsample list's selection (its code); codes outside 0..3 are not stored.
    void selectSubsample(size_t group, int code);
    // The code the document holds for the group's display index; none without a document
    // or for a code outside 0..3.
    std::optional<int> subsampleCode(size_t group) const;

    // The members (the data-exchange side of the window).
    std::string soundSpeedText, markText, altitudeText, speedText, depthText;
    // Empty while the sound speed typed here is the one in use; otherwise which one is.
    std::string soundSpeedSourceText;
    int altitudeOverride = 0, speedOverride = 0, depthOverride = 0;
    int statusChoice = kNoStatusChoice;
    std::vector<GroupState> groups;

private:
    // The form: the controls' handlers, the watched values, the subsample lists.
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    void onSelectItem(int id, int index) override;
    bool storedValuesChanged() const override { return changed(); }
    void fillLists() override;
    void declareControls();

    struct Loaded {
        float soundSpeed = 0;  // metres per second; configDisplayVYR: feet per second
        uint8_t soundSpeedFromSonar = 0;
        float altitude = 0, speed = 0, depthFeet = 0;
        int32_t altitudeOverride = 0, speedOverride = 0, depthSource = 0;
        int32_t mark = 0, pressure = 0;
        std::array<int32_t, 6> slantRange{}, speedCorrect{};
    };

    float documentSoundSpeed() const;
    float shownSoundSpeed(float metres) const;
    static std::string soundSpeedSource(uint8_t fromSonar);
    void storeSoundSpeed(float metres, bool fromSpin);
    void markGeneralChanged();
    template <class Change>
    void changeChannels(const DisplayGroupSpec& group, Change change);
    void setGainSwitch(size_t group, int checked, bool normalize);

    const DisplayDialogSpec& spec_;
    DisplayDialogServices services_;
    CSubBottomData* document_ = nullptr;
    Loaded loaded_;
    float generalSoundSpeedAtLoad_ = -1;  // configDisplayWendrik3's remembered general value
    std::vector<ui::ToolTipText> toolTips_;
};

// The status choice's radio buttons in choice order ("Pressure", "Depth", "None").
std::vector<int> statusChoiceIds(const DisplayDialogSpec& spec);

// Where a class's controls sit: the general rows (label, box, arrows, Override) in a grid,
// the status choice, then one box per group of display controls.
ui::FormLayout displayDialogLayout(const DisplayDialogSpec& spec);

}  // namespace qv

#pragma once
// "Configure Alerts" without its window: the five alarm limits of the alarm settings (minimum
// altitude, maximum and minimum depth, maximum roll and pitch), each with its "Active" and
// "Audible Alarm" switch. Every change is one copy of the whole record, changed in one field
// and stored back through the alarm monitor, which counts the change; the fields the dialog
// does not edit go back as they were.
//
// A typed limit is read as a decimal number, converted from the display unit, clamped to its
// range and shown again as stored; a text that is no number shows the stored value again.
// While the maximum- and the minimum-depth alarms are both active, a minimum depth not below
// the maximum depth would sound whatever the depth: such a level, or switching on the second
// alarm of such a pair, is refused with a word beside the level's box. On
// the models that show distances in survey units, the three distances are shown and typed in
// the active survey's depth unit (a unit code without a unit leaves the boxes' texts alone and
// stores what was typed). A change made elsewhere (a configuration load) is shown by the next
// refresh.
//
// User-interface thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "alarms/AlertSettings.h"
#include "core/app/SystemType.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class StatusMonitor;

namespace alertctl {
inline constexpr int kMinAltitude = 1098, kMaxDepth = 1099, kMinDepth = 1102, kMaxRoll = 1100, kMaxPitch = 1101;
inline constexpr int kAltitudeActive = 1219, kDepthActive = 1220, kMinDepthActive = 1223, kRollActive = 1221,
                     kPitchActive = 1222;
inline constexpr int kAltitudeAudible = 1265, kDepthAudible = 1266, kMinDepthAudible = 1269, kRollAudible = 1267,
                     kPitchAudible = 1268;
}  // namespace alertctl

struct AlertsDialogServices {
    StatusMonitor& monitor;
    SystemType systemType{};
    // The active survey's depth unit code; none without an active survey (metres).
    std::function<std::optional<int32_t>()> depthUnits;
};

class ConfigAlerts final : public ui::FormModel {
public:
    explicit ConfigAlerts(AlertsDialogServices services);

    void loadSettings() override;

    // The five limit texts (in the order of the limits) and the ten switches.
    std::array<std::string, 5> limitTexts;
    std::array<int, 10> switches{};

private:
    bool storedValuesChanged() const override;
    void onClick(int id) override;
    void onCommitBox(int id, std::optional<double> value) override;

    // The display unit of the distances: 0 metres outside the survey models; none for a unit
    // code without a unit.
    std::optional<int32_t> distanceUnits() const;
    // The limit's text from the record, unless it is a distance without a display unit.
    void showLimit(int index, const AlertSettings& settings);
    // The limit of row `index` in the box's unit; none for a distance without a display unit.
    std::optional<double> shownLevel(size_t index, const AlertSettings& settings) const;
    // Why row `index` cannot have its level and switch as `settings` has them: both alarms of a
    // pair that bound one range (maximum and minimum depth) active, the lower level not below
    // the upper one. None when they hold together.
    std::optional<std::string> pairRefusal(size_t index, const AlertSettings& settings) const;

    AlertsDialogServices services_;
    bool surveyUnits_ = false;
    // The fifteen values last shown; the first refresh always loads (altitude -1).
    AlertSettings shown_;
};

ui::FormLayout alertsDialogLayout();

}  // namespace qv

#pragma once
// "Configure Multipulse Pulses": the operating mode of the sub-bottom profiler's automatic
// multi-ping operation and its three distances, without its window. The mode and the
// distances live in the multi-ping settings record (each change through MultipingSettings::set,
// so the rate controller sees its change count move); choosing the mode also puts the
// sub-bottom slot into the matching pulse mode. With an alternate pulse configured only the
// single-ping mode is offered.

#include <array>
#include <optional>
#include <string>

#include "common/settings/SettingRanges.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class MultipingSettings;
class SonarAccess;

namespace sbmpctl {
inline constexpr int kWatercolumnBox = 1719;
inline constexpr int kSubBottomBox = 1720;
inline constexpr int kHysteresisBox = 1721;
inline constexpr int kModeList = 1723;
}  // namespace sbmpctl

class SB_MP_Config final : public ui::FormModel {
public:
    static constexpr float kMinWatercolumn = settings::kMultipingWaterColumn.lo;
    static constexpr float kMaxWatercolumn = settings::kMultipingWaterColumn.hi;
    static constexpr float kMinSubBottom = settings::kMultipingSubBottom.lo;
    static constexpr float kMaxSubBottom = settings::kMultipingSubBottom.hi;
    static constexpr float kMinHysteresis = settings::kMultipingHysteresis.lo;
    static constexpr float kMaxHysteresis = settings::kMultipingHysteresis.hi;
    static constexpr const char* kDisabledItem = " Disabled              - Normal Single Ping Operation";
    static constexpr const char* kActiveItem = " Active                  - Multiple Pings, Based on Altitude";

    SB_MP_Config(MultipingSettings& multiping, SonarAccess& sonar);

    void loadSettings() override;
    void refresh() override;

    // Handlers (the window calls them through the form).
    void commitDistance(int id, std::optional<double> value);
    // A mode item's code: 0 single ping, 1 multiple pings; other codes are ignored.
    void chooseMode(int code);

    // The boxes' texts, in the order water column, sub-bottom, hysteresis.
    enum Distance : size_t { kWatercolumn, kSubBottom, kHysteresis };
    std::array<std::string, 3> distanceTexts;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSelectItem(int id, int index) override;
    void fillModeList();

    MultipingSettings& multiping_;
    SonarAccess& sonar_;
    // The distances as last loaded (none yet: -1) and the Algorithm last shown.
    std::array<float, 3> loaded_{-1.0f, -1.0f, -1.0f};
    int shownAlgorithm_ = -1;
    bool listFilled_ = false;
    bool alternatePulse_ = false;
};

ui::FormLayout sbMultipingLayout();

}  // namespace qv

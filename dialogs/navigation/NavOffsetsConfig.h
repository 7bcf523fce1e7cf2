#pragma once
// The offsets dialogs, without their windows:
// - CNavOffsetsConfig ("Configure Navigation Offsets"): the ten navigation offsets the merge
//   applies to every ping. An entry outside its row's range (or no number) is refused and the
//   value in force is printed back; an accepted one is written into the value in force and
//   the stored value, both offsets counters raised, in one update of the navigation settings.
// - HeaveSensorOffsets and VKRSensorOffsets: two lever arms each in the general settings; an
//   entry outside the row's range is clamped, text that is no number shows the previous value.
// Each refresh reloads the boxes when a shown value changed elsewhere (a loaded configuration,
// the layback dialog's towpoint aft distance).
//
// Every accepted offset goes through NavigationInput::updateSettings, which makes every
// navigation reader reopen its port: a short gap in navigation per edit.

#include <array>
#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/settings/GeneralSettings.h"
#include "dialogs/navigation/NavigationDialogServices.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

namespace offsetsctl {
// CNavOffsetsConfig.
inline constexpr int kAft = 1171, kStarboard = 1170, kHeading = 1168, kDepth = 1169, kPitch = 1167, kRoll = 1166,
                     kX = 1165, kY = 1164, kLatitude = 1163, kLongitude = 1162;
// HeaveSensorOffsets.
inline constexpr int kHeaveAft = 1725, kHeaveStarboard = 1726;
// VKRSensorOffsets.
inline constexpr int kArrayOffset = 1479, kPressureSensorOffset = 1480;
}  // namespace offsetsctl

// A value box's print format ("%6.2f": width 6, precision 2).
struct BoxFormat {
    int width = 0;
    int precision = 0;
};

// One printed number.
std::string printedValue(double value, BoxFormat format);

class CNavOffsetsConfig final : public ui::FormModel {
public:
    struct Row {
        int box;
        int offset;  // NavOffset index
        double min, max;
        BoxFormat format;
        std::string_view label;
        std::string_view group;
    };
    static constexpr size_t kRowCount = 10;
    static const std::array<Row, kRowCount>& rows();

    explicit CNavOffsetsConfig(NavigationDialogServices services);

    void loadSettings() override;

    // The box texts, in row order (bound to the boxes).
    std::array<std::string, kRowCount> texts;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    bool storedValuesChanged() const override;

    NavigationDialogServices services_;
    std::array<float, kRowCount> printed_{};
};

// A dialog of two lever arms in the general settings, clamped to a range.
class SensorOffsetsDialog : public ui::FormModel {
public:
    struct Row {
        int box;
        std::atomic<float> GeneralSettings::*value;
        float min, max;
        BoxFormat format;
        std::string_view label;
    };

    void loadSettings() override;

    std::array<std::string, 2> texts;

protected:
    SensorOffsetsDialog(NavigationDialogServices services, const std::array<Row, 2>& rows,
                        std::span<const ui::ToolTipText> toolTips);

private:
    void onCommitBox(int id, std::optional<double> value) override;
    bool storedValuesChanged() const override;

    NavigationDialogServices services_;
    const std::array<Row, 2>& rows_;
    std::array<float, 2> accepted_{};
};

class HeaveSensorOffsets final : public SensorOffsetsDialog {
public:
    static const std::array<Row, 2>& rows();
    explicit HeaveSensorOffsets(NavigationDialogServices services);
};

class VKRSensorOffsets final : public SensorOffsetsDialog {
public:
    static const std::array<Row, 2>& rows();
    explicit VKRSensorOffsets(NavigationDialogServices services);
};

ui::FormLayout navOffsetsLayout();
ui::FormLayout heaveSensorOffsetsLayout();
ui::FormLayout vkrSensorOffsetsLayout();

}  // namespace qv

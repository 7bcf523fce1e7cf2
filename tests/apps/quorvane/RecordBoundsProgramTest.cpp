// Records holding what no settings file can give but a peer's arithmetic or a division can
// (1e30, nan, infinities) in the whole program, in-process under the sanitizers: every float of
// every sonar slot and display channel at the value, then the status bar and toolbar ticks and
// every window opened and ended with "Done"; the advanced controls' level lists show the
// saturated level.
#include <gtest/gtest.h>

#include <QComboBox>
#include <limits>
#include <string>
#include <vector>

#include "core/sonarif/SonarIF.h"
#include "display/store/DisplaySettings.h"
#include "tests/apps/quorvane/SettingsBoundsFixture.h"

namespace qv {
namespace {

struct RecordCase {
    int systemType;
    float value;
    const char* name;
};

class EveryFloatAt : public SettingsBoundsProgramTest, public testing::WithParamInterface<RecordCase> {};

TEST_P(EveryFloatAt, EveryWindowShowsTheRecordsWithoutOverflow) {
    const RecordCase c = GetParam();
    CMainFrame* frame = start(c.systemType, "");
    ASSERT_NE(frame, nullptr);
    SonarIF& sonar = *program_->sonar();
    for (int slot = 0; slot < kSonarSlotCount; ++slot) {
        sonar.changeSlot(slot, [&](SubsystemConfig& config) {
            config.PingRate = config.ADCDelay = config.ADCDepth = config.OverallPulsePower = c.value;
            config.CalibrationOffset = config.CalibrationRegion = config.PingRateDivisor = c.value;
            for (int channel = 0; channel < kSonarChannelCount; ++channel) {
                config.PulsePower[channel] = c.value;
                config.ADCGain[channel] = c.value;
            }
            return true;
        });
    }
    for (int channel = 0; channel < 6; ++channel) {
        program_->displaySettings().changeChannel(channel, [&](DisplayChannelSettings& d) {
            d.Holdoff = d.RefTVG = d.RefGain0 = d.RefGain1 = d.TVGStart = d.TrackRange = c.value;
            d.LayerStart = d.LayerRange = d.LayerThreshold = d.rcTimeConst = d.rcCalValue = c.value;
            d.DirectPath0 = d.DirectPathn = d.DirectPath02 = d.DirectPathn2 = c.value;
            d.Zoom = c.value;
        });
    }
    openEveryWindow(*frame);

    // The advanced controls' level lists show full power only for a level above 99 %.
    ChildWindows& children = frame->children();
    if (children.toggle(ChildRow::AdvancedSSControls)) {
        ui::ChildWindow* window = children.window(ChildRow::AdvancedSSControls);
        ASSERT_NE(window, nullptr);
        window->refresh();
        const bool full = c.value > 99.0f;
        for (QComboBox* level : window->findChildren<QComboBox*>()) {
            if (level->count() != 2 || level->itemText(0) != " FULL" || !level->isVisible()) continue;
            EXPECT_EQ(level->currentText().toStdString(), full ? " FULL" : " OFF") << c.name;
        }
        window->accept();
    }
    program_->exit(startup::ExitKind::DontSaveSettings);
}

INSTANTIATE_TEST_SUITE_P(
    EveryValue, EveryFloatAt,
    testing::ValuesIn([] {
        std::vector<RecordCase> cases;
        const RecordCase values[] = {
            {0, 1e30f, "1e30"},
            {0, -1e30f, "m1e30"},
            {0, std::numeric_limits<float>::quiet_NaN(), "nan"},
            {0, std::numeric_limits<float>::infinity(), "inf"},
            {0, -std::numeric_limits<float>::infinity(), "minf"},
        };
        for (int type : {18, 1}) {
            for (RecordCase value : values) {
                value.systemType = type;
                cases.push_back(value);
            }
        }
        return cases;
    }()),
    [](const testing::TestParamInfo<RecordCase>& info) {
        return "type" + std::to_string(info.param.systemType) + "_" + info.param.name;
    });

}  // namespace
}  // namespace qv

// Records holding what no settings file can give but a peer's arithmetic or a division can
// (1e30, nan, infinities) in the whole program, in-process under the sanitizers: every float of
// every sonar slot and display channel at the value, then the status bar and toolbar ticks and
// every window opened and ended with "Done"; the advanced controls' level lists show the
// saturated level.
#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "core/sonarif/SonarIF.h"
#include "display/store/DisplaySettings.h"
#include "mainframe/ChildWindowTable.h"
#include "mainframe/CommandIds.h"
#include "tests/apps/quorvane/SettingsBoundsFixture.h"

namespace qv {
namespace {

struct RecordCase {
    int systemType;
    float value;
    const char* name;
    int levelLists = 0;  // the " FULL"/" OFF" lists the type's advanced sonar controls show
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

    // The advanced controls' level lists show full power only for a level above 99 %. Each
    // command opens the member of the family the type has (or nothing on a type without it).
    ChildWindows& children = frame->children();
    const bool full = c.value > 99.0f;
    int levelLists = 0;
    for (int command : {cmd::kAdvancedSonarControls, cmd::kAdvancedControlsA, cmd::kAdvancedControlsB}) {
        SCOPED_TRACE(command);
        std::vector<ChildRow> opened;
        for (const ChildRowSpec& spec : childRowSpecs())
            if (children.isOpen(spec.row)) opened.push_back(spec.row);
        if (!frame->triggerCommand(command)) continue;
        for (const ChildRowSpec& spec : childRowSpecs()) {
            if (!children.isOpen(spec.row) || std::ranges::find(opened, spec.row) != opened.end()) continue;
            ui::ChildWindow* window = children.window(spec.row);
            ASSERT_NE(window, nullptr) << spec.className;
            window->refresh();
            for (QComboBox* level : window->findChildren<QComboBox*>()) {
                if (level->count() != 2 || level->itemText(0) != " FULL" || level->itemText(1) != " OFF") continue;
                ++levelLists;
                EXPECT_TRUE(level->isVisibleTo(window)) << spec.className;
                EXPECT_EQ(level->currentText().toStdString(), full ? " FULL" : " OFF") << c.name << " " << spec.className;
            }
            window->accept();
        }
    }
    EXPECT_EQ(levelLists, c.levelLists) << "the level lists looked at";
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
        // Type 18's advanced controls have one level list (the VKR member); type 1's have none.
        for (auto [type, levelLists] : {std::pair{18, 1}, std::pair{1, 0}}) {
            for (RecordCase value : values) {
                value.systemType = type;
                value.levelLists = levelLists;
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

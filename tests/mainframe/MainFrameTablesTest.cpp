// The main window's tables and logic without windows: position texts, the survey status
// slot across threads, the builder rows, the menus of every frame resource and the periodic
// passes over the child-window table.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "core/app/FrameTraits.h"
#include "core/app/SystemTypeTable.h"
#include "mainframe/ChildWindowTable.h"
#include "mainframe/FormatPosition.h"
#include "mainframe/LatestMessageSlot.h"
#include "mainframe/MenuTable.h"
#include "mainframe/SonarModelWindows.h"
#include "mainframe/StatusPanes.h"
#include "mainframe/ToolbarTable.h"

namespace qv {
namespace {

TEST(FormatPosition, TextsByCoordinateKind) {
    struct Case {
        int kind;
        int32_t x, y;
        const char* first;
        const char* second;
    } cases[] = {
        {2, -1, 0, "Lon:    0 : 00.0001 W", "Lat:    0 : 00.0000 N"},
        {2, 0, -600001, "Lon:    0 : 00.0000 E", "Lat:    1 : 00.0001 S"},
        // 123 degrees 45.6789 minutes east, 12 degrees 0.5 minutes north.
        {2, 123 * 600000 + 456789, 12 * 600000 + 5000, "Lon:  123 : 45.6789 E", "Lat:   12 : 00.5000 N"},
        {1, 1234, -5, "X 1234 mm", "Y -5 mm"},
        {3, 123, -45, "X 12.3 M", "Y -4.5 M"},
        {0, 7, 8, "Lon NA", "Lat NA"},
        {4, 7, 8, "Lon NA", "Lat NA"},
    };
    for (const Case& c : cases) {
        const PositionTexts t = formatPosition(c.kind, c.x, c.y);
        EXPECT_EQ(t.first, c.first) << c.kind << " " << c.x;
        EXPECT_EQ(t.second, c.second) << c.kind << " " << c.y;
    }
    // The extreme value keeps its sign and letter.
    EXPECT_EQ(formatPosition(2, INT32_MIN, 0).first.back(), 'W');
}

TEST(FormatPosition, CallersFormatsTakeDegreesMinutesAndLetter) {
    const PositionTexts t = formatPosition(2, -600000 * 2, 600000 * 3 + 15000, "%03d %07.4f %s", "%02d-%.1f-%s");
    EXPECT_EQ(t.first, "002 00.0000 W");
    EXPECT_EQ(t.second, "03-1.5-N");
}

// One thread replaces the record 10,000 times while another reads it: every record read is
// whole (every field from one record), and the reader sees the last one in the end.
TEST(LatestMessageSlot, ReadersAlwaysGetAWholeRecord) {
    LatestMessageSlot slot;
    EXPECT_EQ(slot.get(), nullptr);
    constexpr int kRecords = 10000;
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int i = 1; i <= kRecords; ++i) {
            TarvikKQSSS r;
            r.time = i;
            r.milliseconds = i % 1000;
            r.sensorY = r.sensorX = r.shipY = r.shipX = r.shipGyro = i;
            r.bearingToSensor = r.rangeToSensor = r.sensorSpeed = r.shipSpeed = r.cableOut = r.number12 =
                r.shipDepth = i + 0.5;
            r.eventNumber = static_cast<uint32_t>(i);
            r.valid = static_cast<uint8_t>(i & 1);
            r.text = "record " + std::to_string(i);
            slot.onExternalMessage(r);
        }
        done = true;
    });
    int torn = 0;
    int reads = 0;
    int last = 0;
    while (!done.load() || last != kRecords) {
        const std::shared_ptr<const TarvikKQSSS> r = slot.get();
        if (!r) continue;
        ++reads;
        const int i = r->time;
        const bool whole = r->milliseconds == i % 1000 && r->shipGyro == i && r->shipDepth == i + 0.5 &&
                           r->eventNumber == static_cast<uint32_t>(i) && r->valid == (i & 1) &&
                           r->text == "record " + std::to_string(i);
        torn += whole ? 0 : 1;
        EXPECT_GE(i, last) << "records arrive in order";
        last = i;
    }
    receiver.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(slot.get()->time, kRecords);
}

// The status pane sets of the builder rows and the bathymetry variant.
TEST(StatusPanes, PaneSetsByRule) {
    auto ids = [](StatusPaneRule rule, bool bathymetry) {
        std::vector<int> out;
        for (const StatusIndicator& i : statusIndicators(rule, bathymetry)) out.push_back(i.id);
        return out;
    };
    EXPECT_EQ(ids(StatusPaneRule::A6, false), (std::vector<int>{0, 32804, 32814, 32803, 32805, 32813}));
    EXPECT_EQ(ids(StatusPaneRule::A8, false), (std::vector<int>{0, 32804, 32814, 32803, 32805, 32813, 32844, 32812}));
    EXPECT_EQ(ids(StatusPaneRule::A7, false).size(), 7u);
    EXPECT_EQ(ids(StatusPaneRule::B6, false), (std::vector<int>{0, 32804, 32947, 32803, 32805, 32813}));
    EXPECT_EQ(ids(StatusPaneRule::C3, false), (std::vector<int>{0, 32805, 32814}));
    EXPECT_EQ(ids(StatusPaneRule::E3, false), (std::vector<int>{0, 32804, 32803}));
    EXPECT_EQ(ids(StatusPaneRule::A6OrB6, true), ids(StatusPaneRule::B6, false));
    EXPECT_EQ(ids(StatusPaneRule::A6OrB6, false), ids(StatusPaneRule::A6, false));
    EXPECT_EQ(statusIndicators(StatusPaneRule::A8, false).back().text, "AGC: ERROR  ");
}

// The pane set each admitted type's builder asks for, where the rows differ.
TEST(FrameTraits, PaneSetsOfTheBuilderRows) {
    struct Case {
        int type;
        StatusPaneRule rule;
    } cases[] = {{4, StatusPaneRule::A6OrB6}, {41, StatusPaneRule::A6OrB6}, {26, StatusPaneRule::A6},
                 {47, StatusPaneRule::A6},    {13, StatusPaneRule::A8},     {29, StatusPaneRule::C3},
                 {0, StatusPaneRule::E3},     {66, StatusPaneRule::A7},     {54, StatusPaneRule::B6},
                 {62, StatusPaneRule::A6},    {1, StatusPaneRule::A8},      {27, StatusPaneRule::B6}};
    for (const Case& c : cases) EXPECT_EQ(frameTraits(SystemType{c.type}).statusPanes, c.rule) << c.type;
    // 41 has bathymetry, 4 has not: B6 and A6.
    EXPECT_TRUE(hasBathymetry(SystemType{41}));
    EXPECT_FALSE(hasBathymetry(SystemType{4}));
}

// Every toolbar resource the builders name exists, with buttons, and the boxes each builder
// puts in the frame's members sit in that toolbar's resource.
TEST(ToolbarTable, BuildersNameResourcesThatHoldTheirBoxes) {
    for (int s = 0; s <= static_cast<int>(ToolbarSet::None); ++s) {
        const ToolbarBuilder builder = toolbarBuilder(static_cast<ToolbarSet>(s));
        std::set<int> slots;
        for (const ToolbarBuild& build : builder.toolbars) {
            EXPECT_TRUE(slots.insert(build.slot).second) << "one toolbar per slot";
            const std::vector<ToolbarItem> items = toolbarItems(build.resource);
            ASSERT_FALSE(items.empty()) << build.resource;
            for (const BoxSlot& box : build.boxes) {
                const bool present = std::ranges::any_of(
                    items, [&](const ToolbarItem& i) { return i.kind == ToolbarItem::Box && i.id == box.controlId; });
                EXPECT_TRUE(present) << build.resource << " " << box.controlId;
            }
        }
    }
    // A resource in its notation: "32968 / 32970 [1787] ..." of the frequency toolbars.
    const std::vector<ToolbarItem> gantor = toolbarItems(493);
    ASSERT_GE(gantor.size(), 4u);
    EXPECT_EQ(gantor[0].kind, ToolbarItem::Button);
    EXPECT_EQ(gantor[0].id, 32968);
    EXPECT_EQ(gantor[1].kind, ToolbarItem::WideSeparator);
    EXPECT_EQ(gantor[3].kind, ToolbarItem::Box);
    EXPECT_EQ(gantor[3].id, 1787);
    EXPECT_EQ(toolbarItems(488)[toolbarItems(488).size() - 6].kind, ToolbarItem::Separator) << "the '~' before 32800";
    EXPECT_TRUE(toolbarItems(1).empty());
}

TEST(ToolbarTable, EveryToolbarCommandHasItsTooltipButTheSubBottomGainButtons) {
    std::set<int> commands;
    for (int resource : {493, 129, 488, 148, 1104, 1671, 1683, 1673, 352, 348, 350, 1107, 301, 309, 307, 303, 385, 386,
                         459, 461, 463, 447, 449, 379, 334, 392, 104, 1075, 179, 289, 291})
        for (const ToolbarItem& i : toolbarItems(resource))
            if (i.kind == ToolbarItem::Button) commands.insert(i.id);
    for (int id : commands) {
        const bool none = id >= 32880 && id <= 32884;
        EXPECT_EQ(toolbarTooltip(id).has_value(), !none) << id;
    }
    EXPECT_EQ(toolbarTooltip(32968), "Low Frequency On\\Off");
    EXPECT_EQ(toolbarTooltip(32859), "Auto Set TVG");
    EXPECT_EQ(toolbarTooltip(32955), std::nullopt);
}

TEST(ToolbarTable, BandsByTypeGroupAndFlags) {
    const Rgb P = colourRgb(0x12, 0x40, 0xFF);
    const Rgb Q = colourRgb(0xF4, 0xFF, 0x28);
    auto at = [](const std::vector<ToolbarBand>& bands, int x) -> std::optional<Rgb> {
        std::optional<Rgb> colour;
        for (const ToolbarBand& b : bands)
            if (x >= b.from && x < b.to) colour = b.colour;
        return colour;
    };
    const auto dual = toolbarBands(ToolbarBands::DualSideScan, 1, 1, false);
    EXPECT_EQ(at(dual, 10), P);
    EXPECT_EQ(at(dual, 500), std::nullopt);
    EXPECT_EQ(at(dual, 600), Q);
    EXPECT_EQ(at(toolbarBands(ToolbarBands::DualSideScan, 0, 1, false), 300), Q) << "any other flags";
    EXPECT_EQ(at(toolbarBands(ToolbarBands::Survey, 1, 1, true), 300), std::nullopt) << "review mode";
    EXPECT_EQ(at(toolbarBands(ToolbarBands::Survey, 1, 1, false), 300), P);
    EXPECT_EQ(at(toolbarBands(ToolbarBands::Interface, 0, 0, false), 700), colourRgb(0xFF, 0x00, 0xFF));
    EXPECT_TRUE(toolbarBands(ToolbarBands::FaceOnly, 1, 1, false).empty());
}

// The menus of every admitted type's frame resource keep the positional rules.
TEST(MenuTable, PositionalRulesOfEveryAdmittedType) {
    auto has = [](const std::vector<MenuNode>& items, int id) {
        return std::ranges::any_of(items, [id](const MenuNode& n) { return n.id == id; });
    };
    std::set<int> resources;
    for (int type = 0; type < kSystemTypeCount; ++type) {
        if (admitSystemType(SystemType{type}).systemType != SystemType{type} || !admitSystemType(SystemType{type}).admitted) continue;
        const SystemTypeRow& row = systemTypeRow(SystemType{type});
        resources.insert(row.frameResource);
        const std::vector<MenuSpec> bar = menuBarFor(row.frameResource);
        SCOPED_TRACE(type);
        ASSERT_GE(bar.size(), 3u);
        EXPECT_EQ(bar[0].title, "&File");
        EXPECT_EQ(bar[1].title, "&View");
        ASSERT_GE(bar[1].items.size(), 3u);
        EXPECT_EQ(bar[1].items[2].id, 32852);
        EXPECT_EQ(bar.back().title, "&Help");
        EXPECT_TRUE(has(bar.back().items, 57664));
        const bool survey = systemTypeTraits(SystemType{type}).surveyEdition;
        EXPECT_EQ(has(bar[0].items, 32960), survey);
        EXPECT_EQ(has(bar[0].items, 1031), !survey);
        EXPECT_EQ(has(bar[0].items, 1032), !survey);
        EXPECT_EQ(has(bar[0].items, 1033), !survey);
        EXPECT_EQ(has(bar[0].items, 57665), !survey);
    }
    EXPECT_EQ(resources.size(), 29u);

    // The vehicle types: the bathymetry commands fourth, a bathymetry item fifth in "&View".
    const std::vector<MenuSpec> vehicle = menuBarFor(systemTypeRow(SystemType{54}).frameResource);
    ASSERT_GE(vehicle.size(), 5u);
    EXPECT_EQ(vehicle[3].title, "&Bathymetry");
    EXPECT_TRUE(has(vehicle[3].items, 32893));
    EXPECT_EQ(vehicle[1].items[4].id, 32907);
    // The Gantor sonar's third menu has a pop-up at position 6 that takes the array choice.
    const std::vector<MenuSpec> gantor = menuBarFor(systemTypeRow(SystemType{75}).frameResource);
    ASSERT_GT(gantor[2].items.size(), 6u);
    EXPECT_TRUE(gantor[2].items[6].isPopup());
    // The Kavrin sonar carries "&Trigger" (its external trigger option deletes it).
    EXPECT_TRUE(has(menuBarFor(systemTypeRow(SystemType{68}).frameResource)[2].items, 32835));
    // A lone capture command stands as "&Image Capture"; several make a pop-up.
    const auto sbp = menuBarFor(systemTypeRow(SystemType{64}).frameResource)[2].items;
    const auto capture = std::ranges::find_if(sbp, [](const MenuNode& n) { return n.id == 32930; });
    ASSERT_NE(capture, sbp.end());
    EXPECT_EQ(capture->text, "&Image Capture");
    EXPECT_TRUE(menuBarFor(9999).empty());
}

// The note-1 chains: only the first open window of a chain is handled.
TEST(SonarModelWindows, ChainsAndSingleRowsByPrinter) {
    const auto p4 = sonarModelWindowSteps(frameTraits(SystemType{4}).printer);
    ASSERT_EQ(p4.size(), 1u);
    EXPECT_EQ(p4[0].selection, ChildPassStep::FirstOpen);
    EXPECT_EQ(p4[0].rows.front(), ChildRow::AdvancedSSControls);
    EXPECT_EQ(p4[0].rows.back(), ChildRow::AdvancedAUVControls);
    // Type 27: row 9, then row 1, then row 8, each by itself.
    const auto p27 = sonarModelWindowSteps(frameTraits(SystemType{27}).printer);
    ASSERT_EQ(p27.size(), 3u);
    EXPECT_EQ(p27[0].rows.front(), ChildRow::AdvancedTesmirControls);
    EXPECT_EQ(p27[1].rows.front(), ChildRow::MultiPulseCalibration);
    EXPECT_EQ(p27[2].rows.front(), ChildRow::AdvancedZVLControls);
    EXPECT_TRUE(sonarModelWindowSteps(frameTraits(SystemType{0}).printer).empty());
    // Types 26 and 47 open the pulse calibration window: it is refreshed after their chain.
    for (int type : {26, 47}) {
        const auto steps = sonarModelWindowSteps(frameTraits(SystemType{type}).printer);
        ASSERT_EQ(steps.size(), 2u) << type;
        EXPECT_EQ(steps[1].rows.front(), ChildRow::MultiPulseCalibration) << type;
    }
}

// A pulse calibration window sends its spin-stepped offset and region only from its refresh:
// every type whose "&MultiPulse Calibration" opens one has it refreshed by its printer.
TEST(MainFrameTables, EveryOpenedPulseCalibrationWindowIsRefreshed) {
    int opened = 0;
    for (int type = 0; type < kSystemTypeCount; ++type) {
        const FrameTraits& traits = frameTraits(SystemType{type});
        if (traits.windows.pulseCalibration == PulseCalibrationDialog::None) continue;
        ++opened;
        const ChildRow row = traits.windows.pulseCalibration == PulseCalibrationDialog::Mardis
                                 ? ChildRow::PulseCalibrationMardis
                                 : ChildRow::MultiPulseCalibration;
        const auto steps = sonarModelWindowSteps(traits.printer);
        EXPECT_TRUE(std::ranges::any_of(steps, [row](const ChildPassStep& step) {
            return std::ranges::find(step.rows, row) != step.rows.end();
        })) << type;
    }
    EXPECT_EQ(opened, 7) << "types 1, 13, 22, 26, 27, 47 and 67";
}

}  // namespace
}  // namespace qv

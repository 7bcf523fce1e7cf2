// Every value box of the navigation dialogs in its window, walked with letters, a number below
// its range, 1e30 and an empty text: the offsets of "Navigation Offsets" and the catenary factor
// refuse a number out of range and say why; the sensor placements and the other layback boxes
// clamp it; text without a number is refused with a word everywhere.

#include "tests/dialogs/navigation/NavigationDialogFixture.h"

#include "dialogs/navigation/LaybackConfiguration.h"
#include "dialogs/navigation/NavOffsetsConfig.h"
#include "tests/dialogs/BoxWalk.h"
#include "tests/dialogs/InFrame.h"

namespace qv {
namespace {

namespace o = offsetsctl;
namespace l = laybackctl;
using test::BoxWalk;

using NavigationBoxWalk = test::NavigationDialogFixture;

TEST_F(NavigationBoxWalk, offsetsRefuseSensorPlacementsAndLaybackClampTheCatenaryFactorRefuses) {
    {
        SCOPED_TRACE("Navigation Offsets");
        auto dialog = test::inFrame(std::make_unique<CNavOffsetsConfig>(services()),
                                    navOffsetsLayout(), "Navigation");
        const BoxWalk rows[] = {
            {o::kAft, "-501", nullptr, nullptr},       {o::kStarboard, "-501", nullptr, nullptr},
            {o::kHeading, "-181", nullptr, nullptr},   {o::kDepth, "-1001", nullptr, nullptr},
            {o::kPitch, "-181", nullptr, nullptr},     {o::kRoll, "-181", nullptr, nullptr},
            {o::kX, "-501", nullptr, nullptr},         {o::kY, "-501", nullptr, nullptr},
            {o::kLatitude, "-90.5", nullptr, nullptr}, {o::kLongitude, "-181", nullptr, nullptr},
        };
        test::walkBoxes(*dialog, rows);
        for (float offset : nav().activeOffsets)
            EXPECT_EQ(offset, 0.0f) << "nothing refused reaches the block";
    }
    {
        SCOPED_TRACE("Heave Sensor Offsets");
        auto dialog = test::inFrame(std::make_unique<HeaveSensorOffsets>(services()),
                                    heaveSensorOffsetsLayout(), "Navigation");
        const BoxWalk rows[] = {{o::kHeaveAft, "-501", "-500.00", "500.00"},
                                {o::kHeaveStarboard, "-501", "-500.00", "500.00"}};
        test::walkBoxes(*dialog, rows);
    }
    {
        SCOPED_TRACE("Sensor Placement");
        auto dialog = test::inFrame(std::make_unique<VKRSensorOffsets>(services()),
                                    vkrSensorOffsetsLayout(), "Navigation");
        const BoxWalk rows[] = {{o::kArrayOffset, "-1", "0", "100"},
                                {o::kPressureSensorOffset, "-1", "0", "100"}};
        test::walkBoxes(*dialog, rows);
    }
    {
        // Every source manual: every length box is usable.
        SCOPED_TRACE("Layback");
        general.CableOutSource = 0;
        general.DepthSource = 0;
        general.LaybackSource = 0;
        auto dialog = test::inFrame(std::make_unique<LaybackConfiguration>(services()),
                                    laybackLayout(), "Navigation");
        const BoxWalk rows[] = {
            {l::kCableOut, "-1", "0.00", "10000.00"},
            {l::kDepth, "-1", "0.00", "10000.00"},
            {l::kAft, "-501", "-500.00", "500.00"},
            {l::kStarboard, "-501", "-500.00", "500.00"},
            {l::kHeight, "-1001", "-1000.00", "1000.00"},
            {l::kLayback, "-1", "0.00", "10000.00"},
        };
        test::walkBoxes(*dialog, rows);
    }
    {
        SCOPED_TRACE("Layback, catenary method");
        general.LaybackSource = 2;
        auto dialog = test::inFrame(std::make_unique<LaybackConfiguration>(services()),
                                    laybackLayout(), "Navigation");
        const BoxWalk rows[] = {{l::kCatenary, "-0.5", nullptr, nullptr}};
        test::walkBoxes(*dialog, rows);
        EXPECT_EQ(general.CatenaryFactor.load(), 1.0f);
    }
}

}  // namespace
}  // namespace qv

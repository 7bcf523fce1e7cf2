// "Configure Alerts" driven without its window, on the real alarm monitor: limits clamped to
// their ranges and shown again as stored, distances in the survey's unit on the survey model,
// and every change one whole record with only its field changed.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>

#include "alarms/StatusMonitor.h"
#include "common/survey/SurveyUnits.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/StorageIF.h"
#include "dialogs/alerts/ConfigAlerts.h"
#include "tests/alarms/AlarmsFixture.h"
#include "tests/support/ProgramBasics.h"

namespace qv {
namespace {

namespace c = alertctl;

class ConfigAlertsTest : public ::testing::Test {
protected:
    // The dialog as the frame opens it: made, then its first refresh.
    std::unique_ptr<ConfigAlerts> open(int systemType) {
        auto d = std::make_unique<ConfigAlerts>(AlertsDialogServices{monitor, SystemType{systemType}, [this] { return units; }});
        d->refresh();
        return d;
    }
    AlertSettings alerts() const { return monitor.getAlertSettings(); }
    static std::string text(const ConfigAlerts& d, int id) { return d.find(id)->text; }

    test::ProgramBasics basics;
    StorageIF storage{basics.app};
    MessageProcessor bus{"displayBus"};
    test::RecordingToneSink tones;
    StatusMonitor monitor{{.profile = basics.app.profile(),
                           .displayBus = bus,
                           .storage = storage,
                           .navigationFreshness = [] { return 2; },
                           .tones = tones}};
    std::optional<int32_t> units;
};

// Typed limits in metres: clamped to the range, shown "%6.1f", a text that is no number shows
// the stored value again; every store counts a change.
TEST_F(ConfigAlertsTest, TypedLimitsAreClampedAndShownAsStored) {
    auto d = open(4);
    EXPECT_EQ(text(*d, c::kMinAltitude), "  10.0") << "the first refresh shows the record";
    EXPECT_EQ(d->toolTip(c::kMaxDepth), "Maximum Depth in Meters [0.0 - 9000.0]");
    EXPECT_EQ(d->toolTip(c::kRollAudible), "Maximum Roll Audible Alarm is enabled when checked");

    struct Case {
        int box;
        std::optional<double> typed;
        float AlertSettings::* field;
        float stored;
        const char* shown;
    };
    const Case cases[] = {
        {c::kMaxDepth, 9500.0, &AlertSettings::depthLevel, 9000.0f, "9000.0"},
        {c::kMaxDepth, -3.0, &AlertSettings::depthLevel, 0.0f, "   0.0"},
        {c::kMinAltitude, 2500.0, &AlertSettings::altitudeLevel, 2000.0f, "2000.0"},
        {c::kMinDepth, 12.34, &AlertSettings::minDepthLevel, 12.34f, "  12.3"},
        {c::kMaxRoll, 15.0, &AlertSettings::rollLevel, 15.0f, "  15.0"},
        {c::kMaxRoll, std::nullopt, &AlertSettings::rollLevel, 15.0f, "  15.0"},  // letters only
        {c::kMaxPitch, 1e300, &AlertSettings::pitchLevel, 180.0f, " 180.0"},
        {c::kMaxPitch, -std::numeric_limits<double>::infinity(), &AlertSettings::pitchLevel, 0.0f, "   0.0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        const int32_t changes = monitor.getAlertSettingsChangeCount();
        EXPECT_EQ(d->commitBox(k.box, k.typed), k.shown);
        EXPECT_EQ(alerts().*k.field, k.stored);
        EXPECT_EQ(monitor.getAlertSettingsChangeCount(), changes + (k.typed ? 1 : 0));
    }
}

// The survey model in feet and yards: distances typed and shown in the unit, stored in metres
// and clamped there; angles stay degrees. A unit code without a unit keeps the typed text.
TEST_F(ConfigAlertsTest, SurveyModelTypesDistancesInTheSurveyUnit) {
    units = SurveyUnitsFeet;
    auto d = open(62);
    EXPECT_EQ(d->toolTip(c::kMinAltitude), "Minimum Altitude");
    EXPECT_EQ(text(*d, c::kMinAltitude), "  32.8") << "10 m in feet";
    EXPECT_EQ(d->commitBox(c::kMinAltitude, 100.0), " 100.0");
    EXPECT_NEAR(alerts().altitudeLevel, 30.48f, 1e-4);
    EXPECT_EQ(d->commitBox(c::kMinAltitude, 7000.0), "6561.7");
    EXPECT_EQ(alerts().altitudeLevel, 2000.0f);
    EXPECT_EQ(d->commitBox(c::kMaxRoll, 200.0), " 180.0");

    units = SurveyUnitsYards;
    d->refresh();  // the unit is read when shown: the record did not change
    EXPECT_EQ(d->commitBox(c::kMaxDepth, 100.0), " 100.0");
    EXPECT_NEAR(alerts().depthLevel, 91.44f, 1e-3);

    units = 3;  // accepted when read, but no unit
    auto odd = open(62);
    odd->enterText(c::kMaxDepth, "abc");
    EXPECT_EQ(odd->commitBox(c::kMaxDepth, 50.0), "abc") << "the text stays";
    EXPECT_EQ(alerts().depthLevel, 50.0f) << "stored unconverted";

    units = SurveyUnitsFeet;
    auto metres = open(4);
    EXPECT_EQ(metres->commitBox(c::kMinAltitude, 100.0), " 100.0") << "other models: metres whatever the survey";
    EXPECT_EQ(alerts().altitudeLevel, 100.0f);
}

// A switch changes only its field; every other field, the ones the dialog does not edit
// included, goes back as it was.
TEST_F(ConfigAlertsTest, SwitchChangesOnlyItsField) {
    AlertSettings before = alerts();
    before.depthLevel = 55.0f;
    before.rollEnable = 1;
    before.minDiskFree = 777;
    before.navigationAudible = 1;
    before.spare[1] = 9;
    monitor.setAlertSettings(before);
    before = alerts();
    auto d = open(4);
    EXPECT_EQ(d->switches[6], 1) << "roll active shown";

    const int32_t changes = monitor.getAlertSettingsChangeCount();
    d->enterState(c::kMinDepthAudible, 1);
    d->click(c::kMinDepthAudible);
    AlertSettings expected = before;
    expected.minDepthAudible = 1;
    const AlertSettings after = alerts();
    EXPECT_EQ(monitor.getAlertSettingsChangeCount(), changes + 1);
    expected.changeCount = after.changeCount;
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0) << "only MinDepthWarningAudibleEnable moved";

    d->enterState(c::kRollActive, 0);
    d->click(c::kRollActive);
    EXPECT_EQ(alerts().rollEnable, 0);
    EXPECT_EQ(alerts().minDepthAudible, 1);
}

// A change made elsewhere shows at the next refresh; an unchanged record leaves typed text.
TEST_F(ConfigAlertsTest, ChangeMadeElsewhereShowsAtTheNextRefresh) {
    auto d = open(4);
    d->enterText(c::kMaxPitch, "12");  // typed, not committed
    d->refresh();
    EXPECT_EQ(text(*d, c::kMaxPitch), "12") << "nothing moved: the typed text stays";

    AlertSettings s = alerts();
    s.depthLevel = 123.4f;
    s.pitchEnable = 1;
    monitor.setAlertSettings(s);
    d->refresh();
    EXPECT_EQ(text(*d, c::kMaxDepth), " 123.4");
    EXPECT_EQ(d->find(c::kPitchActive)->value, 1);
}

}  // namespace
}  // namespace qv

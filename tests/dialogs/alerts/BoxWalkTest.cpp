// The value boxes of "Configure Alerts" in its window, walked with letters, a number below the
// range, 1e30 and an empty text: a number is clamped to the limit's range, text without a
// number keeps the limit in force and the box says why.

#include <gtest/gtest.h>

#include "dialogs/alerts/ConfigAlerts.h"
#include "tests/alarms/AlarmsFixture.h"

#include "tests/dialogs/BoxWalk.h"

namespace qv {
namespace {

namespace c = alertctl;

TEST(AlertsBoxWalk, limitsClampTextWithoutANumberIsRefusedWithAWord) {
    test::MonitorOnStorage parts;
    StatusMonitor& monitor = parts.monitor;
    ui::ModelessConfigDialog dialog(
        std::make_unique<ConfigAlerts>(
            AlertsDialogServices{monitor, SystemType{4}, [] { return std::optional<int32_t>{}; }}),
        alertsDialogLayout(), {"Configure Alerts", "ConfigAlerts"});
    dialog.show();
    dialog.refresh();
    const test::BoxWalk rows[] = {
        {c::kMinAltitude, "-1", "0.0", "2000.0"}, {c::kMaxDepth, "-1", "0.0", "9000.0"},
        {c::kMinDepth, "-1", "0.0", "9000.0"},    {c::kMaxRoll, "-1", "0.0", "180.0"},
        {c::kMaxPitch, "-1", "0.0", "180.0"},
    };
    test::walkBoxes(dialog, rows);
    EXPECT_EQ(monitor.getAlertSettings().rollLevel, 180.0f);
}

}  // namespace
}  // namespace qv

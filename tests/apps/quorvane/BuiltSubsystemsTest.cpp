#include <gtest/gtest.h>

#include <algorithm>

#include "apps/quorvane/BuiltSubsystems.h"
#include "core/config/SubsystemTable.h"

namespace qv::config {
namespace {

// Every registration names a step of the fixed orders (wire refuses others), and the
// subsystems built so far are connected.
TEST(BuiltSubsystems, WiresTheBuiltSubsystemsUnderTheirStepNames) {
    SubsystemTable table;
    wireBuiltSubsystems(table);
    for (const char* callee :
         {"GeneralSettings::loadSettings", "GeneralSettings::saveSettings", "GeneralSettings::start",
          "DisplayStore::loadSettings", "DisplayStore::saveSettings", "DisplayStore::start",
          "DisplayStore::stop", "NetworkManager::loadSettings", "NetworkManager::saveSettings",
          "StorageIF::loadSettings", "StorageIF::saveSettings", "StorageIF::init",
          "TargetLink::start", "TargetLink::stop", "CoverageFeed::start", "CoverageFeed::stop",
          "BathyBinningSettings::loadSettings", "BathyBinningSettings::saveSettings",
          "BathyBinningSettings::start", "BathyBinningSettings::stop"})
        EXPECT_TRUE(table.isWired(callee)) << callee;
    const auto unwired = table.unwiredSteps();
    EXPECT_NE(std::ranges::find(unwired, "SonarIF::loadSettings"), unwired.end());
}

}  // namespace
}  // namespace qv::config

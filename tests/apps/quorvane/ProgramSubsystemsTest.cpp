// The program's subsystems as configuration management reaches them: each one the program has
// is registered under the name of its steps, for as long as the program lives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/quorvane/Program.h"

namespace qv {
namespace {

TEST(ProgramSubsystems, EverySubsystemOfTheProgramRunsUnderItsStepNames) {
    Program program;
    const config::SubsystemTable& table = program.subsystems();
    for (const char* callee :
         {"GeneralSettings::loadSettings", "GeneralSettings::saveSettings", "GeneralSettings::start",
          "DisplaySettings::loadSettings", "DisplaySettings::saveSettings", "DisplaySettings::start",
          "DisplaySettings::stop", "NetworkManager::loadSettings", "NetworkManager::saveSettings",
          "StorageIF::loadSettings", "StorageIF::saveSettings", "StorageIF::init",
          "TargetLink::start", "TargetLink::stop", "CoverageFeed::start", "CoverageFeed::stop",
          "DiagInterface::start", "DiagInterface::stop", "TopsideLinks::createProcessors",
          "deleteTopsideProcessors",
          "BathyBinningSettings::loadSettings", "BathyBinningSettings::saveSettings",
          "BathyBinningSettings::start", "BathyBinningSettings::stop", "SonarIF::loadSettings",
          "SonarIF::saveSettings", "SonarIF::start", "NavigationInput::loadSettings",
          "NavigationInput::saveSettings", "NavigationInput::start", "SystemInfoStore::start",
          "BathyProcessingState::loadSettings", "BathyProcessingState::saveSettings",
          "BathyProcessingState::start", "BathyProcessingState::deleteProcessor",

          "loadGapFillerSettings", "saveGapFillerSettings", "startGapFiller", "stopGapFiller",
          "NavFileRecorder::loadSettings", "NavFileRecorder::saveSettings", "NavFileRecorder::stop",
          "MultipingSettings::loadSettings", "MultipingSettings::saveSettings", "MultipingSettings::startProcessor",

          "StatusMonitor::loadSettings", "StatusMonitor::saveSettings", "StatusMonitor::start",
          "StatusMonitor::createAlerter", "StatusMonitor::destroyAlerter"})
        EXPECT_TRUE(table.isWired(callee)) << callee;
    // Every step of every order reaches its subsystem: start-up, saving and ending skip none.
    EXPECT_EQ(table.unwiredSteps(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qv

/*
 * Binds step names such as "DisplayStore::start" to small callbacks in the subsystem table. Wiring
 * runs none of the steps; a callback does its work when the table calls it. One function reaches
 * its subsystems through accessor functions, the other works on a SonarIF object the caller passes
 * in.
 */
#include "apps/quorvane/BuiltSubsystems.h"

#include "core/config/SubsystemTable.h"
#include "core/links/CoverageFeed.h"
#include "core/links/TargetLink.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonarif/SonarIF.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplayStore.h"
#include "core/settings/StorageIF.h"

namespace qv::config {

// The one list of what is connected. Steps of the fixed orders not registered here or by the
// start-up wiring are skipped; SubsystemTable::unwiredSteps() names them.
void wireBuiltSubsystems(SubsystemTable& table) {
    // The accessor is called inside the lambda, so the object is looked up when the step runs, not
    // while the table is being filled. The name is plain text that the compiler cannot check
    // against the call beside it, so change both together.
    table.wire("GeneralSettings::loadSettings", [] { generalSettings().loadSettings(); });
    table.wire("GeneralSettings::saveSettings", [] { generalSettings().saveSettings(); });
    table.wire("GeneralSettings::start", [] { generalSettings().start(); });

    table.wire("DisplayStore::loadSettings", [] { displayStore().loadSettings(); });
    table.wire("DisplayStore::saveSettings", [] { displayStore().saveSettings(); });
    table.wire("DisplayStore::start", [] { displayStore().start(); });
    table.wire("DisplayStore::stop", [] { displayStore().stop(); });

    table.wire("NetworkManager::loadSettings", [] { networkManager().loadSettings(); });
    table.wire("NetworkManager::saveSettings", [] { networkManager().saveSettings(); });

    // The start-up step registered for storage is named init, not start, and no stop step is bound
    // here.
    table.wire("StorageIF::loadSettings", [] { storageIF().loadSettings(); });
    table.wire("StorageIF::saveSettings", [] { storageIF().saveSettings(); });
    table.wire("StorageIF::init", [] { storageIF().init(); });

    // The two links get only start and stop here, with no settings steps.
    table.wire("TargetLink::start", [] { links::targetLink().start(); });
    table.wire("TargetLink::stop", [] { links::targetLink().stop(); });
    table.wire("CoverageFeed::start", [] { links::coverageFeed().start(); });
    table.wire("CoverageFeed::stop", [] { links::coverageFeed().stop(); });

    table.wire("BathyBinningSettings::loadSettings", [] { getBathyBinningSettings().loadSettings(); });
    table.wire("BathyBinningSettings::saveSettings", [] { getBathyBinningSettings().saveSettings(); });
    table.wire("BathyBinningSettings::start", [] { getBathyBinningSettings().start(); });
    table.wire("BathyBinningSettings::stop", [] { getBathyBinningSettings().stop(); });
}

void wireSonarIF(SubsystemTable& table, SonarIF& sonar) {
    // Captures a reference, not a copy, so each step acts on the caller's own object.
    table.wire("SonarIF::loadSettings", [&sonar] { sonar.loadSettings(); });
    table.wire("SonarIF::saveSettings", [&sonar] { sonar.saveSettings(); });
    table.wire("SonarIF::start", [&sonar] { sonar.start(); });
}

}  // namespace qv::config

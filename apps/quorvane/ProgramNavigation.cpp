#include "apps/quorvane/ProgramNavigation.h"

#include <algorithm>

#include "core/config/SubsystemTable.h"
#include "core/settings/GeneralSettings.h"

namespace qv {

ProgramNavigation::ProgramNavigation(COkarn2App& app, GeneralSettings& general, StorageAccess& storage,
                                     TimeSync& sync, MessageProcessor& sonarInputBus)
    : general_(general), sonarInputBus_(sonarInputBus), neighbours_(app, general, storage, sync) {}

void ProgramNavigation::wire(config::SubsystemTable& table) {
    table.wire("NavigationInput::loadSettings", [this] { input_.loadSettings(); });
    table.wire("NavigationInput::saveSettings", [this] { input_.saveSettings(); });
    // The general settings start before it: the mark number in force is not an event.
    table.wire("NavigationInput::start", [this] {
        input_.start(static_cast<uint32_t>(std::max(0, general_.MarkNumber.load())), sonarInputBus_);
    });
}

}  // namespace qv

/*
 * Joins the navigation input to its neighbours on construction and, on start, hands it the mark
 * number in force and the bus for its merge.
 */
#include "apps/quorvane/ProgramNavigation.h"

#include <algorithm>
#include <utility>

#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"

namespace qv {

ProgramNavigation::ProgramNavigation(COkarn2App& app, GeneralSettings& general, StorageAccess& storage,
                                     ProgramClock& clock, TimeSync& sync, MessageProcessor& sonarInputBus,
                                     std::function<int()> portArrayElements)
    : general_(general),
      sonarInputBus_(sonarInputBus),
      neighbours_(app, general, storage, clock, sync, std::move(portArrayElements)),
      input_(neighbours_, app.profile()) {}

void ProgramNavigation::start() {
    // A negative stored mark number starts as 0; cast without the clamp, -1 would become
    // 4294967295.
    input_.start(static_cast<uint32_t>(std::max(0, general_.MarkNumber.load())), sonarInputBus_);
}

}  // namespace qv

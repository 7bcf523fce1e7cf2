/*
 * Binds the target export to the program's settings, navigation, recording control and target
 * link. The functions read their sources at each call, so a changed setting counts from the next
 * export on.
 */
#include "display/targetexport/TargetExportServices.h"

#include <mutex>

#include "core/links/TargetLink.h"
#include "core/settings/GeneralSettings.h"
#include "core/settings/StorageIF.h"

namespace qv {

namespace {

std::mutex navigationMutex;
std::function<NavSettings()> navigationSource;  // guarded by navigationMutex

NavSettings programNavigation() {
    // The source is copied under the lock but called after its release, so a slow source cannot
    // block setTargetNavigationSource. With none set, default settings are returned.
    std::function<NavSettings()> source;
    {
        const std::lock_guard lock(navigationMutex);
        source = navigationSource;
    }
    return source ? source() : NavSettings{};
}

}  // namespace

void setTargetNavigationSource(std::function<NavSettings()> source) {
    const std::lock_guard lock(navigationMutex);
    navigationSource = std::move(source);
}

TargetExportServices programTargetExportServices() {
    TargetExportServices s;
    s.settings = [] {
        GeneralSettings& g = generalSettings();
        return TargetExportSettings{g.TargetLogging.load() == 1, g.TargetWindow.load()};
    };
    s.navigation = programNavigation;
    s.storage = [] { return storageIF().getStorageControl(); };
    s.send = [](SonarMessagePtr m) { return links::targetLink().enqueue(std::move(m)); };
    return s;
}

}  // namespace qv

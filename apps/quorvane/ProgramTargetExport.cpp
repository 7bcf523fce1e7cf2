/*
 * Builds the target export's services as four callbacks that hold references, so each call works
 * on the state then in force.
 */
#include "apps/quorvane/ProgramTargetExport.h"

#include "core/links/TargetLink.h"
#include "core/settings/GeneralSettings.h"
#include "core/settings/StorageIF.h"
#include "navigation/merge/NavigationInput.h"

namespace qv {

TargetExportServices programTargetExport(const GeneralSettings& general, const NavigationInput& navigation,
                                         StorageIF& storage, links::TargetLink& link) {
    TargetExportServices s;
    s.settings = [&general] {
        // Both keys are taken within one read call; logging is on only at exactly 1, so 2 reads as
        // off.
        return general.read([](const GeneralSettings& g) {
            return TargetExportSettings{g.TargetLogging.load() == 1, g.TargetWindow.load()};
        });
    };
    s.navigation = [&navigation] { return navigation.getSettings(); };
    s.storage = [&storage] { return storage.getStorageControl(); };
    s.send = [&link](SonarMessagePtr m) { return link.enqueue(std::move(m)); };
    return s;
}

}  // namespace qv

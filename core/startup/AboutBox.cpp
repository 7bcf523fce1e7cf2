/*
 * Chooses caption, text, icon and dialog by system type; the version is appended without a
 * separator, so any space must come from the strings themselves.
 */
#include "core/startup/AboutBox.h"

#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"

namespace qv::startup {

AboutBoxContent aboutBoxContent(SystemType systemType, bool externalKavrin) {
    const std::string version(COkarn2App::kVersionText);
    if (systemTypeTraits(systemType).ownAboutBox)
        return {"About Quorvane Nerrin", "Quorvane Nerrin" + version, 447, 457};
    return {"About Quorvane", std::string(aboutName(systemType, externalKavrin)) + version, 104, 100};
}

}  // namespace qv::startup

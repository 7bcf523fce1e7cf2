/*
 * Moves three point-display options between the record and its profile section; the open flags,
 * areas, scales and uncertainty mode are left as they are. Saving raises the change count just as
 * loading does.
 */
#include "display/store/BathyDisplaySettings.h"

#include "common/settings/ProfileSection.h"

namespace qv {

void BathyDisplaySettings::loadSettings(const settings::Profile& profile) {
    settings::ProfileSection ps(profile, kSection);
    DisplayBlankingIndicator = ps.readInt("DisplayBlankingIndicator", 1) != 0 ? 1 : 0;
    DisplayUnfilteredPoints = ps.readInt("DisplayUnfilteredPoints", 1) != 0 ? 1 : 0;
    // Only the low byte survives the mask: a stored 257 becomes 1, and 256 becomes 0.
    DisplayFilterFlags = static_cast<uint8_t>(ps.readInt("DisplayFilterFlags", 0) & 0xFF);
    ++changeCount;
}

void BathyDisplaySettings::saveSettings(const settings::Profile& profile) {
    settings::ProfileSection ps(profile, kSection);
    ps.writeInt("DisplayBlankingIndicator", DisplayBlankingIndicator);
    ps.writeInt("DisplayUnfilteredPoints", DisplayUnfilteredPoints);
    ps.writeInt("DisplayFilterFlags", DisplayFilterFlags);
    ++changeCount;
}

}  // namespace qv

/*
 * Finds a type's topside columns through its table row, falling back to the defaults.
 */
#include "core/app/TopsideTraits.h"

#include "core/app/SystemTypeTable.h"

namespace qv {

const TopsideTraits& topsideTraits(SystemType type) {
    // Static, because a reference to it is returned.
    static constexpr TopsideTraits kDefault{};
    const TopsideTraits* profile = systemTypeProfiles(type).topside;
    return profile ? *profile : kDefault;
}

}  // namespace qv

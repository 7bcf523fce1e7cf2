/*
 * Follows the type's profile pointer and returns a copy, or the defaults when null.
 */
#include "core/app/HardCopyTraits.h"

#include "core/app/SystemTypeTable.h"

namespace qv {

HardCopyTraits hardCopyTraits(SystemType type) {
    const HardCopyTraits* profile = systemTypeProfiles(type).hardCopy;
    return profile ? *profile : HardCopyTraits{};
}

}  // namespace qv

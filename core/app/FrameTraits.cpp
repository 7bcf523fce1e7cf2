/*
 * Resolves a system type to its frame profile; the static default keeps the returned reference
 * valid.
 */
#include "core/app/FrameTraits.h"

#include "core/app/SystemTypeTable.h"

namespace qv {

const FrameTraits& frameTraits(SystemType systemType) {
    static constexpr FrameTraits kDefault{};
    const FrameTraits* profile = systemTypeProfiles(systemType).frame;
    return profile ? *profile : kDefault;
}

}  // namespace qv

/*
 * Holds the single shared settings object, created on first use.
 */
#include "core/clock/TimeSyncSettings.h"

namespace qv {

TimeSyncSettings& timeSyncSettings() {
    static TimeSyncSettings settings;
    return settings;
}

}  // namespace qv

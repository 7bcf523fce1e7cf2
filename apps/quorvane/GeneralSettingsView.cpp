/*
 * Copies the atomic general settings into a plain structure, so the ping completion works on
 * values that do not change under it.
 */
#include "apps/quorvane/GeneralSettingsView.h"

#include <algorithm>

#include "core/settings/GeneralSettings.h"

namespace qv {

PingCompletionSettings pingCompletionSettings(const GeneralSettings& general) {
    // All loads sit inside one read() call; a new field belongs in it too, to be taken together
    // with the others.
    return general.read([](const GeneralSettings& g) {
        PingCompletionSettings s;
        // A negative mark number becomes 0; cast directly, -1 would turn into 4294967295.
        s.markNumber = static_cast<uint32_t>(std::max(0, g.MarkNumber.load()));
        // The override settings are integers, and a value other than 0 counts as on.
        s.speedOverride = g.SpeedOverride.load() != 0;
        s.manualSpeed = g.ManualSpeed.load();
        s.altitudeOverride = g.AltitudeOverride.load() != 0;
        s.manualBottom = g.ManualBottom.load();
        s.depthSource = g.DepthSource.load();
        s.manualDepth = g.ManualDepth.load();
        s.cableOutSource = g.CableOutSource.load();
        s.manualCableOut = g.ManualCableOut.load();
        s.laybackSource = g.LaybackSource.load();
        s.catenaryFactor = g.CatenaryFactor.load();
        s.manualLayback = g.ManualLayback.load();
        s.heaveSensorAftOffset = g.HeaveSensorAftOffset.load();
        s.heaveSensorStarboardOffset = g.HeaveSensorStarboardOffset.load();
        return s;
    });
}

}  // namespace qv

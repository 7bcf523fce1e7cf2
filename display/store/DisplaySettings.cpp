#include "display/store/DisplaySettings.h"

#include "common/settings/IniStore.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"

namespace qv {

DisplaySettings::DisplaySettings(const COkarn2App& app, const GeneralSettings& general)
    : app_(app), general_(general) {}

DisplaySettings::~DisplaySettings() = default;

int32_t DisplaySettings::generalChangeCount() const { return general_.changeCount.load(); }

void DisplaySettings::start() {
    if (flags_.fetch_or(kStarted) & kStarted) return;
    if (!(flags_.load() & kSettingsLoaded)) loadSettings();
}

int DisplaySettings::channelIndex(int channel) { return channel >= 0 && channel < kChannelCount ? channel : 0; }

DisplayChannelSettings DisplaySettings::getChannel(int channel) const { return channel_(channel).read(); }

bool DisplaySettings::copyChannelIfChanged(DisplayChannelSettings& copy, int channel) const {
    // Reading the count may raise it (general settings changed): that is a write, hence modify.
    // The whole record is copied only when it moved: this runs for every trace.
    return channel_(channel).modify([&](DisplayChannelSettings& shared) {
        if (shared.currentChangeCount(generalChangeCount()) == copy.changeCount &&
            shared.subsystemCode == copy.subsystemCode) {
            return false;
        }
        copy = shared;
        return true;
    });
}

BathyDisplaySettings DisplaySettings::getBathyDisplay() const { return bathyDisplay_.read(); }

void DisplaySettings::copyBathyDisplay(BathyDisplaySettings& copy) const { copy = getBathyDisplay(); }

void DisplaySettings::loadSettings() { loadSettings(app_.systemType); }

void DisplaySettings::loadSettings(SystemType systemType) {
    flags_.fetch_or(kSettingsLoaded);
    // What the file makes the operator be told of waits until no record is locked.
    settings::IniStore::HoldReports holdReports;
    // Each channel is loaded as one step of its own: loading is rare (start-up, the operator
    // loading a configuration) and the processor must never copy a half-loaded record.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        updateChannel(channel, [&](DisplayChannelSettings& record) {
            record.loadSettings(app_.profile(), channel, systemType);
        });
    }
    // The second side-scan channel follows the first one's bottom tracking.
    const int32_t trackEnable = getChannel(2).TrackEnable;
    updateChannel(3, [&](DisplayChannelSettings& record) { record.TrackEnable = trackEnable; });
    bathyDisplay_.modify([&](BathyDisplaySettings& record) { record.loadSettings(app_.profile()); });
}

void DisplaySettings::saveSettings() {
    if (!(flags_.load() & kSettingsLoaded)) return;
    // Each record is saved from a copy, so no lock is held while the file is written.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        DisplayChannelSettings copy = getChannel(channel);
        copy.saveSettings(app_.profile(), channel);
        updateChannel(channel, [](DisplayChannelSettings& record) { ++record.changeCount; });
    }
    BathyDisplaySettings bathy = getBathyDisplay();
    bathy.saveSettings(app_.profile());
    changeBathyDisplay([](BathyDisplaySettings&) {});
}

}  // namespace qv

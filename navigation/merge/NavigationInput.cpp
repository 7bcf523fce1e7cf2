/*
 * Ties the navigation settings, the merge and the serial readers together. The readers hand their
 * messages to postSensorMessage, which queues them on the bus where the merge listens as an
 * observer. A settings change is made under mutex_ and announced by notifyChanged after the lock
 * is released, and the merge and readers then fetch their copy through getSettings. started_ tells
 * the other methods whether merge_ and readers_ may be used.
 */
#include "navigation/merge/NavigationInput.h"

#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileSection.h"
#include "core/bus/MessageProcessor.h"
#include "navigation/merge/NavigationNeighbours.h"
#include "navigation/settings/NavSettingsProfile.h"

namespace qv {

NavigationInput::NavigationInput(NavigationNeighbours& neighbours, const settings::Profile& profile)
    : neighbours_(neighbours), profile_(profile) {}

// The readers post through this object, so they end first. The merge then leaves the bus before
// merge_ is destroyed, or the bus would keep a dangling pointer.
NavigationInput::~NavigationInput() {
    stop();
    if (bus_ && merge_) bus_->removeObserver(merge_.get());
}

void NavigationInput::start(uint32_t markNumber, MessageProcessor& sonarInputBus) {
    if (started_.load()) return;
    bool loaded;
    {
        // The lock covers only this read, since loadSettings takes the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        loaded = loaded_;
    }
    if (!loaded) loadSettings();
    merge_ = std::make_unique<SegyDataProcessor>(neighbours_, [this] { return getSettings(); });
    merge_->requestEventNumberReset(markNumber);
    // Must be set before a reader starts, because postSensorMessage uses bus_ without a null
    // check.
    bus_ = &sonarInputBus;
    bus_->addObserver(merge_.get());
    merge_->settingsChanged();
    NavReaderServices& services = *this;
    for (int i = 0; i < kNavPortEntryCount; ++i) {
        readers_[static_cast<size_t>(i)] = std::make_unique<NavSerialReader>(i, services);
        readers_[static_cast<size_t>(i)]->start();
    }
    // Stored last: a thread that sees true may use merge_ and readers_ at once.
    started_.store(true);
}

// started_ stays true, so a later start returns at once and the merge still answers queries.
void NavigationInput::stop() {
    if (!started_.load()) return;
    for (auto& r : readers_) {
        if (r) r->stop();
    }
}

void NavigationInput::loadSettings() {
    settings::ProfileSection profile(profile_);
    {
        std::lock_guard lock(mutex_);
        loadNavSettings(profile, settings_);
        loaded_ = true;
    }
    if (started_.load()) notifyChanged();
}

void NavigationInput::saveSettings() {
    NavSettings copy;
    {
        std::lock_guard lock(mutex_);
        if (!loaded_) return;
        copy = settings_;
    }
    settings::ProfileSection profile(profile_);
    saveNavSettings(profile, copy);
}

NavSettings NavigationInput::getSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void NavigationInput::setSettings(const NavSettings& settings) {
    updateSettings([&](NavSettings& s) { s = settings; });
}

void NavigationInput::updateSettings(const std::function<void(NavSettings&)>& change) {
    {
        std::lock_guard lock(mutex_);
        change(settings_);
        ++settings_.blockChangeCount;
    }
    notifyChanged();
}

bool NavigationInput::updateSettingsIfChanged(const std::function<bool(NavSettings&)>& change) {
    {
        std::lock_guard lock(mutex_);
        // The change works on a copy, so edits made before it returns false are dropped.
        NavSettings changed = settings_;
        if (!change(changed)) return false;
        settings_ = changed;
        ++settings_.blockChangeCount;
    }
    notifyChanged();
    return true;
}

void NavigationInput::notifyChanged() {
    if (!started_.load()) return;
    if (merge_) merge_->settingsChanged();
    for (auto& r : readers_) {
        if (r) r->settingsChanged();
    }
}

void NavigationInput::resetEventNumbers(uint32_t markNumber) {
    if (started_.load()) merge_->requestEventNumberReset(markNumber);
}

int NavigationInput::navigationFreshness() const {
    const int64_t now = neighbours_.tickMs();
    // A negative or future tick is not recent. With now 50000, a tick of 40001 counts (9999 ms)
    // and 40000 does not.
    auto recent = [now](int64_t t) { return t >= 0 && t <= now && now - t < kFreshMs; };
    if (started_.load()) {
        if (recent(merge_->lastPositionMs())) return 2;
        if (recent(merge_->lastNavigationMs())) return 1;
    }
    std::lock_guard lock(mutex_);
    return settings_.anyPortEnabled ? 0 : 3;
}

bool NavigationInput::isPlayback() const { return neighbours_.isPlayback(); }

TimeStamp NavigationInput::programTime() const { return neighbours_.programTime(); }

bool NavigationInput::postSensorMessage(SonarMessagePtr& message) {
    return bus_->postMessage(std::move(message), MessageSourceSensor) == kPostQueued;
}

}  // namespace qv

/*
 * Keeps the settings of the remote serial bridges and owns the controller that runs them. Values
 * are loaded from the profile into atomic entries, which the controller reads directly, so it has
 * to be destroyed before they are. A snapshot of the values each bridge last opened with lets a
 * later load reopen just the bridges that changed. The mutex guards the controller pointer, not
 * the entries or the snapshots.
 */
#include "navigation/serialout/RemoteSerial.h"

#include <string>

#include "common/settings/ProfileSection.h"

namespace qv {

RemoteSerial::RemoteSerial(const settings::Profile& profile, MessageProcessor& sonarInputBus, SonarSerialPath& sonar,
                           SerialPortOpener& ports, SerialIOController::ThreadMode mode)
    : profile_(profile), bus_(sonarInputBus), sonar_(sonar), ports_(ports), mode_(mode) {}

RemoteSerial::~RemoteSerial() { stop(); }

void RemoteSerial::loadSettings() {
    for (size_t i = 0; i < entries_.size(); ++i) {
        settings::ProfileSection section(profile_, "REMOTESERIAL" + std::to_string(i));
        entries_[i].load(section, true);
    }
    flags_.fetch_or(kLoaded);
}

void RemoteSerial::saveSettings() {
    // Without this guard a save before the first load would write the entries' initial values over
    // the stored ones.
    if (!(flags_.load() & kLoaded)) return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        settings::ProfileSection section(profile_, "REMOTESERIAL" + std::to_string(i));
        entries_[i].save(section, true);
    }
}

void RemoteSerial::start() {
    // fetch_or returns the flags as they were before, so only the first start can load; a later
    // one keeps the current entries and just replaces the controller.
    if (!(flags_.fetch_or(kStarted) & kStarted) && !(flags_.load() & kLoaded)) loadSettings();
    // The old controller leaves the bus and ends its bridges before the new one opens ports.
    stop();
    // Recorded before the controller exists, because its threads may open their ports as soon as
    // they are made.
    for (size_t i = 0; i < entries_.size(); ++i) opened_[i] = entries_[i].openValues();
    // Built outside the lock, since the constructor starts threads and joins the bus; until the
    // move below, controller() gives null.
    auto made = std::make_unique<SerialIOController>(entries_, bus_, sonar_, ports_, mode_);
    std::lock_guard lock(controllerMutex_);
    controller_ = std::move(made);
}

void RemoteSerial::stop() {
    std::unique_ptr<SerialIOController> previous;
    {
        std::lock_guard lock(controllerMutex_);
        // Only the pointer changes hands under the lock. Destroying the controller waits for its
        // threads, and doing that here would block controller() for as long. When there is none,
        // the move and the reset do nothing.
        previous = std::move(controller_);
    }
    previous.reset();
}

SerialIOController* RemoteSerial::controller() {
    std::lock_guard lock(controllerMutex_);
    // The lock covers fetching the pointer, not using it: the controller lives only until the next
    // start or stop.
    return controller_.get();
}

const SerialPortEntry* RemoteSerial::entry(int bridge) const {
    // With six bridges, 5 gives the last entry while 6 and -1 give null, which the getters turn
    // into 0 and the setters ignore.
    return bridge >= 0 && bridge < SerialIOController::kBridges ? &entries_[static_cast<size_t>(bridge)] : nullptr;
}

SerialPortEntry* RemoteSerial::entry(int bridge) {
    return bridge >= 0 && bridge < SerialIOController::kBridges ? &entries_[static_cast<size_t>(bridge)] : nullptr;
}

namespace {

int valueOf(const SerialPortEntry* e, const std::atomic<int32_t> SerialPortEntry::*field) {
    return e ? (e->*field).load() : 0;
}

}  // namespace

int RemoteSerial::getPort(int bridge) const { return valueOf(entry(bridge), &SerialPortEntry::port); }
int RemoteSerial::getLogicalPort(int bridge) const { return valueOf(entry(bridge), &SerialPortEntry::logicalPort); }
int RemoteSerial::getBaud(int bridge) const { return valueOf(entry(bridge), &SerialPortEntry::baud); }
int RemoteSerial::getParity(int bridge) const { return valueOf(entry(bridge), &SerialPortEntry::parity); }
int RemoteSerial::getDataBits(int bridge) const { return valueOf(entry(bridge), &SerialPortEntry::dataBits); }
int RemoteSerial::getInterval(int bridge) const { return valueOf(entry(bridge), &SerialPortEntry::interval); }
int RemoteSerial::getActive(int bridge) const { return valueOf(entry(bridge), &SerialPortEntry::active); }

// The setters change the entry alone; a bridge with an open port keeps that port and its line
// settings until a reopen is requested.
void RemoteSerial::setPort(int bridge, int value) {
    if (SerialPortEntry* e = entry(bridge)) e->setPort(value);
}
void RemoteSerial::setLogicalPort(int bridge, int value) {
    if (SerialPortEntry* e = entry(bridge)) e->setLogicalPort(value);
}
void RemoteSerial::setBaud(int bridge, int value) {
    if (SerialPortEntry* e = entry(bridge)) e->setBaud(value);
}
void RemoteSerial::setParity(int bridge, int value) {
    if (SerialPortEntry* e = entry(bridge)) e->setParity(value);
}
void RemoteSerial::setDataBits(int bridge, int value) {
    if (SerialPortEntry* e = entry(bridge)) e->setDataBits(value);
}
void RemoteSerial::setInterval(int bridge, int value) {
    if (SerialPortEntry* e = entry(bridge)) e->setInterval(value);
}
void RemoteSerial::setActive(int bridge, int value) {
    if (SerialPortEntry* e = entry(bridge)) e->setActive(value);
}

void RemoteSerial::requestReopen(int bridge) {
    // Recorded even when no controller runs, so that the next followLoadedSettings compares with
    // these values and does not reopen the bridge a second time.
    if (const SerialPortEntry* e = entry(bridge)) opened_[static_cast<size_t>(bridge)] = e->openValues();
    std::lock_guard lock(controllerMutex_);
    if (controller_) controller_->requestReopen(bridge);
}

void RemoteSerial::followLoadedSettings() {
    if (controller() == nullptr) return;  // the start step opens the bridges with them
    for (int bridge = 0; bridge < SerialIOController::kBridges; ++bridge)
        if (entries_[static_cast<size_t>(bridge)].openValues() != opened_[static_cast<size_t>(bridge)])
            requestReopen(bridge);
}

}  // namespace qv

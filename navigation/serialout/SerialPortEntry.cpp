/*
 * Holds one serial port's settings as separate atomics, so one thread can change them while
 * another reads them to open the port. load fills them from a profile section as they stand, while
 * the setters check their values and count each accepted change. The readers at the end derive
 * what an open needs, and openValues gathers it for comparison.
 */
#include "navigation/serialout/SerialPortEntry.h"

#include <algorithm>

#include "common/serial/SerialBaudRates.h"
#include "common/serial/SerialPortIO.h"
#include "common/settings/ProfileSection.h"

namespace qv {

void SerialPortEntry::load(settings::ProfileSection& section, bool logical) {
    port.store(section.readInt("port", -1));
    if (logical) logicalPort.store(section.readInt("logicalPort", -1));
    baud.store(section.readInt("baud", kDefaultBaud));
    parity.store(section.readInt("parity", kDefaultParity));
    dataBits.store(section.readInt("dataBits", kDefaultDataBits));
    interval.store(section.readInt("interval", kDefaultInterval));
    // A load can only raise active: without a port above 0 it keeps its earlier value. save does
    // not write it.
    if (port.load() > 0) active.store(1);
}

void SerialPortEntry::save(settings::ProfileSection& section, bool logical) const {
    section.writeInt("port", port.load());
    if (logical) section.writeInt("logicalPort", logicalPort.load());
    section.writeInt("baud", baud.load());
    section.writeInt("parity", parity.load());
    section.writeInt("dataBits", dataBits.load());
    section.writeInt("interval", interval.load());
}

namespace {

// A refused value leaves both field and count alone; an accepted one counts even if it equals the
// old. The value is stored first, so whoever sees the new count also finds it.
void take(std::atomic<int32_t>& field, std::atomic<int32_t>& changes, int value, bool valid) {
    if (!valid) return;
    field.store(value);
    changes.fetch_add(1);
}

}  // namespace

void SerialPortEntry::setBaud(int value) { take(baud, changeCount, value, isSerialBaudRate(value)); }
// 0 is accepted but -1 is not, so the unset state comes only from a load or the initial value.
void SerialPortEntry::setPort(int value) { take(port, changeCount, value, value >= 0 && value <= 255); }
void SerialPortEntry::setLogicalPort(int value) { take(logicalPort, changeCount, value, true); }
void SerialPortEntry::setParity(int value) { take(parity, changeCount, value, value >= 0 && value <= 4); }
void SerialPortEntry::setDataBits(int value) { take(dataBits, changeCount, value, value >= 5 && value <= 8); }
void SerialPortEntry::setInterval(int value) {
    take(interval, changeCount, value, value >= kMinInterval && value <= kMaxInterval);
}
void SerialPortEntry::setActive(int value) { take(active, changeCount, value, value == 0 || value == 1); }

// load accepts any interval, so the range is enforced here for the writer's wait.
int SerialPortEntry::passInterval() const { return std::clamp<int>(interval.load(), kMinInterval, kMaxInterval); }

std::string SerialPortEntry::settingsText() const {
    return serialSettingsText(baud.load(), parity.load(), dataBits.load());
}

int SerialPortEntry::effectiveLogicalPort() const {
    const int logical = logicalPort.load();
    // Logical 0 counts as set: with port 3, logical 0 gives 0 and logical -1 gives 3.
    return logical >= 0 ? logical : port.load();
}

SerialPortEntry::OpenValues SerialPortEntry::openValues() const {
    return {port.load(), settingsText(), passInterval(), effectiveLogicalPort()};
}

}  // namespace qv

#pragma once
// The remote serial bridges' settings: six entries (sections "REMOTESERIAL0".."REMOTESERIAL5"),
// each joining a local COM port to one of the sonar's own serial channels (its logical port;
// -1 means the COM port's number). The start step makes the SerialIOController that runs the
// bridges on the sonarInputBus; the stop step ends it.
//
// Threads: the setters and requestReopen belong to the user-interface thread; the bridges read
// the entries (atomics) at their next open, the bus worker reads the logical ports.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "common/serial/SerialPortIO.h"
#include "core/config/Subsystem.h"
#include "navigation/serialout/SerialIOController.h"
#include "navigation/serialout/SerialPortEntry.h"

namespace qv {

class MessageProcessor;
class SonarSerialPath;

namespace settings {
class Profile;
}

class RemoteSerial final : public config::Subsystem {
public:
    static constexpr uint32_t kStarted = 1, kLoaded = 2;

    // Each must outlive the settings object.
    RemoteSerial(const settings::Profile& profile, MessageProcessor& sonarInputBus, SonarSerialPath& sonar,
                 SerialPortOpener& ports, SerialIOController::ThreadMode mode = SerialIOController::ThreadMode::Thread);
    ~RemoteSerial() override;
    RemoteSerial(const RemoteSerial&) = delete;
    RemoteSerial& operator=(const RemoteSerial&) = delete;

    void loadSettings() override;
    // Only after a load.
    void saveSettings() override;
    // Once: loads when not loaded; then replaces the bridges' controller with a new one (the
    // old one leaves the bus first).
    void start() override;
    // Ends the bridges (at shutdown, after the buses stopped).
    void stop() override;
    // After a configuration load, while the bridges run: each bridge whose loaded port, line
    // settings or effective logical port differ from what it opened with opens anew; the
    // others keep their ports.
    void followLoadedSettings() override;

    // Bridge 0..5's values; 0 for any other number.
    int getPort(int bridge) const;
    int getLogicalPort(int bridge) const;
    int getBaud(int bridge) const;
    int getParity(int bridge) const;
    int getDataBits(int bridge) const;
    int getInterval(int bridge) const;
    int getActive(int bridge) const;
    // Bridge 0..5; values outside their ranges are ignored (see SerialPortEntry).
    void setPort(int bridge, int value);
    void setLogicalPort(int bridge, int value);
    void setBaud(int bridge, int value);
    void setParity(int bridge, int value);
    void setDataBits(int bridge, int value);
    void setInterval(int bridge, int value);
    void setActive(int bridge, int value);
    // The bridge opens its port again at its next pass, when the bridges run.
    void requestReopen(int bridge);

    SerialIOController* controller();
    uint32_t flags() const { return flags_.load(); }

private:
    const SerialPortEntry* entry(int bridge) const;
    SerialPortEntry* entry(int bridge);

    const settings::Profile& profile_;
    MessageProcessor& bus_;
    SonarSerialPath& sonar_;
    SerialPortOpener& ports_;
    const SerialIOController::ThreadMode mode_;
    std::array<SerialPortEntry, SerialIOController::kBridges> entries_;
    // Each bridge's values at its last (re)open (user-interface thread).
    std::array<SerialPortEntry::OpenValues, SerialIOController::kBridges> opened_;
    std::atomic<uint32_t> flags_{0};
    std::mutex controllerMutex_;
    std::unique_ptr<SerialIOController> controller_;
};

}  // namespace qv

#pragma once
// What the own-format start records and playback need of their neighbours: the cached system
// information, the bathymetry state (array records and the processing parameters in force)
// and the navigation settings with their offsets. The program wiring plugs the real stores in.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "navigation/settings/NavSettings.h"

namespace qv {

// The cached SystemInfoMessages (type 182): a live copy from the sonar and a copy read from a
// played file, with a change count that every store and clear raises.
class SystemInfoRecords {
public:
    virtual ~SystemInfoRecords() = default;
    virtual int32_t changeCount() const = 0;
    // A copy of the whole message to record: the live one while no file plays back, else the
    // played one. Null when there is none.
    virtual SonarMessagePtr copyForRecording(bool playback) const = 0;
    // Keeps a copy when the message is a SystemInfoMessage with a marker and at least a
    // 64-byte body; the caller keeps its message.
    virtual void storePlayback(const SonarMessage& message) = 0;
    virtual void clearPlayback() = 0;
};


// The topside bathymetry state as recording and playback use it. The caller keeps the
// messages it passes in; the copies handed out are the caller's.
class BathyRecordsState {
public:
    virtual ~BathyRecordsState() = default;
    virtual SonarMessagePtr copyArrayInformationMessage() const = 0;
    // side 0 or 1; null for any other side or when none is stored.
    virtual SonarMessagePtr copyCalibrationMessage(int side) const = 0;
    // The ProcessingParameterBlock in force.
    virtual ProcessingParameterBlock processingParameters() const = 0;
    // Array records read from a played file are taken again after this.
    virtual void clearSonarArrayFlags() = 0;
    virtual bool takeArrayInformation(const SonarMessage& message) = 0;
    virtual bool takeArrayCalibration(const SonarMessage& message) = 0;
};

// The navigation settings block in force: copied out whole, changed in one call.
class NavSettingsAccess {
public:
    virtual ~NavSettingsAccess() = default;
    virtual NavSettings getSettings() const = 0;
    virtual void updateSettings(const std::function<void(NavSettings&)>& change) = 0;
};

// NavSettingsAccess over any object with the same two calls (the navigation input).
template <class Navigation>
class NavSettingsOf final : public NavSettingsAccess {
public:
    explicit NavSettingsOf(Navigation& navigation) : navigation_(navigation) {}
    NavSettings getSettings() const override { return navigation_.getSettings(); }
    void updateSettings(const std::function<void(NavSettings&)>& change) override {
        navigation_.updateSettings(change);
    }

private:
    Navigation& navigation_;
};

}  // namespace qv

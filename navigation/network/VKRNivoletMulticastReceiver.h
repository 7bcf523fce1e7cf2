#pragma once
// The multicast sensor receiver of the ice-profiling edition: joins the customer's sensor
// system's multicast group and turns each JSON datagram's "Pressure" (decibars),
// "Temperature" (degrees Fahrenheit), "Sound Speed" (feet per second) and "Sensor Depth"
// (feet) into a PressureSensorMessage (2060) in the system's units, posted on the
// sonarInputBus as sensor input. Configuration management runs it only on the models that
// have it.
//
// Settings: section "VKRNivoletMulticastReceiver", "Address" (the group, default
// "224.1.1.1") and "Port" (default 5007).

#include <optional>
#include <string>
#include <string_view>

#include "common/messages/SonarMessage.h"
#include "common/sensors/SensorValueMessages.h"
#include "core/config/Subsystem.h"
#include "navigation/network/SensorEndpoint.h"

namespace qv {

class MessageProcessor;
class ProgramClock;

namespace net {
class RefusalLog;
}
namespace settings {
class Profile;
}

// The body of one datagram's message (time and source fields left to the caller), or none:
// the text (up to its first NUL) must be exactly one JSON object whose four members are
// numbers that convert into the 32-bit fields. Never throws.
std::optional<PressureSensorUdpBody> nivoletPressureBody(std::string_view text);

class VKRNivoletMulticastReceiver final : public config::Subsystem {
public:
    static constexpr const char* kSection = "VKRNivoletMulticastReceiver";
    static constexpr const char* kDefaultAddress = "224.1.1.1";
    static constexpr int kDefaultPort = 5007;
    static constexpr size_t kMaxAddress = SensorEndpoint::kMaxAddress;

    // The profile, the bus and the clock must outlive the receiver.
    VKRNivoletMulticastReceiver(const settings::Profile& profile, MessageProcessor& sonarInputBus, ProgramClock& clock);
    ~VKRNivoletMulticastReceiver() override;
    VKRNivoletMulticastReceiver(const VKRNivoletMulticastReceiver&) = delete;
    VKRNivoletMulticastReceiver& operator=(const VKRNivoletMulticastReceiver&) = delete;

    void loadSettings() override;
    void saveSettings() override;
    // Makes a multicast UDP receiver on the group and port, replacing a running one.
    void start() override;
    void stop() override;

    // The datagram handler (receiver thread): the text and its length + 1 (not used). False
    // for one that gives no reading (not posted; said through the refusal log).
    bool onDatagram(const char* text, int lengthPlusOne);
    // The program's log of what its ports turn away; set before start.
    void setRefusals(net::RefusalLog* refusals) { endpoint_.setRefusals(refusals); }

    std::string address() const { return endpoint_.address(); }
    int port() const { return endpoint_.port(); }
    void setAddress(std::string address) { endpoint_.setAddress(std::move(address)); }
    void setPort(int port) { endpoint_.setPort(port); }
    // The local interface the group is joined on (default any); where the group must stay on
    // one interface (loopback in tests).
    void setMembershipInterface(std::string address) { endpoint_.setMembershipInterface(std::move(address)); }
    UdpReceiver::State receiverState() const { return endpoint_.state(); }

private:
    const settings::Profile& profile_;
    MessageProcessor& bus_;
    ProgramClock& clock_;

    SensorEndpoint endpoint_{"multicast sensors", kDefaultAddress, kDefaultPort};  // last: its thread uses the above
};

}  // namespace qv

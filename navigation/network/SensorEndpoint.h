#pragma once
// Where a network sensor receiver listens, and its running UDP receiver: the address and port
// of its settings section ("Address", "Port"), and the receiver that start makes on them,
// replacing (and first ending) one that ran. A port that cannot be had is said once on
// stderr, naming what listens there.
//
// Threads: the settings and the receiver are guarded; start and stop belong to the thread
// that runs the program's start-up and shutdown.

#include <memory>
#include <mutex>
#include <string>

#include "core/net/UdpReceiver.h"

namespace qv {

namespace settings {
class Profile;
}

class SensorEndpoint {
public:
    static constexpr size_t kMaxAddress = 199;

    // what: how the reports name the input ("survey sentences").
    SensorEndpoint(std::string what, std::string defaultAddress, int defaultPort);
    ~SensorEndpoint() { stop(); }
    SensorEndpoint(const SensorEndpoint&) = delete;
    SensorEndpoint& operator=(const SensorEndpoint&) = delete;

    void load(const settings::Profile& profile, const char* section);
    void save(const settings::Profile& profile, const char* section) const;

    // A receiver on the address and port; one that cannot be made leaves what ran before.
    void start(bool multicast, UdpReceiver::ReceiveFunction receive);
    void stop();
    // Stopped when none runs.
    UdpReceiver::State state() const;

    std::string address() const;
    int port() const;
    // Cut to 199 characters.
    void setAddress(std::string address);
    void setPort(int port);
    // The local interface a multicast group is joined on (default any).
    void setMembershipInterface(std::string address);

private:
    const std::string what_;
    const std::string defaultAddress_;
    const int defaultPort_;

    mutable std::mutex settingsMutex_;
    std::string address_;
    int port_;
    std::string membershipInterface_ = "0.0.0.0";

    mutable std::mutex receiverMutex_;
    std::unique_ptr<UdpReceiver> receiver_;
};

}  // namespace qv

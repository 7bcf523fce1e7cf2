#pragma once
// Where a network sensor receiver listens, and its running UDP receiver: the address and port
// of its settings section ("Address", "Port"), and the receiver that start makes on them,
// replacing (and first ending) one that ran. A port that cannot be had is said once on
// stderr, naming what listens there. A datagram the receiver does not read is said through
// the program's refusal log (one line per port a minute, naming the sender), as the TCP ports
// say what they turn away.
//
// Threads: the settings and the receiver are guarded; start and stop belong to the thread
// that runs the program's start-up and shutdown.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/net/UdpReceiver.h"

namespace qv {

namespace net {
class RefusalLog;
}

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

    // Reads one datagram (length + 1, the bytes followed by a NUL) on the receiver's thread;
    // false when it is none the receiver reads.
    using Take = std::function<bool(int lengthPlusOne, const char* data)>;

    // Where a datagram not read is said (the program's; none: not said). Set before start;
    // the log must outlive the endpoint.
    void setRefusals(net::RefusalLog* refusals);
    // A receiver on the address and port; one that cannot be made leaves what ran before.
    void start(bool multicast, Take take);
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
    net::RefusalLog* refusals_ = nullptr;

    mutable std::mutex receiverMutex_;
    std::unique_ptr<UdpReceiver> receiver_;
};

}  // namespace qv

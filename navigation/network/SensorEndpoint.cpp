/*
 * Keeps the listening address and port of a network input and runs one UDP receiver on them.
 * Settings and receiver have a mutex each, and no method holds both at once. Starting works on a
 * copy of the settings, so changes made while a receiver runs take effect only at the next start.
 * Datagrams go from the receiver's thread to the caller's function, and those it rejects go to the
 * refusal log if one is set.
 */
#include "navigation/network/SensorEndpoint.h"

#include <cstdio>
#include <utility>

#include "common/net/RefusalLog.h"
#include "common/settings/ProfileSection.h"

namespace qv {

SensorEndpoint::SensorEndpoint(std::string what, std::string defaultAddress, int defaultPort)
    : what_(std::move(what)),
      defaultAddress_(std::move(defaultAddress)),
      defaultPort_(defaultPort),
      address_(defaultAddress_),
      port_(defaultPort) {}

// Goes through the setters, so an overlong address is cut here too. The port is stored as read;
// its range is checked in start.
void SensorEndpoint::load(const settings::Profile& profile, const char* section) {
    settings::ProfileSection s(profile, section);
    setAddress(s.readString("Address", defaultAddress_));
    setPort(s.readInt("Port", defaultPort_));
}

void SensorEndpoint::save(const settings::Profile& profile, const char* section) const {
    settings::ProfileSection s(profile, section);
    s.writeString("Address", address());
    s.writeInt("Port", port());
}

std::string SensorEndpoint::address() const {
    std::lock_guard lock(settingsMutex_);
    return address_;
}

int SensorEndpoint::port() const {
    std::lock_guard lock(settingsMutex_);
    return port_;
}

void SensorEndpoint::setAddress(std::string address) {
    if (address.size() > kMaxAddress) address.resize(kMaxAddress);
    std::lock_guard lock(settingsMutex_);
    address_ = std::move(address);
}

void SensorEndpoint::setPort(int port) {
    std::lock_guard lock(settingsMutex_);
    port_ = port;
}

void SensorEndpoint::setMembershipInterface(std::string address) {
    std::lock_guard lock(settingsMutex_);
    membershipInterface_ = std::move(address);
}

void SensorEndpoint::setRefusals(net::RefusalLog* refusals) {
    std::lock_guard lock(settingsMutex_);
    refusals_ = refusals;
}

void SensorEndpoint::start(bool multicast, Take take) {
    std::string address, iface;
    int port = 0;
    net::RefusalLog* refusals = nullptr;
    {
        // One hold for all four values, so that they belong together; the lock is free again
        // before the receiver is made.
        std::lock_guard lock(settingsMutex_);
        address = address_;
        iface = membershipInterface_;
        port = port_;
        refusals = refusals_;
    }
    // Checked before the narrowing to uint16_t, which would turn 65537 into port 1. A receiver
    // already running is left as it is.
    if (port < 1 || port > 65535) {
        std::fprintf(stderr, "quorvane: %s: %d is no UDP port\n", what_.c_str(), port);
        return;
    }
    UdpReceiver::Options options;
    options.membershipInterface = iface;
    // Said once, so the operator knows why nothing arrives (the survey systems' port 1001
    // needs the bind capability on Linux).
    options.setupFailed = [what = what_, address, port](const std::string& reason) {
        std::fprintf(stderr, "quorvane: %s: cannot receive on %s UDP port %d (%s)\n", what.c_str(), address.c_str(),
                     port, reason.c_str());
    };
    // A peer that sends what the port does not read (garbage, another system's datagrams)
    // is seen, without a line for each of its datagrams.
    UdpReceiver::ReceiveFunction receive = [take = std::move(take), refusals, port](int lengthPlusOne, const char* data,
                                                                                   const sockaddr_in& from) {
        if (!take(lengthPlusOne, data) && refusals)
            refusals->say(static_cast<uint16_t>(port), net::Refusal::UnknownDatagram, from);
    };
    std::unique_ptr<UdpReceiver> made;
    try {
        // Made before the old receiver is taken out, so an exception here leaves receiver_
        // untouched.
        made = std::make_unique<UdpReceiver>(address, static_cast<uint16_t>(port), multicast, std::move(receive),
                                             std::move(options));
    } catch (const std::exception&) {
        return;
    }
    std::unique_ptr<UdpReceiver> previous;
    {
        std::lock_guard lock(receiverMutex_);
        // Exchanged in one step, so state() sees either the old or the new receiver and no gap
        // between them.
        previous = std::exchange(receiver_, std::move(made));
    }
    // Joined outside the lock.
    previous.reset();
}

void SensorEndpoint::stop() {
    std::unique_ptr<UdpReceiver> running;
    {
        std::lock_guard lock(receiverMutex_);
        running = std::move(receiver_);
    }
    // Ended after the lock is released, so state() need not wait for it. With none running this
    // does nothing, so stop may be called again.
    running.reset();
}

UdpReceiver::State SensorEndpoint::state() const {
    // Held during the call: start and stop take the receiver out under this lock, so it cannot be
    // destroyed while its state is read.
    std::lock_guard lock(receiverMutex_);
    return receiver_ ? receiver_->state() : UdpReceiver::State::Stopped;
}

}  // namespace qv

#pragma once
// The three buses and the two sonar links, until the network manager that owns them joins
// the program; it replaces this class (same calls: the buses, createSonarLinks, stop).
// Reads the two sonar connections from the settings profile: sections
// "MessageSonarCommand" and "MessageSonarData", keys "HostName" and "Port"; "Message" /
// "EnableNetworkIO" switches the links off. Playback-only systems make no links.

#include <memory>

#include "core/bus/MessageProcessor.h"

namespace qv {

namespace net {
class NetworkIO;
}

class InterimSonarLinks {
public:
    InterimSonarLinks();
    ~InterimSonarLinks();  // links first, then the buses

    MessageProcessor& commandBus() { return commandBus_; }
    MessageProcessor& sonarInputBus() { return sonarInputBus_; }
    MessageProcessor& displayBus() { return displayBus_; }

    // Starts the buses (once) and makes the links the settings ask for.
    void createSonarLinks(int systemType);
    // sonarInputBus, displayBus, commandBus.
    void stopBuses();
    bool linksMade() const { return command_ != nullptr; }

private:
    MessageProcessor commandBus_{"commandBus"};
    MessageProcessor sonarInputBus_{"sonarInputBus"};
    MessageProcessor displayBus_{"displayBus"};
    std::unique_ptr<net::NetworkIO> command_;
    std::unique_ptr<net::NetworkIO> data_;
};

}  // namespace qv

/*
 * Starts the three buses and, where the settings allow it, connects a command link to the command
 * bus and a data link to the sonar input bus. The links hold pointers to the buses, so they have
 * to go before the buses do. The buses run even when no link is made.
 */
#include "apps/quorvane/InterimSonarLinks.h"

#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileSection.h"
#include "core/net/ConnectionSettings.h"
#include "core/net/NetworkIO.h"
#include "core/net/SonarLinkSettings.h"

namespace qv {

namespace {

// The sizes passed in apply only where the profile has no key of its own. A missing port reads as
// 0, which createSonarLinks takes as no connection.
net::ConnectionSettings readConnection(const char* section, int xmit, int recv, bool noDelay) {
    settings::ProfileSection s(section);
    net::ConnectionSettings c;
    c.hostName = s.readString("HostName", "127.0.0.1");
    c.port = s.readInt("Port", 0);
    c.xmitSize = s.readInt("XmitSize", xmit);
    c.recvSize = s.readInt("RecvSize", recv);
    c.noDelay = noDelay;
    return c;
}

}  // namespace

InterimSonarLinks::InterimSonarLinks() = default;

InterimSonarLinks::~InterimSonarLinks() {
    // The links are reset by hand because this body runs before the members are destroyed;
    // otherwise the buses would stop while the links still used them.
    command_.reset();
    data_.reset();
    stopBuses();
}

void InterimSonarLinks::createSonarLinks(int systemType) {
    commandBus_.start();
    sonarInputBus_.start();
    displayBus_.start();
    // Links that exist are kept, so a second call neither replaces them nor reads their settings
    // again.
    if (command_ || systemType == 0) return;
    if (settings::ProfileSection("Message").readInt("EnableNetworkIO", 1) == 0) return;
    net::ConnectionSettings command = readConnection("MessageSonarCommand", 2000, 4000, true);
    net::ConnectionSettings data = readConnection("MessageSonarData", 1000, 500000, false);
    // One port of 0 or less is enough to make neither link, so linksMade() can judge by the
    // command link alone.
    if (command.port <= 0 || data.port <= 0) return;

    settings::ProfileSection network(net::SonarLinkSettings::kSection);
    const net::SonarLinkSettings linkSettings = net::SonarLinkSettings::load(network);
    command_ = std::make_unique<net::NetworkIO>(0);
    command_->configure(&commandBus_, MessageSourceSonarCommand, command, linkSettings);
    command_->setTimeSync(settings::ProfileSection("Message").readInt("EnableTimeSync", 1) != 0);
    command_->open(&commandBus_);
    data_ = std::make_unique<net::NetworkIO>(1);
    data_->configure(&sonarInputBus_, MessageSourceSonarData, data, linkSettings);
    data_->open(nullptr);
}

void InterimSonarLinks::stopBuses() {
    sonarInputBus_.stop();
    displayBus_.stop();
    commandBus_.stop();
}

}  // namespace qv

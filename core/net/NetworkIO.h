#pragma once
// One TCP connection to the sonar (SonarCommand or SonarData), run by the socket manager.
// Every message received goes on the link's bus with the link's MessageSource; the command
// link also observes the commandBus and sends the sonar every message on it that it did
// not post itself. The link keeps itself alive with keep-alives and, with time
// synchronisation on, takes part in the time exchange with the sonar.
//
// The network manager creates the pair:
//     settings::ProfileSection network(SonarLinkSettings::kSection);
//     SonarLinkSettings linkSettings = SonarLinkSettings::load(network);
//     NetworkIO command(socketManager, linkTime, commandState);
//     command.configure(&commandBus, MessageSourceSonarCommand, settings.sonarCommand, linkSettings);
//     command.setTimeSync(enableTimeSync);
//     command.open(&commandBus);                 // observes the commandBus for outgoing commands
//     NetworkIO data(socketManager, linkTime, dataState);
//     data.configure(&sonarInputBus, MessageSourceSonarData, settings.sonarData, linkSettings);
//     data.open(nullptr);

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/messages/MessageQueue.h"
#include "core/bus/MessageObserver.h"
#include "common/net/ConnectionSettings.h"
#include "core/net/SonarLinkSettings.h"

namespace qv {
class MessageProcessor;
}

namespace qv::net {

class SocketIO;
class SocketManager;
class SocketMessageHandler;
class SonarLinkTime;
class SonarSocketMessageHandler;
struct LinkStateBlock;

class NetworkIO final : public MessageObserver {
public:
    enum LinkState : int { NeverConnected = 0, Down = 1, Up = 2 };

    // index 0..3 chooses the link state block (others: none).
    // The state block is the link's own, reset here; all three must outlive the link.
    NetworkIO(SocketManager& manager, SonarLinkTime& time, LinkStateBlock& state);
    // Closes the socket-manager link (waiting until the manager has let go of it), leaves
    // the observed bus and frees what is still queued.
    ~NetworkIO() override;
    NetworkIO(const NetworkIO&) = delete;
    NetworkIO& operator=(const NetworkIO&) = delete;

    // Set by the network manager before open.
    void configure(MessageProcessor* postBus, std::int32_t source, const ConnectionSettings& connection,
                   const SonarLinkSettings& settings = {});
    void setTimeSync(bool on);
    // Called on the socket manager thread each time the link goes down; the wiring gives it
    // what must forget the sonar's live state then (the system information's live copy).
    // Set before open.
    void setLinkDownHook(std::function<void()> hook) { linkDownHook_ = std::move(hook); }

    // Creates the outgoing queue, starts the socket manager, observes observedBus (when
    // given) and creates the link. False when no link could be created (unresolvable
    // host): the link then stays without a connection.
    bool open(MessageProcessor* observedBus);

    // Second pass on the observed bus: queues a copy of every message of another source
    // for the sonar (dropped when the queue is full).
    void process(const SonarMessage* message, std::int32_t source, std::int32_t extra) override;

    int linkState() const { return linkState_.load(); }
    LinkStateBlock* stateBlock() const { return &stateBlock_; }
    SocketIO* link() const { return link_; }
    std::int32_t source() const { return source_; }
    std::uint32_t queuedForSonar() const;
    // The socket-manager callbacks of this link (to run it over a socket of the caller's).
    SocketMessageHandler& handler();

private:
    friend class SonarSocketMessageHandler;

    SocketManager& manager_;
    SonarLinkTime& time_;
    std::atomic<int> linkState_{NeverConnected};
    MessageProcessor* postBus_ = nullptr;
    std::int32_t source_ = 0;
    ConnectionSettings connection_;
    SonarLinkSettings settings_;
    LinkStateBlock& stateBlock_;
    std::unique_ptr<MessageQueue> outgoing_;
    MessageProcessor* observedBus_ = nullptr;
    SocketIO* link_ = nullptr;
    std::unique_ptr<SonarSocketMessageHandler> handler_;
    std::atomic<bool> timeSync_{false};
    std::function<void()> linkDownHook_;
};

}  // namespace qv::net

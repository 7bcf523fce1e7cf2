/*
 * Ties one sonar connection to the program's message buses. configure must come before open, which
 * builds the queue, joins the observed bus and then creates the socket link around handler_.
 * Messages seen on the observed bus arrive in process, are copied into outgoing_ and wake the
 * socket manager so that the link can pick them up.
 */
#include "core/net/NetworkIO.h"

#include "core/bus/MessageProcessor.h"
#include "core/net/LinkStateBlock.h"
#include "core/net/SocketIO.h"
#include "core/net/SocketManager.h"
#include "core/net/SonarLinkTime.h"
#include "core/net/SonarSocketMessageHandler.h"

namespace qv::net {

NetworkIO::NetworkIO(SocketManager& manager, SonarLinkTime& time, LinkStateBlock& state)
    : manager_(manager), time_(time), stateBlock_(state) {
    stateBlock_.reset();
    handler_ = std::make_unique<SonarSocketMessageHandler>(*this);
}

NetworkIO::~NetworkIO() {
    // The link goes first because it was given a raw pointer to handler_; the bus is left before
    // outgoing_ is freed because process posts into that queue.
    if (link_) manager_.closeLink(link_);
    link_ = nullptr;
    if (observedBus_) observedBus_->removeObserver(this);
    handler_.reset();
    outgoing_.reset();  // frees what is still queued
}

void NetworkIO::configure(MessageProcessor* postBus, std::int32_t source, const ConnectionSettings& connection,
                          const SonarLinkSettings& settings) {
    postBus_ = postBus;
    source_ = source;
    connection_ = connection;
    settings_ = settings;
}

void NetworkIO::setTimeSync(bool on) {
    timeSync_.store(on);
    handler_->setTimeSync(on);
}

bool NetworkIO::open(MessageProcessor* observedBus) {
    if (connection_.queueSize > 0) outgoing_ = MessageQueue::create(static_cast<std::uint32_t>(connection_.queueSize));
    manager_.start();
    if (observedBus) {
        observedBus_ = observedBus;
        observedBus_->addObserver(this);
    }
    link_ = manager_.createClientLink(connection_.hostName, static_cast<std::uint16_t>(connection_.port),
                                      connection_.xmitSize, connection_.recvSize, handler_.get(),
                                      settings_.reconnectIntervalMs, 0);
    if (!link_) return false;
    // One setting serves as both times: at 3000 ms the keep-alive falls due after just over 3 s of
    // silence, and the link is given up after 3 s more.
    link_->setAliveTimes(settings_.aliveTimeoutMs, settings_.aliveTimeoutMs);
    if (connection_.noDelay) link_->setNoDelay(true);
    return true;
}

void NetworkIO::process(const SonarMessage* message, std::int32_t source, std::int32_t extra) {
    // outgoing_ is null before open and when queueSize was 0 or less; the message is then dropped.
    if (!message || source == source_ || !outgoing_) return;
    SonarMessagePtr copy = copyMessage(*message);
    if (!copy) return;
    // Measured before copy is moved into the queue.
    auto length = static_cast<std::int32_t>(copy->wireBytes().size());
    // A full queue refuses the copy, which is then freed here: the message is not sent.
    if (outgoing_->post(0, length, std::move(copy)) == kQueueOk) manager_.wake();
}

std::uint32_t NetworkIO::queuedForSonar() const { return outgoing_ ? outgoing_->count() : 0; }

}  // namespace qv::net

namespace qv::net {

SocketMessageHandler& NetworkIO::handler() { return *handler_; }

}  // namespace qv::net

#pragma once
// The thread of one topside command connection: it listens for a peer, reads its requests
// and hands them to the link's handlers, writes their answers, and sends the peer the replies
// and notices that the control processor queued for the link. Three kinds share this loop:
// the standard topside link (its requests' session byte becomes link + 1, so that what a
// handler forwards to the sonar comes back to this link; the default channels are requested
// when a peer connects; the sonar's canned session 250 is never sent), the embedded link of
// the embedded models and the sub-bottom interface on link 1 (neither rewrites the session
// nor requests channels; they send only queued replies and notices).
//
// A thread loop around step(), which a test may call directly.

#include <cstdint>

#include "common/messages/MessageQueue.h"
#include "common/net/ConnectionSettings.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"
#include "core/topside/TopsideInterfaces.h"

namespace qv::topside {

class TopsideLinks;
class TopsideState;

enum class CommandLinkKind { Topside, Embedded, SubBottomInterface };

class TopsideCommandLink final : private TopsideAnswer {
public:
    static constexpr int kReceiveBufferSize = 32768;
    static constexpr int kReplyBodyLimit = 3640;
    static constexpr int kWriteTimeoutMs = 20000;
    static constexpr int kQueueWaitMs = 50;
    static constexpr int kIdleChecksEvery = 16;
    static constexpr int64_t kFailurePauseMs = 100;
    static constexpr int64_t kEndPauseMs = 50;

    TopsideCommandLink(TopsideLinks& links, int link, CommandLinkKind kind, TopsideRequestDispatch& dispatch,
                       MessageQueue* controlQueue, net::ConnectionSettings connection, bool externalTopside);
    TopsideCommandLink(const TopsideCommandLink&) = delete;
    TopsideCommandLink& operator=(const TopsideCommandLink&) = delete;

    // The thread body: begin, step until the stop flag, finish.
    void run();
    void begin();
    void step();
    void finish();

private:
    // TopsideAnswer
    void notice(uint16_t type, uint8_t subsystem, int32_t code, uint8_t channel) override;
    void reply(uint16_t type, uint8_t subsystem, std::span<const uint8_t> body, uint8_t channel) override;
    bool answered() const override { return answerLength_ != 0; }

    void handleRequest(int length);
    void sendQueued();
    bool sendsQueued(const SonarMessage& message) const;
    void markConnected();
    void markDisconnected();
    void dropConnection(bool countDrop, int64_t pauseMs);

    TopsideLinks& links_;
    TopsideState& state_;
    const int link_;
    const CommandLinkKind kind_;
    TopsideRequestDispatch& dispatch_;
    MessageQueue* const controlQueue_;
    const net::ConnectionSettings connection_;
    TopsideLinkContext context_;

    net::ESocket socket_;
    net::FramedMessageReader reader_{kReceiveBufferSize};
    SonarMessagePtr notice_;
    SonarMessagePtr reply_;
    uint8_t sequence_ = 0;
    int answerLength_ = 0;    // bytes of the answer written for this request, 0: none
    int answerResult_ = 0;    // what the write returned
    int idle_ = 0;
};

}  // namespace qv::topside

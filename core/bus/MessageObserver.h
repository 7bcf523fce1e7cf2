#pragma once
// The base of every bus consumer. A bus calls its observers on the bus's own worker thread,
// one message at a time, in three passes: preProcess of every observer, then process of
// every observer, then postProcess of every observer, each pass in registration order.
// During an idle pass every call gets message null, source MessageSourceIdle (-1), extra 0.
//
// The bus owns the message and frees it after the third pass: an observer that keeps or
// forwards a message copies it (copyMessage). preProcess may amend the message in place so
// that later observers read the amended values (the navigation merge fills the ping header
// there); the later passes get it read-only.
//
// One observer of a bus may be its taker (MessageProcessor::addObserver with
// ObserverRole::Taker), the one that passes the stream on to another bus: instead of its
// postProcess it gets takeOver, with the message itself, once every other observer's third
// pass is done. Nobody else reads the message after that, so the taker may change it and post
// it on without a copy. The idle pass reaches it through postProcess as usual.

#include <cstdint>

#include "common/messages/SonarMessage.h"

namespace qv {

class MessageObserver {
public:
    virtual ~MessageObserver() = default;

    virtual void preProcess(SonarMessage* message, int32_t source, int32_t extra) {}
    virtual void process(const SonarMessage* message, int32_t source, int32_t extra) {}
    virtual void postProcess(const SonarMessage* message, int32_t source, int32_t extra) {}
    // The taker's third pass (see above); it owns the message from now on. By default it
    // looks at it as postProcess does and lets it go.
    virtual void takeOver(SonarMessagePtr message, int32_t source, int32_t extra) {
        postProcess(message.get(), source, extra);
    }
    // Called once when the bus worker ends, before the bus forgets its observers.
    virtual void stop() {}
};

}  // namespace qv

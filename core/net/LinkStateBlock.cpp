/*
 * Advances the transition count only when its parity must change, so a repeated markUp or markDown
 * adds nothing.
 */
#include "core/net/LinkStateBlock.h"

namespace qv::net {

void LinkStateBlock::markUp() {
    if ((transitions.load() & 1) == 0) transitions.fetch_add(1);
}

void LinkStateBlock::markDown() {
    if ((transitions.load() & 1) != 0) transitions.fetch_add(1);
}

void LinkStateBlock::reset() {
    messagesReceived.store(0);
    messagesSent.store(0);
    timeSyncWord.store(0);
    // The count is not cleared: 5 becomes 6, 6 stays.
    markDown();
}

}  // namespace qv::net

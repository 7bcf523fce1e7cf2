#pragma once
// The hook a bus runs on each message before its observers see it.

#include <cstdint>

#include "common/messages/SonarMessage.h"

namespace qv {

// Replaces a message before the observers see it (a compact data message is rebuilt into a
// full one) or amends it in place (a ping without a time gets one from its date fields).
// Returns the replacement, or null to pass the (possibly amended) message on. Runs on the
// bus worker thread.
class MessagePreprocessor {
public:
    virtual ~MessagePreprocessor() = default;
    virtual SonarMessagePtr preprocess(SonarMessage& message, int32_t source) = 0;
};

}  // namespace qv

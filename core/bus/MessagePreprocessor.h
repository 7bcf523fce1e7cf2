#pragma once
// The hook a bus runs on each message before its observers see it.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "common/messages/SonarMessage.h"

namespace qv {

// What the hook decided about one message:
//   keep (default, or nullptr): the observers see the posted message, amended in place or not;
//   a replacement:             the observers see it instead and the posted block is freed;
//   dropped():                 no observer sees anything and the posted block is freed (a
//                              message whose contents cannot be rebuilt safely).
struct PreprocessResult {
    PreprocessResult() = default;
    PreprocessResult(std::nullptr_t) {}
    PreprocessResult(SonarMessagePtr rebuilt) : replacement(std::move(rebuilt)) {}
    static PreprocessResult dropped() {
        PreprocessResult result;
        result.drop = true;
        return result;
    }

    SonarMessagePtr replacement;
    bool drop = false;
};

// Replaces a message before the observers see it (a compact data message is rebuilt into a
// full one), amends it in place (a ping without a time gets one from its date fields), or
// drops it. Runs on the bus worker thread; the three buses may run one hook at the same time.
class MessagePreprocessor {
public:
    virtual ~MessagePreprocessor() = default;
    virtual PreprocessResult preprocess(SonarMessage& message, int32_t source) = 0;
};

}  // namespace qv

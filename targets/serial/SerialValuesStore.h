#pragma once
// The current serial values: the TID name and number the serial port received last and the
// PEE values. The serial thread writes them and the user-interface thread reads them, under
// a lock; a received TID waits here until the user-interface thread takes it into [Main].

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "targets/model/TargetRecord.h"
#include "targets/serial/SerialSentences.h"

namespace qv::glimmark {

class SerialValuesStore {
public:
    explicit SerialValuesStore(std::string tidName) : tidName_(std::move(tidName)) {}

    void setTid(const TidSentence& tid);
    void setPee(const PeeSentence& pee);
    // What a new target starts with.
    SerialValues current() const;
    // The TID received since the last call, if any.
    std::optional<TidSentence> takeTid();

private:
    mutable std::mutex mutex_;
    std::string tidName_;
    std::array<float, 3> pee_{};
    std::optional<TidSentence> pendingTid_;
};

}  // namespace qv::glimmark

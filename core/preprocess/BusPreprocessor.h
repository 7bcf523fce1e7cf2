#pragma once
// The pre-processing every bus applies before its observers see a message:
//   - compact data (84, 85) and data messages with coded samples (80, 82) are rebuilt into
//     full messages with plain samples; one that cannot be rebuilt safely (coded samples
//     shorter than announced, unknown code) is dropped and counted;
//   - a ping (80) without a time gets it from its date fields, in place;
//   - the bathymetry engine's status records (3060, 3061, 3062 of their exact sizes) go to
//     the EngineStatusReceiver, when one is plugged in; they pass on to the observers too.
//
// The displayBus carries copies of what the sonarInputBus has already pre-processed, and
// messages made here: it runs `forwardedCopies()`, which does the same but hands no status on,
// so each status the engine sends reaches the records once.
//
// One instance serves all three buses and may run on their workers at the same time: it
// keeps no state of its own besides the receiver pointer and counters, all atomic.

#include <atomic>
#include <cstdint>

#include "core/bus/MessagePreprocessor.h"
#include "core/preprocess/EngineStatusReceiver.h"

namespace qv {

// When the memory for a rebuilt message cannot be had the program ends with this code.
inline constexpr int kRebuildOutOfMemoryExitCode = -1900;

class BusPreprocessor final : public MessagePreprocessor {
public:
    PreprocessResult preprocess(SonarMessage& message, int32_t source) override;

    // The pre-processing for a bus whose status records were handed on where they entered.
    MessagePreprocessor& forwardedCopies() { return forwarded_; }

    // Not owned; it must outlive its use by the buses. Null: the status records are not handed on.
    void setEngineStatusReceiver(EngineStatusReceiver* receiver) { receiver_.store(receiver); }

    uint64_t rebuiltCount() const { return rebuilt_.load(); }
    uint64_t droppedCount() const { return dropped_.load(); }

private:
    class Forwarded final : public MessagePreprocessor {
    public:
        explicit Forwarded(BusPreprocessor& owner) : owner_(owner) {}
        PreprocessResult preprocess(SonarMessage& message, int32_t /*source*/) override {
            return owner_.run(message, false);
        }

    private:
        BusPreprocessor& owner_;
    };

    PreprocessResult run(SonarMessage& message, bool handOver);
    void handOverStatus(const SonarMessage& message);

    Forwarded forwarded_{*this};

    std::atomic<EngineStatusReceiver*> receiver_{nullptr};
    std::atomic<uint64_t> rebuilt_{0};
    std::atomic<uint64_t> dropped_{0};
};

}  // namespace qv

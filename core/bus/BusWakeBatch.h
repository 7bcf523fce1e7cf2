#pragma once
// Hands a burst of messages to the buses with one wake of each worker. While a batch lives on
// a thread, what that thread posts to a bus (MessageProcessor::postMessage) is queued without
// waking the bus's worker; the batch wakes each bus it posted to when flush() runs and when it
// ends. A worker woken for every 30 kB ping costs a trip through the scheduler per message (on
// a busy core, a switch to it and back); woken once for a burst, it takes the burst in one go.
//
// The socket manager holds one over each pass (everything its links read in the pass), and each
// bus worker over its run, flushed whenever its own queue runs empty and every kFlushEvery
// messages, so what it hands on waits at most that long. Batches on one thread nest: an inner
// one wakes nothing itself and leaves its buses to the outer one.

#include <array>
#include <cstddef>

namespace qv {

class MessageProcessor;

class BusWakeBatch {
public:
    static constexpr int kFlushEvery = 16;

    BusWakeBatch();
    ~BusWakeBatch();  // flushes
    BusWakeBatch(const BusWakeBatch&) = delete;
    BusWakeBatch& operator=(const BusWakeBatch&) = delete;

    // Wakes the workers of the buses posted to since the last flush.
    void flush();

    // The batch of this thread (the outermost), or null. For MessageProcessor::postMessage.
    static BusWakeBatch* current();
    // A quiet post reached this bus; false when the batch cannot hold another bus (the caller
    // then wakes the worker at once).
    bool note(MessageProcessor* bus);

private:
    static constexpr std::size_t kBuses = 8;
    std::array<MessageProcessor*, kBuses> buses_{};
    std::size_t count_ = 0;
    bool outermost_ = false;
};

}  // namespace qv

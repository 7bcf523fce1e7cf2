#pragma once
// The engine's three links to the main program and its output path. start() loads nothing:
// the caller passes the settings (loadEngineLinkSettings) and where received messages go.
// postEngineOutput is the one way results leave the engine; it works from any thread and,
// once the links have stopped, frees what it is given.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/EngineOutput.h"
#include "engine/core/QueueThread.h"
#include "engine/core/WorkerPool.h"
#include "engine/links/EngineLink.h"
#include "engine/links/EngineLinkSettings.h"
#include "engine/links/SocketStates.h"

namespace qv::engine {

class EngineLinks final : public EngineOutput {
public:
    static constexpr uint32_t kOutputQueueCapacity = 2048;
    static constexpr uint32_t kControlOutputQueueCapacity = 16;

    EngineLinks() = default;
    ~EngineLinks() override;
    EngineLinks(const EngineLinks&) = delete;
    EngineLinks& operator=(const EngineLinks&) = delete;

    // Makes the output and control-output queues, then starts the data input, control and
    // data output threads in this order. When a queue cannot be made or a thread cannot start,
    // stop() runs at once and false is returned.
    bool start(const std::array<EngineLinkSettings, kEngineLinkCount>& settings, WorkerPool& workers,
               QueueThread& controlQueue);
    // Stops the three threads, then destroys both queues (what is still queued is freed).
    void stop();

    int postEngineOutput(SonarMessagePtr message) override;

    SocketStates& states() { return states_; }
    const SocketStates& states() const { return states_; }
    // Entries waiting on the output queue (0 once stopped).
    uint32_t outputQueued() const;
    // Passes a link's thread has completed (tests wait on it instead of sleeping).
    uint64_t passes(EngineLinkKind kind) const { return passes_[static_cast<size_t>(kind)].load(); }

private:
    std::shared_ptr<MessageQueue> outputQueue() const;

    SocketStates states_;
    mutable std::mutex queueMutex_;
    std::shared_ptr<MessageQueue> output_;
    std::unique_ptr<MessageQueue> controlOutput_;
    std::atomic<bool> stopFlag_{false};
    std::array<std::unique_ptr<EngineLink>, kEngineLinkCount> links_;
    std::array<std::thread, kEngineLinkCount> threads_;
    std::array<std::atomic<uint64_t>, kEngineLinkCount> passes_{};
};

}  // namespace qv::engine

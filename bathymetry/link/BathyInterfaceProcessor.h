#pragma once
// The observer on the sonarInputBus that feeds the bathymetry engine: it queues every
// interferometric ping (subsystems 40..42, while processing is on) and the auxiliary sensor
// messages for the data output link, follows the pings' centre frequency to choose the
// frequency band, keeps the TVG bytes of the processing block in line with their source, and
// on a BathyResetMessage (a played file starts) has the engine reset.
//
// Made by the engine link when the bathymetry state first starts: it starts the link threads
// (or, on the remote topside types, only the status poller), registers on the sonarInputBus
// and makes its displayBus partner. It leaves the bus before it goes.

#include <cstdint>
#include <memory>

#include "core/bus/MessageObserver.h"

namespace qv {

class BathyEngineLink;
class BathyInterfaceProcessorPost;
class MessageProcessor;

class BathyInterfaceProcessor final : public MessageObserver {
public:
    static constexpr int64_t kRetryMs = 50;

    explicit BathyInterfaceProcessor(BathyEngineLink& link);
    ~BathyInterfaceProcessor() override;
    BathyInterfaceProcessor(const BathyInterfaceProcessor&) = delete;
    BathyInterfaceProcessor& operator=(const BathyInterfaceProcessor&) = delete;

    void process(const SonarMessage* message, int32_t source, int32_t extra) override;
    // The bus stops: so does the link.
    void stop() override;

    BathyInterfaceProcessorPost* post() const { return post_.get(); }
    int32_t inputKind() const { return inputKind_; }

private:
    void takePing(const SonarMessage& message, bool reevaluate);
    // Queues a copy for the engine; while the queue is full the same copy is offered again
    // every kRetryMs, as long as the link is up.
    void forward(const SonarMessage& message);

    BathyEngineLink& link_;
    MessageProcessor* bus_ = nullptr;  // registered on
    std::unique_ptr<BathyInterfaceProcessorPost> post_;
    int32_t inputKind_ = -1;  // 2 live, 1 playback
};

}  // namespace qv

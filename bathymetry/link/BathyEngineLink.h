#pragma once
// The link between the program and its bathymetry engine: three TCP ports the engine connects
// to as a client (BathyCommand, BathyDataIn, BathyDataOut of the network settings), one thread
// each, the 512-entry queue of what goes to the engine, the posting of its results on the
// sonarInputBus, the engine's launch and, on the types whose sonar sits behind another
// topside, the status poller in place of the links. It is the state's processor control: the
// bus observers (BathyInterfaceProcessor and its displayBus partner) are made by the state's
// first start and deleted by its stop.
//
// Stop: the observers leave their buses first, then the threads see the stop flag within one
// pass and are joined; what is still queued is freed. Every wait is on the injectable clock
// and ends early when the link stops.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "bathymetry/link/BathyInterfaceState.h"
#include "bathymetry/link/BathyLinkServices.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "common/messages/MessageQueue.h"
#include "platform/Event.h"

namespace qv {

class BathyControlLink;
class BathyDataOutput;
class BathyDataReader;
class BathyInterfaceProcessor;
class BathyStatusPoller;

class BathyEngineLink final : public BathyProcessorControl {
public:
    static constexpr uint32_t kQueueEntries = 512;
    static constexpr int kPostExit = -304;

    // queueToEngine results.
    static constexpr int kQueued = 0;
    static constexpr int kRefused = -1;    // freed: the link is down, no queue, no marker
    static constexpr int kQueueFull = -2;  // the caller keeps the message and tries again

    explicit BathyEngineLink(const BathyLinkServices& services);
    ~BathyEngineLink() override;
    BathyEngineLink(const BathyEngineLink&) = delete;
    BathyEngineLink& operator=(const BathyEngineLink&) = delete;

    // BathyProcessorControl.
    void createProcessor() override;
    void deleteProcessor() override;
    // Starts the engine unless an engine window is open.
    void launchEngine() override;

    // The queue, then the data reader, data output and control threads: 0 when all run, -1
    // otherwise (nothing left running).
    int startLinkThreads();
    void startStatusPoller();
    // Sets the stop flag and wakes every wait; the threads end within one pass.
    void requestStop();
    // requestStop, then joins the threads.
    void stopThreads();
    bool stopRequested() const { return stop_.load(); }
    bool threadsRunning() const;

    // Takes a copy of one message for the engine when both the control and the data output
    // links are connected: kQueued (the queue owns it), kQueueFull (the caller's pointer still
    // holds it) or kRefused (freed). While the link is down and the engine runs here, a launch
    // is tried now and then.
    int queueToEngine(SonarMessagePtr&& message);
    bool linkUp() const;
    // Posts a result of the engine on the sonarInputBus with MessageSource 7 (8 while a file
    // plays back); the bus's result. A refused message is freed; a stopping bus stops the link.
    int postFromEngine(SonarMessagePtr message);

    // Waits until the output queue made room, at most ms (program clock) or until the stop.
    void waitForRoom(int64_t ms);
    // The data output link took an entry off the queue.
    void roomMade() { room_.set(); }

    // For the link threads.
    void pause(int64_t ms);
    // A pause that the stop does not end (the engine's moment to read its shutdown); at most
    // as long in real time.
    void pauseUnconditionally(int64_t ms);
    std::shared_ptr<MessageQueue> outputQueue() const;
    // Frees what is queued, waiting up to waitMs at a time while entries arrive, then drops
    // the queue.
    void drainOutputQueue(int waitMs);
    // A message of ours for the engine: version 16, session 1, subsystem and channel 0.
    static SonarMessagePtr buildMessage(uint16_t type, uint32_t bodySize);
    // A copy of a received message; the program ends with exitCode when none can be had.
    static SonarMessagePtr copyReceived(const uint8_t* bytes, int length, int exitCode);

    const BathyLinkServices& services() const { return services_; }
    BathyInterfaceState& interfaceState() { return interface_; }
    const BathyInterfaceState& interfaceState() const { return interface_; }
    BathyInterfaceProcessor* processor() const { return processor_.get(); }
    int launchTries() const { return launchTries_.load(); }

private:
    void relaunchIfDue();

    BathyLinkServices services_;
    BathyInterfaceState interface_;
    std::atomic<bool> stop_{false};
    platform::Event stopEvent_{platform::Event::Reset::Manual};
    platform::Event room_{platform::Event::Reset::Automatic};

    mutable std::mutex queueMutex_;
    std::shared_ptr<MessageQueue> queue_;

    std::unique_ptr<BathyControlLink> control_;
    std::unique_ptr<BathyDataReader> reader_;
    std::unique_ptr<BathyDataOutput> output_;
    std::unique_ptr<BathyStatusPoller> poller_;
    std::array<std::thread, 4> threads_;

    std::unique_ptr<BathyInterfaceProcessor> processor_;
    std::atomic<int64_t> nextLaunchMs_{INT64_MIN};
    std::atomic<int> launchTries_{0};
};

}  // namespace qv

/*
 * Owns the threads, queue and stop signals that join the program's buses to the engine.
 * createProcessor builds the observer, whose constructor calls back into startLinkThreads or
 * startStatusPoller. Messages for the engine go from the observer through queueToEngine to the
 * output thread; results come from the reader thread through postFromEngine. Shutdown runs the
 * other way: signal the stop, remove the observer, join the threads, and only then destroy the
 * objects they run on.
 */
#include "bathymetry/link/BathyEngineLink.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "bathymetry/link/BathyControlLink.h"
#include "bathymetry/link/BathyDataOutput.h"
#include "bathymetry/link/BathyDataReader.h"
#include "bathymetry/link/BathyInterfaceProcessor.h"
#include "bathymetry/link/BathyStatusPoller.h"
#include "bathymetry/link/EngineLauncher.h"
#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "core/netmgr/NetworkManager.h"
#include "core/settings/StorageAccess.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"
#include "platform/NamedThread.h"

namespace qv {

namespace {

constexpr uint8_t kEngineSession = 1;
constexpr int64_t kLaunchPauseMs = 100;

}  // namespace

BathyEngineLink::BathyEngineLink(const BathyLinkServices& services) : services_(services) {}

BathyEngineLink::~BathyEngineLink() { deleteProcessor(); }

SonarMessagePtr BathyEngineLink::buildMessage(uint16_t type, uint32_t bodySize) {
    SonarMessagePtr m = makeMessage(type, bodySize, CommandSet);
    if (m) m->header.session = kEngineSession;
    return m;
}

// The length must be at least kMessageHeaderSize, because the unsigned subtraction below would
// wrap for a shorter one. The header is copied out with memcpy, so the bytes need no particular
// alignment.
SonarMessagePtr BathyEngineLink::copyReceived(const uint8_t* bytes, int length, int exitCode) {
    SonarMessageHeader header;
    std::memcpy(&header, bytes, sizeof header);
    SonarMessagePtr copy = makeMessage(
        header, std::span<const uint8_t>(bytes + kMessageHeaderSize, static_cast<size_t>(length) - kMessageHeaderSize));
    if (!copy) platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", exitCode);
    return copy;
}

// --- The processor ---

void BathyEngineLink::createProcessor() {
    if (processor_) return;
    // The old stop must be cleared before the processor is made: its constructor starts the
    // threads, which would otherwise find the stop still set.
    stop_ = false;
    stopEvent_.reset();
    processor_ = std::make_unique<BathyInterfaceProcessor>(*this);
}

void BathyEngineLink::deleteProcessor() {
    // The threads leave their loops first, so an observer retrying a full queue lets go of
    // the bus; then the observers leave their buses and the threads are joined.
    requestStop();
    processor_.reset();
    stopThreads();
}

void BathyEngineLink::launchEngine() {
    if (services_.launcher.engineRunning()) return;
    // An engine just started needs a moment to connect: no relaunch before then.
    nextLaunchMs_ = platform::clock().monotonicMs() + services_.relaunchSpacingMs;
    // Counts attempts, not successes: it is raised before the launcher's result is known.
    launchTries_.fetch_add(1);
    if (services_.launcher.launch()) pauseUnconditionally(kLaunchPauseMs);
}

void BathyEngineLink::relaunchIfDue() {
    // The bus worker never waits for the engine: a try now and then, spaced on the clock.
    const int64_t now = platform::clock().monotonicMs();
    int64_t due = nextLaunchMs_.load();
    // The exchange claims this try, so of two callers that read the same due time only one goes
    // on. With a spacing of 5000 and a due time of 12000, a call at 12500 moves it to 17500. The
    // claim comes before the engineRunning check, which is therefore spaced out too. The initial
    // INT64_MIN makes the first call due at once.
    if (now < due || !nextLaunchMs_.compare_exchange_strong(due, now + services_.relaunchSpacingMs)) return;
    if (services_.launcher.engineRunning()) return;
    launchTries_.fetch_add(1);
    services_.launcher.launch();
}

// --- Threads ---

int BathyEngineLink::startLinkThreads() {
    // A thread counts as running until it is joined, even if its run() has returned, so a restart
    // needs stopThreads first.
    if (threadsRunning()) return 0;
    {
        std::lock_guard lock(queueMutex_);
        queue_ = std::shared_ptr<MessageQueue>(MessageQueue::create(kQueueEntries).release());
        if (!queue_) return -1;
    }
    // All three objects exist before the first thread starts, since each thread reaches its object
    // through these members.
    reader_ = std::make_unique<BathyDataReader>(*this);
    output_ = std::make_unique<BathyDataOutput>(*this);
    control_ = std::make_unique<BathyControlLink>(*this);
    try {
        threads_[0] = platform::startNamedThread("bathyDataReader", [this] { reader_->run(); });
        threads_[1] = platform::startNamedThread("bathyDataOutput", [this] { output_->run(); });
        threads_[2] = platform::startNamedThread("bathyControl", [this] { control_->run(); });
    } catch (const std::system_error&) {
        // Joins the threads that did start. It locks queueMutex_ itself, so it has to run before
        // the lock below is taken. The stop flag stays set until the next createProcessor.
        stopThreads();
        std::lock_guard lock(queueMutex_);
        queue_.reset();
        return -1;
    }
    return 0;
}

void BathyEngineLink::startStatusPoller() {
    if (threads_[3].joinable()) return;
    poller_ = std::make_unique<BathyStatusPoller>(*this);
    threads_[3] = platform::startNamedThread("bathyStatusPoll", [this] { poller_->run(); });
}

void BathyEngineLink::requestStop() {
    // The flag is set before the events, so a thread woken by either one already sees the stop.
    stop_ = true;
    stopEvent_.set();
    room_.set();
}

void BathyEngineLink::stopThreads() {
    requestStop();
    // No link thread may call this, as it would join itself; postFromEngine, which runs on the
    // reader thread, calls only requestStop. queueMutex_ must not be held here either, because the
    // output thread locks it in drainOutputQueue while finishing.
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    control_.reset();
    reader_.reset();
    output_.reset();
    poller_.reset();
    std::lock_guard lock(queueMutex_);
    queue_.reset();
}

bool BathyEngineLink::threadsRunning() const {
    return std::any_of(threads_.begin(), threads_.end(), [](const std::thread& t) { return t.joinable(); });
}

void BathyEngineLink::pause(int64_t ms) {
    // requestStop sets stopEvent_ (manual: it wakes every pausing thread and stays set).
    if (!stop_.load()) platform::waitOnClock(stopEvent_, ms);
}

void BathyEngineLink::waitForRoom(int64_t ms) {
    // requestStop sets room_ too, so the one waiting bus worker wakes for the stop.
    if (!stop_.load()) platform::waitOnClock(room_, ms);
}

void BathyEngineLink::pauseUnconditionally(int64_t ms) {
    // Whichever clock gets there first ends the pause, so a program clock that stands still cannot
    // hold the caller beyond ms of real time.
    const platform::Deadline deadline(ms);
    const auto realEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!deadline.expired() && std::chrono::steady_clock::now() < realEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// --- Queue and posting ---

std::shared_ptr<MessageQueue> BathyEngineLink::outputQueue() const {
    // The caller gets a shared copy, so the queue stays alive while it waits or posts, even if
    // queue_ is reset meanwhile.
    std::lock_guard lock(queueMutex_);
    return queue_;
}

void BathyEngineLink::drainOutputQueue(int waitMs) {
    // The wait works on a copy without the lock held, so outputQueue callers are not blocked while
    // the queue empties.
    std::shared_ptr<MessageQueue> queue = outputQueue();
    if (queue) {
        while (queue->wait(waitMs) == kQueueOk) queue->pop(0);
    }
    std::lock_guard lock(queueMutex_);
    queue_.reset();
}

bool BathyEngineLink::linkUp() const {
    return interface_.connected(BathyLink::Control) && interface_.connected(BathyLink::DataOut) && outputQueue();
}

int BathyEngineLink::queueToEngine(SonarMessagePtr&& message) {
    if (!message) return kRefused;
    std::shared_ptr<MessageQueue> queue = outputQueue();
    if (!queue || !interface_.connected(BathyLink::Control) || !interface_.connected(BathyLink::DataOut)) {
        message.reset();
        // Only traffic for the engine triggers a relaunch, and only when isLocalProcessor gives 1;
        // the message itself is not kept for the new engine.
        if (services_.state.isLocalProcessor() == 1) relaunchIfDue();
        return kRefused;
    }
    if (message->header.marker != kMessageMarker) {
        message.reset();
        return kRefused;
    }
    const int32_t length = static_cast<int32_t>(message->bodySize() + kMessageHeaderSize);
    const int result = queue->post(0, length, std::move(message));
    if (result == kQueueOk) return kQueued;
    // The qualifier is needed: inside this class plain kQueueFull means the member value -2, not
    // the queue's own result code. The message is left untouched here because forward offers the
    // same pointer again.
    if (result == qv::kQueueFull) return kQueueFull;
    message.reset();
    return kRefused;
}

int BathyEngineLink::postFromEngine(SonarMessagePtr message) {
    if (!message) return 1;
    // The playback state is read at posting time, so a result that arrives after playback ended
    // carries the live source.
    const bool playing = services_.storage.getStorageStatus().playbackState == StorageStatus::kPlaybackPlaying;
    const int result = services_.network.sonarInputBus().postMessage(
        std::move(message), playing ? MessageSourceBathyEnginePlayback : MessageSourceBathyEngine);
    // A message the bus refused is freed here with its pointer.
    if (result == kPostStopping) requestStop();
    return result;
}

}  // namespace qv

/*
 * Serves one companion program from a thread of its own: begin() prepares three fixed messages and
 * opens the listening socket, step() repeats until stop is requested, and finish() says goodbye
 * and cleans up. A pass starts the companion if needed, then handles one incoming message or, when
 * none came, waits briefly for queued ones. Other threads touch only the queue, the atomics and
 * the process list under its mutex; the socket, reader and prepared messages belong to the link's
 * thread. Write errors lead through dropConnection() and afterFailure(), which close, count, pause
 * and reopen.
 */
#include "core/links/CompanionLink.h"

#include <sys/wait.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/messages/MessageTypes.h"
#include "common/net/SocketLog.h"
#include "common/net/SonarMessageHandler.h"
#include "platform/Clock.h"
#include "platform/CompanionLauncher.h"
#include "platform/MessageBoxService.h"
#include "platform/NamedThread.h"
#include "platform/PresenceRegistry.h"

namespace qv::links {

namespace {

// The number the link's log texts carry.
constexpr int kLogNumber = 2;

// The result is null when makeMessage() gives none; begin() tests all three messages together
// rather than each call here.
SonarMessagePtr makeProgramMessage(uint16_t type, uint8_t commandType) {
    SonarMessagePtr m = makeMessage(type, kWordBodySize, commandType);
    if (m) m->header.session = SessionProgram;
    return m;
}

}  // namespace

CompanionLink::CompanionLink(CompanionLinkConfig config) : config_(std::move(config)) {}

// The thread must be joined before the members it uses go. The reap afterwards only collects
// companions that have already ended; it does not wait for the others.
CompanionLink::~CompanionLink() {
    stop();
    reapCompanions();
}

// A second call keeps the existing queue, so createQueue() may come before start(). The atomic
// copy of the pointer is what enqueue() and queuedCount() read from other threads.
bool CompanionLink::createQueue() {
    if (queue_) return true;
    queue_ = MessageQueue::create(kQueueCapacity);
    queuePtr_.store(queue_.get());
    return queue_ != nullptr;
}

// The exchange lets one caller through; a repeated call returns 0 without starting a second
// thread. Each failure puts started_ back, so start() can be tried again.
int CompanionLink::start() {
    bool expected = false;
    if (!started_.compare_exchange_strong(expected, true)) return 0;
    if (!createQueue()) {
        started_.store(false);
        return -1;
    }
    try {
        thread_ = platform::startNamedThread(config_.logWord + "Link", [this] { run(); });
    } catch (const std::system_error&) {
        // The shared pointer is cleared before the queue is destroyed, so that a later enqueue()
        // finds null and not a dangling pointer.
        queuePtr_.store(nullptr);
        queue_.reset();
        started_.store(false);
        return -1;
    }
    return 0;
}

void CompanionLink::requestStop() {
    stop_.store(true);
    stopEvent_.set();
}

// The mutex lets several threads call stop(): the first joins, the next finds the thread no longer
// joinable and returns.
void CompanionLink::stop() {
    requestStop();
    std::lock_guard lock(joinMutex_);
    if (thread_.joinable()) thread_.join();
}

int CompanionLink::enqueue(SonarMessagePtr message) {
    // Whatever is not queued is freed when `message` goes out of scope.
    if (!message || message->header.marker != kMessageMarker) return -1;
    // closed_ is set by finish() and not taken back, so a message offered after the link has ended
    // is refused.
    if (closed_.load()) return -1;
    if (config_.queueOnlyWhileConnected && state_.connected.load() == 0) return -1;
    MessageQueue* q = queue();
    if (!q) return -1;
    // The length must be taken before the post, because the message is moved away in that call.
    const auto length = static_cast<int32_t>(message->wireBytes().size());
    return q->post(0, length, std::move(message)) == kQueueOk ? 0 : -1;
}

uint32_t CompanionLink::queuedCount() const { return queueCount(queue()); }

void CompanionLink::run() {
    if (!begin()) return;
    while (!stop_.load()) step();
    finish();
}

// The connection settings and the survey folder are asked for once, here; later changes to either
// do not reach a running link. A false result keeps run() from entering the loop.
bool CompanionLink::begin() {
    keepAliveAnswer_ = makeProgramMessage(KeepAliveMessage, CommandReply);
    shutdownMessage_ = makeProgramMessage(ShutdownMessage, CommandSet);
    surveyFolderMessage_ = makeSurveyFolderMessage(config_.surveyFolder ? config_.surveyFolder() : SurveyFolderTexts{});
    if (!keepAliveAnswer_ || !shutdownMessage_ || !surveyFolderMessage_) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", -500);
        return false;
    }
    const net::ConnectionSettings c = config_.connection ? config_.connection() : net::ConnectionSettings{};
    socket_.configure(c, net::ESocket::kModeServer);
    socket_.setOwnListeners(config_.ownListeners);
    socket_.setRateLimit(0, kRateLimitBytesPerSecond);
    // The port is stored whenever a listener opens (a port held by another program at start
    // is taken once it is free); the operator hears once of a port that cannot be had.
    socket_.setListenObserver([this](uint16_t port, int error) {
        if (error != 0) {
            net::sayCannotListen("quorvane: " + config_.operatorName, "port", port, error);
            return;
        }
        // Until this is set, launchIfWanted() holds back a companion that is to be given the port
        // on its command line.
        listeningPort_.store(port);
        state_.stats.statusValue.store(port);
    });
    // Opening comes last, so the settings, rate limit and observer are in place when the first
    // listener opens.
    socket_.open();
    return true;
}

// Incoming messages go first: after each one the pass ends, and the queue gets its turn only when
// a read returns 0. With nothing to read or send, the wait of up to kQueueWaitMs paces the loop,
// and only then is the connection itself checked.
void CompanionLink::step() {
    reapCompanions();
    launchIfWanted();
    const int n = reader_.read(socket_);
    if (n > 0) {
        handleMessage(n);
        return;
    }
    if (n < 0) {
        net::socketLog(net::kLogLinkError, "data output message read failed.  %s %d\n",
                       config_.logWord.c_str(), kLogNumber);
        socket_.close(false);
        afterFailure();
        return;
    }
    if (queueWait(queue(), kQueueWaitMs) == kQueueOk) {
        if (!sendQueued()) afterFailure();
        return;
    }
    if (socket_.checkConnection() == 0) return;
    afterFailure();
}

// The first message on a connection is what marks it connected, and the survey folder goes out
// before that message is looked at.
void CompanionLink::handleMessage(int length) {
    if (state_.connected.load() == 0) {
        markConnected();
        if (send(*surveyFolderMessage_) == WriteOutcome::Failed) {
            dropConnection(true);
            afterFailure();
            return;
        }
    }
    state_.stats.bytesReceived.fetch_add(static_cast<uint64_t>(length));
    state_.stats.messagesReceived.fetch_add(1);
    if (reader_.header().type != KeepAliveMessage) return;  // the companion's other messages are not used

    int32_t counter = 0;
    // A keep-alive too short to hold a counter is still answered, with counter 0; one carrying 7
    // gets 7 back.
    if (length >= static_cast<int>(kMessageHeaderSize + sizeof counter)) {
        std::memcpy(&counter, reader_.message() + kMessageHeaderSize, sizeof counter);
    }
    std::memcpy(keepAliveAnswer_->body().data(), &counter, sizeof counter);
    if (send(*keepAliveAnswer_) == WriteOutcome::Complete) {
        if (config_.keepAliveReplyMarksConnected && state_.connected.load() == 0) markConnected();
        state_.stats.bytesSent.fetch_add(keepAliveAnswer_->wireBytes().size());
        state_.stats.messagesSent.fetch_add(1);
        return;
    }
    dropConnection(true);
    afterFailure();
}

// Returns false only after a failed write, which tells step() to run afterFailure(). Having no
// client is not a failure: the queue is left as it is and the next pass tries again.
bool CompanionLink::sendQueued() {
    // Queued messages wait for a client rather than being thrown at an empty port.
    if (!socket_.hasConnection()) socket_.open();
    if (!socket_.hasConnection()) {
        pauseMs(kRetryPauseMs);
        return true;
    }
    // When queued messages are the first traffic on a connection, handleMessage() has not greeted
    // the client yet, so the survey folder is sent here ahead of them.
    if (state_.connected.load() == 0 && send(*surveyFolderMessage_) == WriteOutcome::Failed) {
        dropConnection(true);
        return false;
    }
    MessageQueue* q = queue();
    while (!stop_.load()) {
        MessageQueue::Entry* head = q->peek();
        if (!head) break;
        // An entry without a payload counts as unsendable, so it is popped below like any other
        // and cannot block the queue.
        const WriteOutcome outcome = head->payload ? send(*head->payload) : WriteOutcome::Unsendable;
        if (outcome == WriteOutcome::Failed) {
            // The message stays at the head for the next connection.
            dropConnection(true);
            return false;
        }
        // Peek, send, then pop: an entry leaves the queue only once written whole or found
        // unsendable. Only whole writes are counted.
        if (outcome == WriteOutcome::Complete) {
            if (state_.connected.load() == 0) markConnected();
            state_.stats.bytesSent.fetch_add(head->payload->wireBytes().size());
            state_.stats.messagesSent.fetch_add(1);
        }
        q->pop(0);  // frees the message
    }
    return true;
}

// Sorts the result of putSonarMessage() into three cases: the full length is Complete, 0 is
// Unsendable and leaves the connection usable, anything else is Failed and makes the callers drop
// the connection.
CompanionLink::WriteOutcome CompanionLink::send(const SonarMessage& message) {
    const int length = static_cast<int>(message.wireBytes().size());
    const int r = net::putSonarMessage(&socket_, &message, kWriteTimeoutMs);
    if (r == length) return WriteOutcome::Complete;
    if (r == 0) return WriteOutcome::Unsendable;  // not a whole framed message: never written
    net::socketLog(net::kLogLinkError, "data output putSonarMessage call failed.  %s %d\n",
                   config_.logWord.c_str(), kLogNumber);
    return WriteOutcome::Failed;
}

// Adds to the connect count unconditionally, so callers first check that connected is 0.
void CompanionLink::markConnected() {
    state_.stats.connects.fetch_add(1);
    state_.connected.store(1);
}

// The exchange makes sure one lost link is counted once: the afterFailure() that follows finds 0
// and adds nothing.
void CompanionLink::dropConnection(bool lost) {
    socket_.close(false);
    if (state_.connected.exchange(0) != 0) {
        state_.stats.disconnects.fetch_add(1);
        if (lost) state_.lostConnections.fetch_add(1);
    }
}

// For read errors and failed connection checks, which do not pass through dropConnection(), the
// disconnect is counted here; lostConnections stays unchanged, as it counts write errors only.
void CompanionLink::afterFailure() {
    if (state_.connected.exchange(0) != 0) state_.stats.disconnects.fetch_add(1);
    pauseMs(kRetryPauseMs);
    socket_.open();
}

void CompanionLink::finish() {
    // The wait below is a plain sleep and not pauseMs(), because after requestStop() the event is
    // already set and pauseMs() would not wait.
    if (shutdownMessage_ && net::putSonarMessage(&socket_, shutdownMessage_.get(), kWriteTimeoutMs) > 0) {
        // Give the companion a moment to read it before the connection goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(kShutdownPauseMs));
    }
    socket_.close(true);
    state_.connected.store(0);
    keepAliveAnswer_.reset();
    shutdownMessage_.reset();
    surveyFolderMessage_.reset();
    // Set before the queue is emptied, so that new messages are refused while the old ones are
    // freed.
    closed_.store(true);
    if (MessageQueue* q = queue()) {
        while (q->peek()) q->pop(0);
    }
    // A companion that never connected never got the ShutdownMessage: what this link started
    // ends with it.
    endCompanions();
}

void CompanionLink::endCompanions() {
    std::vector<pid_t> running;
    {
        // The list is copied so the lock is free again before the loop below, where
        // reapCompanions() takes the same mutex; holding it there would deadlock.
        std::lock_guard lock(companionsMutex_);
        running = companions_;
    }
    for (pid_t pid : running) ::kill(pid, SIGTERM);
    // The companions run on real time, whatever clock the program runs on: a program on a
    // stopped test clock would otherwise wait for ever on one that ignores SIGTERM.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCompanionEndMs);
    // Ends early once all have gone; otherwise it looks again every 20 ms until the deadline.
    while (reapCompanions() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard lock(companionsMutex_);
    for (pid_t pid : companions_) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    companions_.clear();
}

// Waits on the stop event rather than sleeping, so a stop request cuts retry and launch pauses
// short.
void CompanionLink::pauseMs(int64_t ms) { stopEvent_.wait(ms); }

// Launches only if no client is connected, the setting wants a companion and nobody holds its
// window title. The title check also covers a companion the operator started by hand.
void CompanionLink::launchIfWanted() {
    if (state_.connected.load() != 0) return;
    if (!config_.companionWanted || !config_.companionWanted()) return;
    if (platform::PresenceRegistry::isHeld(config_.windowTitle)) return;
    // A companion told to connect to port 0 could never reach us: it waits until the link
    // listens.
    if (config_.passPortAndTitle && listeningPort_.load() == 0) return;
    std::vector<std::string> args;
    if (config_.passPortAndTitle) {
        args = {"--port", std::to_string(listeningPort_.load()), "--title", config_.windowTitle};
    }
    args.insert(args.end(), config_.extraLaunchArgs.begin(), config_.extraLaunchArgs.end());
    const std::string folder =
        config_.launchFolder.empty() ? platform::CompanionLauncher::ownFolder() : config_.launchFolder;
    const platform::LaunchResult r = platform::CompanionLauncher::launchFrom(folder, config_.programFile, args);
    if (!r.ok()) {
        net::socketLog(net::kLogLinkError, " %s companion not started: %s\n", config_.logWord.c_str(),
                       r.error.c_str());
        return;
    }
    launches_.fetch_add(1);
    {
        std::lock_guard lock(companionsMutex_);
        companions_.push_back(r.pid);
    }
    // Gives the new process time to take its title or connect; without the pause the next pass
    // could start a second one.
    pauseMs(config_.launchPauseMs);
}

std::vector<pid_t> CompanionLink::companions() {
    std::lock_guard lock(companionsMutex_);
    return companions_;
}

int CompanionLink::reapCompanions() {
    std::lock_guard lock(companionsMutex_);
    // ECHILD means there is no such child left to wait for, so the entry is dropped as well.
    // WNOHANG keeps step() from blocking on a companion that still runs.
    std::erase_if(companions_, [](pid_t pid) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
    return static_cast<int>(companions_.size());
}

}  // namespace qv::links

/*
 * Plays a peer that connects to a host and port as a client, sends keep-alives and queued
 * messages, and keeps the latest messages it receives. After start(), one thread repeats step()
 * until stop(), a shutdown message or too long without a connection ends it. Other threads meet it
 * through two lists under one mutex, outgoing and received, and through flags. A lost connection
 * is opened again by a later step.
 */
#include "standins/coverage/CoverageStandin.h"

#include <algorithm>
#include <cstring>

#include "common/messages/SonarMessage.h"
#include "common/net/SonarMessageHandler.h"
#include "platform/Clock.h"
#include "platform/NamedThread.h"
#include "platform/RegularFile.h"

namespace qv::standin {

namespace {
constexpr int kIdleWaitMs = 50;
int64_t nowMs() { return platform::clock().monotonicMs(); }
}  // namespace

// A body shorter than four bytes gives 0, the same as one that begins with a zero word.
int32_t PeerMessage::firstWord() const {
    int32_t v = 0;
    if (body.size() >= sizeof v) std::memcpy(&v, body.data(), sizeof v);
    return v;
}

CoverageStandin::CoverageStandin(CoverageStandinOptions options)
    : options_(std::move(options)), nextCounter_(options_.firstKeepAliveCounter), disconnectedSinceMs_(nowMs()) {
    socket_.setHost(options_.host.c_str());
    socket_.setPort(options_.port);
    socket_.setMode(net::ESocket::kModeClient);
    socket_.setConfigSource(net::ESocket::kConfigFromCaller);
}

CoverageStandin::~CoverageStandin() {
    // The thread writes the log, so it must have ended before the file closes.
    stop();
    if (log_) std::fclose(log_);
}

bool CoverageStandin::start(std::string* error) {
    if (options_.holdPresence) {
        presence_ = platform::PresenceRegistry::hold(options_.title);
        if (!presence_.held()) {
            if (error) *error = "another program holds \"" + options_.title + "\"";
            return false;
        }
    }
    if (!options_.logFile.empty()) log_ = platform::openRegularStreamToAppend(options_.logFile);
    // Counted afresh here, so time between construction and start does not use up giveUpAfterMs.
    disconnectedSinceMs_ = nowMs();
    thread_ = platform::startNamedThread("CoverageStandin", [this] { run(); });
    return true;
}

void CoverageStandin::stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    finished_.set();
}

void CoverageStandin::run() {
    while (!stop_.load() && !shutdown_.load()) {
        step();
        if (options_.giveUpAfterMs > 0 && !connected_.load() &&
            nowMs() - disconnectedSinceMs_ > options_.giveUpAfterMs) {
            break;
        }
    }
    socket_.close(true);
    connected_.store(false);
    presence_.release();
    finished_.set();
}

void CoverageStandin::step() {
    if (!socket_.hasConnection()) {
        // The exchange stamps the time once per lost connection; failed retries leave it alone, so
        // run() measures the whole gap.
        if (connected_.exchange(false)) disconnectedSinceMs_ = nowMs();
        socket_.open();
        if (!socket_.hasConnection()) return;  // a failed connect pauses inside open()
        connected_.store(true);
        connections_.fetch_add(1);
        if (options_.sendKeepAlives) sendKeepAlive();
    } else if (options_.sendKeepAlives && options_.keepAliveIntervalMs > 0 && nowMs() >= nextKeepAliveMs_) {
        sendKeepAlive();
    }
    std::vector<std::vector<uint8_t>> outgoing;
    {
        // Swapped out under the lock so that slow socket writes do not hold up send(). While
        // unconnected, step returns before this and the messages stay queued.
        std::lock_guard lock(mutex_);
        outgoing.swap(outgoing_);
    }
    for (const auto& bytes : outgoing) socket_.write(bytes.data(), static_cast<int>(bytes.size()), 1000);
    const int n = reader_.read(socket_);
    if (n > 0) {
        record(n);
    } else if (n == 0 && socket_.hasConnection()) {
        int64_t wait = kIdleWaitMs;
        // With 20 ms left until nextKeepAliveMs_ the wait is 20, and once that time has passed it
        // is 0; the cap of 50 lets the loop notice stop() and newly queued messages soon.
        if (options_.keepAliveIntervalMs > 0) wait = std::clamp<int64_t>(nextKeepAliveMs_ - nowMs(), 0, kIdleWaitMs);
        socket_.waitReadable(static_cast<int>(wait));
    }
}

void CoverageStandin::sendKeepAlive() {
    SonarMessagePtr m = makeMessage(KeepAliveMessage, kKeepAliveBodySize, CommandGet);
    if (!m) return;
    m->header.version = options_.headerVersion;
    m->header.session = options_.keepAliveSession;
    const int32_t counter = nextCounter_++;
    std::memcpy(m->body().data(), &counter, sizeof counter);
    net::putSonarMessage(&socket_, m.get(), 1000);
    nextKeepAliveMs_ = nowMs() + options_.keepAliveIntervalMs;
}

void CoverageStandin::record(int length) {
    PeerMessage r;
    r.header = reader_.header();
    r.body.assign(reader_.message() + kMessageHeaderSize, reader_.message() + length);
    if (log_) {
        std::fprintf(log_, "%u %u %u %d\n", r.header.type, r.header.commandType, r.header.bodySize, r.firstWord());
        std::fflush(log_);
    }
    // Read now, as r is moved from below.
    const bool isShutdown = r.header.type == ShutdownMessage;
    {
        std::lock_guard lock(mutex_);
        // With keepLast 3 the fourth message pushes out the first. The empty check matters for
        // keepLast 0, where the first message would otherwise erase from an empty list.
        if (received_.size() >= options_.keepLast && !received_.empty()) received_.erase(received_.begin());
        received_.push_back(std::move(r));
    }
    receivedCount_.fetch_add(1);
    if (isShutdown) shutdown_.store(true);
}

void CoverageStandin::send(const SonarMessage& message) {
    const auto w = message.wireBytes();
    sendRaw(std::vector<uint8_t>(w.begin(), w.end()));
}

// The bytes go out in a later step that has a connection; those still queued when run() ends are
// not sent.
void CoverageStandin::sendRaw(std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    outgoing_.push_back(std::move(bytes));
}

std::vector<PeerMessage> CoverageStandin::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

}  // namespace qv::standin

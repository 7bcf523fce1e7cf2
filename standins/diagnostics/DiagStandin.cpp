/*
 * A background thread repeats passes of polling, reading, answering and writing on one port, while
 * callers on other threads read the records and change the fault or the status block. The mutex
 * guards the port, the fault and the records; the counters and the port number are atomics and
 * need no lock. A query passes from the port through handle, which records it and queues a reply
 * that the same pass tries to write. Commands change the values that the next status block built
 * here carries.
 */
#include "standins/diagnostics/DiagStandin.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "platform/NamedThread.h"
#include "platform/RegularFile.h"

namespace qv::standin {

DiagStandin::DiagStandin(DiagStandinOptions options)
    : options_(std::move(options)), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

// The thread uses both the event descriptor and the log, so stop must join it before either is
// closed.
DiagStandin::~DiagStandin() {
    stop();
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (log_) std::fclose(log_);
}

bool DiagStandin::start(std::string* error) {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        if (!port0_.listen(options_.address, options_.port, text)) {
            if (error) *error = text;
            return false;
        }
        port_.store(port0_.port());
        if (!options_.logFile.empty()) log_ = platform::openRegularStreamToAppend(options_.logFile);
    }
    // Set before the thread starts; otherwise loop could read false and return at once.
    running_.store(true);
    thread_ = platform::startNamedThread("DIAG_STANDIN", [this] { loop(); });
    return true;
}

void DiagStandin::stop() {
    // The exchange lets one caller through to the join. A second stop, or one without a start,
    // returns here.
    if (!running_.exchange(false)) return;
    wake();
    thread_.join();
}

void DiagStandin::loop() {
    while (running_.load()) runOnce(50);
}

// Adds one to the event counter, which makes the descriptor readable and ends a poll early.
// Several wakes before the next read merge into one.
void DiagStandin::wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

bool DiagStandin::connected() const {
    std::lock_guard lock(mutex_);
    return port0_.connected();
}

int DiagStandin::connectionsAccepted() const {
    std::lock_guard lock(mutex_);
    return port0_.connectionsAccepted();
}

void DiagStandin::setFault(DiagFault fault) {
    {
        std::lock_guard lock(mutex_);
        // Close acts once and is not kept as the current fault. It also ends a Silent or
        // ShortReplies that was set before.
        if (fault == DiagFault::Close) {
            port0_.closeConnection();
            port0_.dropOutput();
            fault_ = DiagFault::None;
        } else {
            fault_ = fault;
        }
    }
    wake();
}

std::vector<std::uint8_t> DiagStandin::querySequences() const {
    std::lock_guard lock(mutex_);
    return querySequences_;
}

std::vector<DiagCommand> DiagStandin::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<ReceivedMessage> DiagStandin::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::uint8_t> DiagStandin::lastStatusBlock() const {
    std::lock_guard lock(mutex_);
    return statusBlock();
}

void DiagStandin::runOnce(int waitMs) {
    // The order is fixed: 0 is the wake descriptor, 1 the listener, 2 the connection. The checks
    // below use these indexes.
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    {
        std::lock_guard lock(mutex_);
        fds.push_back({port0_.listenerFd(), POLLIN, 0});
        short events = POLLIN;
        // Asked for only while output waits: an idle socket is nearly always writable, so poll
        // would return at once and the loop would spin.
        if (port0_.hasOutput()) events |= POLLOUT;
        fds.push_back({port0_.connectionFd(), events, 0});
    }
    ::poll(fds.data(), fds.size(), waitMs);
    if (fds[0].revents & POLLIN) {
        std::uint64_t count;
        // Reading resets the counter to zero; without it each later poll would return immediately.
        [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    // The lock is not held during poll, so callers never wait for its timeout. The state may have
    // changed meanwhile, so the connection is checked afresh.
    std::lock_guard lock(mutex_);
    // The current connection first, so that its end is seen before a newcomer replaces it.
    if (port0_.connected()) {
        std::vector<std::vector<std::uint8_t>> messages;
        if (!port0_.readMessages(messages)) ended_.fetch_add(1);
        for (auto& bytes : messages) {
            ReceivedMessage message{std::move(bytes)};
            // Handled before the move into the record, which would leave this message empty.
            handle(message);
            received_.push_back(std::move(message));
        }
        if (!port0_.writeQueued()) ended_.fetch_add(1);
    }
    if (fds[1].revents & POLLIN) port0_.acceptWaiting();
}

void DiagStandin::handle(const ReceivedMessage& message) {
    std::int32_t value = 0;
    const auto body = message.body();
    if (body.size() >= sizeof value) std::memcpy(&value, body.data(), sizeof value);
    if (log_) {
        std::fprintf(log_, "%u %u %d\n", static_cast<unsigned>(message.type()),
                     static_cast<unsigned>(message.sequence()), value);
        std::fflush(log_);
    }
    switch (message.type()) {
    case DiagStatusMessage: {
        querySequences_.push_back(message.sequence());
        queries_.fetch_add(1);
        // A silent query is counted but does not advance the reply counter: after one silent and
        // one answered query, queryCount is 2 and the reply's word 0 is 1.
        if (fault_ == DiagFault::Silent) return;
        ++replies_;
        std::vector<std::uint8_t> block = statusBlock();
        if (fault_ == DiagFault::ShortReplies) block.resize(kShortReplySize);
        port0_.queue(wireMessage(DiagStatusMessage, CommandReply, block,
                                 {.session = message.session(), .sequence = message.sequence()}));
        return;
    }
    case FishPowerMessage:
        fishPower_ = value;
        commands_.push_back({message.type(), value, message.sequence()});
        return;
    case DiagTriggerMessage:
        trigger_ = value;
        commands_.push_back({message.type(), value, message.sequence()});
        return;
    default: return;
    }
}

void DiagStandin::setStatusBlock(std::vector<std::uint8_t> block) {
    // A shorter block is padded with zeros and a longer one cut to 64 bytes. An empty one stays
    // empty, because that is what selects the built-in values.
    if (!block.empty()) block.resize(kStatusBlockSize);
    std::lock_guard lock(mutex_);
    setBlock_ = std::move(block);
}

std::vector<std::uint8_t> DiagStandin::statusBlock() const {
    // A block that was set goes out unchanged, so the reply counter and the last commands do not
    // show in it, though they are still tracked.
    if (!setBlock_.empty()) return setBlock_;
    std::vector<std::uint8_t> block(kStatusBlockSize, 0);
    const std::uint32_t counter = replies_;
    std::memcpy(block.data(), &counter, sizeof counter);
    std::memcpy(block.data() + 4, &options_.supplyVolts, sizeof(float));
    std::memcpy(block.data() + 8, &options_.temperature, sizeof(float));
    std::memcpy(block.data() + 12, &fishPower_, sizeof fishPower_);
    std::memcpy(block.data() + 16, &trigger_, sizeof trigger_);
    return block;
}

}  // namespace qv::standin

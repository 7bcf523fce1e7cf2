#include "standins/sonar/SonarStandin.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessageHeader.h"
#include "platform/Clock.h"
#include "platform/NamedThread.h"
#include "standins/sonar/WireMessage.h"

namespace qv::standin {
namespace {

// What the stand-in's own time messages carry in the header.
constexpr WireFields kOwnFields{.session = SessionSonarCommand};

SonarMessageHeader headerOf(const std::vector<std::uint8_t>& bytes) {
    SonarMessageHeader h{};
    if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
    return h;
}

std::int32_t readInt32(std::span<const std::uint8_t> body, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, body.data() + at, sizeof v);
    return v;
}

std::int64_t timeStampToUnixMs(std::span<const std::uint8_t> body) {
    return std::int64_t{readInt32(body, 0)} * 1000 + readInt32(body, 4);
}

// A subsystem that pings on its own is one the sonar has: its description names it, so the
// program lays its displays out for it.
SonarStandinOptions withOwnSubsystems(SonarStandinOptions options) {
    auto& subsystems = options.model.subsystems;
    for (const auto& own : options.ownPings) {
        const std::uint8_t number = own.first;
        if (std::none_of(subsystems.begin(), subsystems.end(), [&](const auto& s) { return s.number == number; }))
            subsystems.push_back({number, true});
    }
    return options;
}

// The largest magnitude among the 16-bit samples of a ping message (0 for another sample
// format), within the 16-bit field that carries it.
std::int16_t peakSample(const SonarMessage& ping, const SonarDataHeader& h) {
    if ((h.dataFormat & 0xFF) != 0) return 0;
    const std::span<const std::uint8_t> body = ping.body();
    if (body.size() <= kSonarDataHeaderSize) return 0;
    const std::size_t count = std::min<std::size_t>(h.fullSampleCount(), (body.size() - kSonarDataHeaderSize) / 2);
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::int16_t v = 0;
        std::memcpy(&v, body.data() + kSonarDataHeaderSize + i * 2, sizeof v);
        peak = std::max(peak, v < 0 ? -int{v} : int{v});
    }
    return static_cast<std::int16_t>(std::min(peak, 32767));
}

}  // namespace


SonarStandin::SonarStandin(SonarStandinOptions options)
    : options_(withOwnSubsystems(std::move(options))), model_(options_.model), scene_(options_.scene),
      pinger_(scene_,
              [this](SonarMessagePtr ping) {  // runs under mutex_, inside streamPings
                  // The pulse the subsystem transmits identifies the ping (element messages use
                  // the word to group the elements of one side); every ping reports the level
                  // it was transmitted at.
                  const std::uint8_t subsystem = ping->header.subsystem;
                  StandinPort::Tag tag{subsystem, 0};
                  if (SonarDataHeader* h = sonarDataHeader(*ping)) {
                      if (!isElementSubsystem(subsystem)) h->groupId = model_.pulseCode(subsystem);
                      h->hundredthsValue = model_.transmitLevel(subsystem);
                      // As a sonar's pings: the band and length of the pulse, and the
                      // message's largest sample (the signal meters read it). Element data
                      // keep the band their samples were made at: the engine takes its
                      // wavelength, and so every angle, from it.
                      const SonarModel::PulseStamp pulse = model_.pulseStamp(subsystem);
                      if (pulse.band()) {
                          h->setFullStartFrequency(pulse.startTensOfHz);
                          h->setFullEndFrequency(pulse.endTensOfHz);
                      }
                      h->setPulseLengthUs(pulse.lengthUs);
                      h->maxSampleValue = peakSample(*ping, *h);
                      tag.ping = h->pingNumber;
                  }
                  // A ping goes from its own block, not from a copy of its bytes.
                  const int data = static_cast<int>(SonarPort::Data);
                  if (state_[data].spoilsNext()) {
                      auto bytes = ping->wireBytes();
                      queueOut(data, {bytes.begin(), bytes.end()}, tag);
                  } else {
                      queueWaking(data, [&](StandinPort& port) { port.queue(std::move(ping), tag); });
                  }
              }),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    // The pings carry the sonar's own time, which the program's time messages move.
    pinger_.setClock([this] { return platform::clock().wallUnixMs() + clockOffsetMs_; });  // under mutex_
    pinger_.setRoom([this] {  // under mutex_
        return options_.largestBacklog == 0 ||
               ports_[static_cast<int>(SonarPort::Data)].queuedBytes() < options_.largestBacklog;
    });
    // Pings as fast as the link takes fill half the backlog at most: the rest stays for the
    // paced subsystems, whose pings are lost without room.
    pinger_.setFreeRunningRoom([this] {  // under mutex_
        return options_.largestBacklog == 0 ||
               ports_[static_cast<int>(SonarPort::Data)].queuedBytes() < options_.largestBacklog / 2;
    });
    // A step that came late makes the pings it owes in rounds; the link takes each round as
    // far as it can before the next.
    pinger_.setDrain([this] {  // under mutex_
        const int data = static_cast<int>(SonarPort::Data);
        const SonarFault fault = state_[data].fault;
        if (fault != SonarFault::Silent && fault != SonarFault::Stall && ports_[data].connected())
            ports_[data].writeQueued();
    });
    // A bounded link whose receiver has taken nothing for a while has stopped reading (a
    // program on its way out): what the sonar would send meanwhile is no one's loss.
    pinger_.setReading([this] {  // under mutex_
        return options_.largestBacklog == 0 || !ports_[static_cast<int>(SonarPort::Data)].stalledFor(kReaderStalledMs);
    });
}

SonarStandin::~SonarStandin() {
    stop();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool SonarStandin::listen(std::string& error) {
    if (!options_.consecutivePorts) {
        return ports_[0].listen(options_.address, options_.commandPort, error) &&
               ports_[1].listen(options_.address, options_.dataPort, error);
    }
    // A free pair: a free command port whose next port is free too.
    constexpr int kTries = 50;
    for (int i = 0; i < kTries; ++i) {
        if (!ports_[0].listen(options_.address, options_.commandPort, error)) return false;
        const int data = ports_[0].port() + 1;
        if (data <= 65535 && ports_[1].listen(options_.address, static_cast<std::uint16_t>(data), error)) return true;
        ports_[0].close();
        ports_[1].close();
        if (options_.commandPort != 0) return false;
    }
    return false;
}

bool SonarStandin::start(std::string* error) {
    std::string text;
    if (!listen(text)) {
        if (error) *error = text;
        return false;
    }
    running_.store(true);
    thread_ = platform::startNamedThread("SONAR_STANDIN", [this] { loop(); });
    return true;
}

void SonarStandin::stop() {
    if (!running_.exchange(false)) return;
    wake();
    thread_.join();
}

void SonarStandin::loop() {
    constexpr int kIdleWaitMs = 50;
    while (running_.load()) {
        int waitMs = kIdleWaitMs;
        {
            std::lock_guard lock(mutex_);
            auto due = pinger_.nextDueMs();
            if (due && ports_[static_cast<int>(SonarPort::Data)].connected()) {
                const std::int64_t left = *due - platform::clock().monotonicMs();
                waitMs = static_cast<int>(std::clamp<std::int64_t>(left, 0, kIdleWaitMs));
            }
        }
        runOnce(waitMs);
    }
}

void SonarStandin::wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void SonarStandin::runOnce(int waitMs) {
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < 2; ++i) {
            fds.push_back({ports_[i].listenerFd(), POLLIN, 0});
            // Junk keeps the connection full: a new block, waiting for room, whenever the last
            // has gone.
            if (state_[i].fault == SonarFault::JunkStream && ports_[i].connected() && !ports_[i].hasOutput())
                ports_[i].queue(std::vector<std::uint8_t>(kJunkBlock, kJunkByte));
            short events = 0;
            if (state_[i].fault != SonarFault::Stall) {
                events = POLLIN;
                if (ports_[i].hasOutput()) events |= POLLOUT;
            }
            fds.push_back({ports_[i].connectionFd(), events, 0});
        }
    }
    ::poll(fds.data(), fds.size(), waitMs);
    if (fds[0].revents & POLLIN) {
        std::uint64_t count;
        [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    std::lock_guard lock(mutex_);
    for (int i = 0; i < 2; ++i) {
        if ((fds[1 + 2 * i].revents & POLLIN) && ports_[i].acceptWaiting() &&
            i == static_cast<int>(SonarPort::Data) && options_.introduceOnData)
            queueOut(i, model_.systemInfoMessage());  // the sonar introduces itself
        if (state_[i].fault == SonarFault::Stall || !ports_[i].connected()) continue;
        std::vector<std::vector<std::uint8_t>> messages;
        ports_[i].readMessages(messages);
        for (auto& bytes : messages) {
            ReceivedMessage message{std::move(bytes)};
            handle(i, message);
            state_[i].received.push_back(std::move(message));
        }
        if (i == static_cast<int>(SonarPort::Data)) {
            // What the connection takes now leaves room for the pings due.
            if (state_[i].fault != SonarFault::Silent) ports_[i].writeQueued();
            streamPings();
        }
        if (i == static_cast<int>(SonarPort::Data) && streaming_) {
            const std::int64_t now = platform::clock().monotonicMs();
            if (now >= nextPingMs_) {
                queueOut(i, compactPing(stream_, ++pingsStreamed_));
                nextPingMs_ = now + stream_.intervalMs;
            }
        }
        if (state_[i].fault != SonarFault::Silent) ports_[i].writeQueued();
    }
    sent_.notify_all();
}

void SonarStandin::streamPings() {
    // A subsystem pings on its own until the program sets its ping enable, then as the model
    // says; the scene pinger keeps each one's schedule (a changed interval applies from the
    // next ping) and its ping numbers, and builds the pings.
    for (const auto& s : options_.model.subsystems) {
        const bool sideScan = isSideScanSubsystem(s.number);
        auto own = options_.ownPings.find(s.number);
        const bool ownPings = own != options_.ownPings.end() &&
                              (options_.keepOwnPings || !model_.pingCommanded(s.number));
        if (ownPings) pinger_.setPinging(s.number, true, own->second, sideScan ? 2 : 1);
        else
            pinger_.setPinging(s.number, model_.pingOn(s.number), std::max<std::uint32_t>(model_.intervalMs(s.number), 1),
                               sideScan ? 2 : 1);
    }
    pinger_.step(platform::clock().monotonicMs());
}

SonarModel SonarStandin::model() const {
    std::lock_guard lock(mutex_);
    return model_;
}

void SonarStandin::changeModel(const std::function<void(SonarModel&)>& change) {
    std::lock_guard lock(mutex_);
    change(model_);
}

std::uint64_t SonarStandin::pingsSent(std::uint8_t subsystem) const {
    const auto counts = pingCounts();
    auto it = counts.find(subsystem);
    return it == counts.end() ? 0 : it->second.messages;
}

ScenePinger::Lateness SonarStandin::pingerLateness() const {
    std::lock_guard lock(mutex_);
    return pinger_.lateness();
}

// Sent: taken by the data connection; what still waits in the port's queue is not (a ping
// counts once its first message went, as the receiver counts it).
std::map<std::uint8_t, ScenePinger::Counts> SonarStandin::pingCounts() const {
    std::lock_guard lock(mutex_);
    std::map<std::uint8_t, ScenePinger::Counts> counts = pinger_.counts();
    for (auto& [subsystem, c] : counts) {
        const StandinPort::Unsent waiting = ports_[static_cast<int>(SonarPort::Data)].unsent(subsystem);
        c.pings -= std::min(c.pings, waiting.pings);
        c.messages -= std::min(c.messages, waiting.messages);
        c.bytes -= std::min(c.bytes, waiting.bytes);
    }
    return counts;
}

std::size_t SonarStandin::outputBacklog(SonarPort port) const {
    std::lock_guard lock(mutex_);
    return ports_[static_cast<int>(port)].queuedBytes();
}

bool SonarStandin::waitForRoom(SonarPort port, std::size_t maxBytes, int timeoutMs) {
    std::unique_lock lock(mutex_);
    return sent_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return ports_[static_cast<int>(port)].queuedBytes() < maxBytes; });
}

void SonarStandin::streamCompactPings(const CompactPingOptions& options) {
    std::lock_guard lock(mutex_);
    stream_ = options;
    streaming_ = true;
    nextPingMs_ = 0;
    wake();
}

void SonarStandin::stopPingStream() {
    std::lock_guard lock(mutex_);
    streaming_ = false;
}

std::uint32_t SonarStandin::pingsStreamed() const {
    std::lock_guard lock(mutex_);
    return pingsStreamed_;
}

void SonarStandin::handle(int index, const ReceivedMessage& message) {
    // Keep-alives are answered on both ports; the time exchange runs on the command port.
    if (message.type() == KeepAliveMessage && message.commandType() == CommandGet) {
        const std::uint8_t zero[kKeepAliveBodySize] = {};
        queueOut(index, wireMessage(KeepAliveMessage, CommandReply, zero, {.session = message.session()}));
        return;
    }
    if (index != static_cast<int>(SonarPort::Command)) return;
    auto body = message.body();
    switch (message.type()) {
    case TimeSyncMessage:
        if (message.commandType() == CommandGet) {
            queueOut(index, wireMessage(TimeSyncMessage, CommandReply,
                                        timeStampBody(platform::clock().wallUnixMs() + clockOffsetMs_),
                                        {.session = message.session()}));
        } else if (message.commandType() == CommandSet && body.size() >= kTimeSyncBodySize) {
            clockOffsetMs_ = timeStampToUnixMs(body) - platform::clock().wallUnixMs();
        }
        break;
    case TimeOffsetMessage:
        // The same sense as the program's slew: a positive value makes the clock earlier.
        if (message.commandType() == CommandSet && body.size() >= kTimeOffsetBodySize)
            clockOffsetMs_ -= readInt32(body, 0);
        break;
    default:
        for (auto& reply : model_.handle(message)) queueOut(index, std::move(reply));
        break;
    }
}

std::vector<std::uint8_t> SonarStandin::timeStampBody(std::int64_t unixMs) const {
    std::int64_t seconds = unixMs / 1000;
    std::int64_t ms = unixMs % 1000;
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    std::int32_t words[2] = {static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(ms)};
    std::vector<std::uint8_t> body(sizeof words);
    std::memcpy(body.data(), words, sizeof words);
    return body;
}

void SonarStandin::queueOut(int index, std::vector<std::uint8_t> bytes, StandinPort::Tag tag) {
    PortState& s = state_[index];
    if (s.oversizedNext && bytes.size() >= kMessageHeaderSize) {
        s.oversizedNext = false;
        SonarMessageHeader h = headerOf(bytes);
        h.bodySize = kOversizedBody;
        bytes.assign(sizeof h, 0);
        std::memcpy(bytes.data(), &h, sizeof h);
    }
    if (s.shortNext && bytes.size() > kMessageHeaderSize) {
        s.shortNext = false;
        SonarMessageHeader h = headerOf(bytes);
        h.bodySize /= 2;
        bytes.resize(kMessageHeaderSize + h.bodySize);
        std::memcpy(bytes.data(), &h, sizeof h);
    }
    if (s.garbageNext) {
        s.garbageNext = false;
        bytes.insert(bytes.begin(), std::begin(kGarbage), std::end(kGarbage));
    }
    queueWaking(index, [&](StandinPort& port) { port.queue(std::move(bytes), tag); });
}

void SonarStandin::send(SonarPort port, std::span<const std::uint8_t> wireBytes) {
    std::lock_guard lock(mutex_);
    queueOut(static_cast<int>(port), {wireBytes.begin(), wireBytes.end()});
}

void SonarStandin::send(SonarPort port, std::shared_ptr<const std::vector<std::uint8_t>> wireBytes) {
    std::lock_guard lock(mutex_);
    const int index = static_cast<int>(port);
    if (state_[index].spoilsNext()) {
        queueOut(index, *wireBytes);
        return;
    }
    queueWaking(index, [&](StandinPort& port) { port.queue(std::move(wireBytes)); });
}

void SonarStandin::sendTimeQuery() {
    std::lock_guard lock(mutex_);
    queueOut(0, wireMessage(TimeSyncMessage, CommandGet, {}, kOwnFields));
}

void SonarStandin::sendTimeSet(std::int64_t unixMs) {
    std::lock_guard lock(mutex_);
    queueOut(0, wireMessage(TimeSyncMessage, CommandSet, timeStampBody(unixMs), kOwnFields));
}

void SonarStandin::sendTimeOffset(std::int32_t ms) {
    std::lock_guard lock(mutex_);
    std::uint8_t body[sizeof ms];
    std::memcpy(body, &ms, sizeof ms);
    queueOut(0, wireMessage(TimeOffsetMessage, CommandSet, body, kOwnFields));
}

void SonarStandin::setFault(SonarPort port, SonarFault fault) {
    std::lock_guard lock(mutex_);
    PortState& s = state_[static_cast<int>(port)];
    switch (fault) {
    case SonarFault::Close:
        ports_[static_cast<int>(port)].closeConnection();
        break;
    case SonarFault::GarbageBeforeMarker:
        s.garbageNext = true;
        break;
    case SonarFault::ShortBody:
        s.shortNext = true;
        break;
    case SonarFault::Oversized:
        s.oversizedNext = true;
        break;
    case SonarFault::None:
    case SonarFault::Stall:
    case SonarFault::Silent:
    case SonarFault::JunkStream:
        s.fault = fault;
        break;
    }
    wake();
}

bool SonarStandin::connected(SonarPort port) const {
    std::lock_guard lock(mutex_);
    return ports_[static_cast<int>(port)].connected();
}

int SonarStandin::connectionsAccepted(SonarPort port) const {
    std::lock_guard lock(mutex_);
    return ports_[static_cast<int>(port)].connectionsAccepted();
}

void SonarStandin::setOwnPings(std::map<std::uint8_t, std::uint32_t> ownPings) {
    {
        std::lock_guard lock(mutex_);
        options_.ownPings = std::move(ownPings);
    }
    wake();
}

void SonarStandin::setClockOffsetMs(std::int64_t ms) {
    std::lock_guard lock(mutex_);
    clockOffsetMs_ = ms;
}

std::int64_t SonarStandin::clockOffsetMs() const {
    std::lock_guard lock(mutex_);
    return clockOffsetMs_;
}

std::int64_t SonarStandin::nowUnixMs() const {
    std::lock_guard lock(mutex_);
    return platform::clock().wallUnixMs() + clockOffsetMs_;
}

std::vector<ReceivedMessage> SonarStandin::received(SonarPort port) const {
    std::lock_guard lock(mutex_);
    return state_[static_cast<int>(port)].received;
}

std::size_t SonarStandin::receivedCount(SonarPort port, int type) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& m : state_[static_cast<int>(port)].received)
        if (type < 0 || m.type() == type) ++n;
    return n;
}

void SonarStandin::clearReceived() {
    std::lock_guard lock(mutex_);
    for (auto& s : state_) s.received.clear();
}

}  // namespace qv::standin

/*
 * One thread serves three listening ports in passes: it sends due pieces, polls, accepts, reads,
 * handles and writes. The first message on a connection triggers that port's greeting, and
 * messages to the peer pass through queueOut, where the garbage and piece faults are applied.
 * Public calls queue their bytes under the mutex shared with the thread, then wake it through an
 * event descriptor. Each port has its own fault, greeting flag, waiting pieces and record, so
 * breaking one link leaves the others running.
 */
#include "standins/enginepeer/EnginePeerStandin.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessageHeader.h"
#include "platform/Clock.h"
#include "platform/NamedThread.h"

namespace qv::standin {

namespace {

constexpr WireFields kQuorvane{.session = SessionProgram};
constexpr std::uint32_t kResetBodySize = 256;

// Copies the value in the machine's byte order. There is no bounds check: the body must already
// hold at + sizeof(T) bytes, so a 32-bit value at 32 needs at least 36.
template <class T>
void put(std::vector<std::uint8_t>& body, std::size_t at, T value) {
    std::memcpy(body.data() + at, &value, sizeof value);
}

}  // namespace

ProcessingParameterBlock EnginePeerOptions::defaultParameters() {
    // What Quorvane's settings give without a "Bathymetric" section, with 16 elements a side.
    ProcessingParameterBlock b{};
    // Fields not assigned here stay zero from the initialiser above.
    b.Processing = 1;
    b.ProcessingFlags = 40;
    b.PortInstallAngle = 30.0f;
    b.StbdInstallAngle = 30.0f;
    b.maxProcessRange = 108.17f;
    b.MinProcessingRange = 0.5f;
    b.MaxAltitude = 50.0f;
    b.MinAltitude = -5.0f;
    b.PortElementSpacing = 0.00315f;
    b.StbdElementSpacing = 0.00315f;
    b.PortArrayElements = 16;
    b.StbdArrayElements = 16;
    b.PortHorizontalOffset = 0.0808511f;
    b.StbdHorizontalOffset = 0.0808511f;
    b.ShadowFilterSensitivity = 0.25f;
    b.AutoAmplitudeSensitivity = 1.4f;
    b.SNRImprovementLevels = 3;
    b.MaxCrossTrackAverage = 0.1f;
    b.AmplitudeThreshold = 320;
    b.MinQualityFactor = 0.75f;
    b.MaxOutputAngle = 100.0f;
    b.DecimationFactor = 1;
    b.SpikeFilterZDelta = 2.0f;
    b.UncertaintyScaler = 0.25f;
    b.AveragingStartAngle = 20.0f;
    b.SmoothedDataShadingFactor = 0.7f;
    b.BoxcarFilterLength = 0.2f;
    b.AltitudeDataSource = 3;
    b.tvgPer100m = 50;
    b.tvgLimit = 60;
    b.SNRThreshold = 12;
    return b;
}

AuxSensorSelection EnginePeerOptions::defaultOptions() {
    AuxSensorSelection s{};
    // The loop fills the whole table first; the named entries then overwrite their 256 with 1, so
    // the order of the two loops matters.
    for (int i = 0; i < 24; ++i) s.entries[static_cast<std::size_t>(i)] = 256;
    for (AuxEntry e : {AuxPitchRoll, AuxPressure, AuxAltitude, AuxNMEA, AuxSV, AuxComprehensive}) s[e] = 1;
    return s;
}

EnginePeerStandin::EnginePeerStandin(EnginePeerOptions options)
    : options_(std::move(options)), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

EnginePeerStandin::~EnginePeerStandin() {
    stop();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool EnginePeerStandin::start(std::string* error) {
    std::string why;
    const std::uint16_t wanted[kEnginePortCount] = {options_.controlPort, options_.pingPort, options_.resultsPort};
    for (int i = 0; i < kEnginePortCount; ++i) {
        if (!ports_[i].listen(options_.address, wanted[i], why)) {
            if (error) *error = why;
            return false;
        }
    }
    // The ports listen before this point and the thread starts after it, so loop finds the flag
    // set and the ports ready.
    running_.store(true);
    thread_ = platform::startNamedThread("ENGINE_PEER", [this] { loop(); });
    return true;
}

void EnginePeerStandin::stop() {
    // Only the call that turns the flag off goes on; repeated calls, or one without a running
    // thread, do nothing.
    if (!running_.exchange(false)) return;
    wake();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    // Closed after the join, so the serving thread cannot be polling these descriptors any more.
    for (auto& p : ports_) p.close();
}

void EnginePeerStandin::loop() {
    while (running_.load()) runOnce(50);
}

void EnginePeerStandin::wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void EnginePeerStandin::runOnce(int waitMs) {
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < kEnginePortCount; ++i) {
            // Due pieces go out before the poll, and the wait is cut to the next one's time: with
            // waitMs 50 and a piece due in 12 ms, poll waits at most 12. Without this a piece
            // could be late by most of a pass.
            const int due = sendPieces(i);
            if (due >= 0) waitMs = std::min(waitMs, due);
            StandinPort& port = ports_[i];
            // Each port adds two entries after the wake descriptor: listener at 1 + 2i, connection
            // at 2 + 2i. Results, index 2, therefore has 5 and 6. An entry added elsewhere would
            // shift the index used after the poll.
            fds.push_back({port.listenerFd(), POLLIN, 0});
            fds.push_back({port.connectionFd(), static_cast<short>(POLLIN | (port.hasOutput() ? POLLOUT : 0)), 0});
        }
    }
    ::poll(fds.data(), fds.size(), waitMs);
    if (fds[0].revents & POLLIN) {
        std::uint64_t count;
        [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    // Taken again after the poll, which runs unlocked so that public calls are not held up by the
    // wait.
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kEnginePortCount; ++i) {
        StandinPort& port = ports_[i];
        PortState& state = state_[i];
        if ((fds[1 + 2 * i].revents & POLLIN) && port.acceptWaiting()) {
            // A new connection has to be greeted again, even if the previous one had been.
            state.greeted = false;
            state.pieces.clear();  // what was cut for the last connection
            // The connection is accepted and then closed, so the peer sees a link that opens and
            // ends, not a refused connect. The check below then skips the port.
            if (state.fault == EnginePeerFault::RefuseConnections) port.closeConnection();
        }
        if (!port.connected()) continue;
        std::vector<std::vector<std::uint8_t>> messages;
        if (!port.readMessages(messages)) state.greeted = false;
        for (auto& bytes : messages) {
            ReceivedMessage message{std::move(bytes)};
            // Handled before the move, which would empty the message. The record therefore also
            // holds messages that handle does not answer.
            handle(i, message);
            state.received.push_back(std::move(message));
        }
        if (port.connected()) port.writeQueued();
    }
}

void EnginePeerStandin::handle(int index, const ReceivedMessage& message) {
    PortState& state = state_[index];
    // The greeting waits for the peer's first message, not for the accept. It is queued before any
    // answer, so a first keep-alive on the control port brings parameters, options and then the
    // keep-alive reply.
    if (!state.greeted) {
        state.greeted = true;
        greet(index);
    }
    if (message.type() == KeepAliveMessage && state.fault != EnginePeerFault::SilentKeepAlives) {
        // Answered with the engine's counter: command type 2 on the results link, else 1.
        const std::uint8_t commandType = index == static_cast<int>(EnginePort::Results) ? CommandReply : CommandGet;
        std::vector<std::uint8_t> body(message.body().begin(), message.body().end());
        // Brings the echoed body to the fixed size: a short one gets zeros at its end and a long
        // one loses its tail, while the leading bytes stay as received.
        body.resize(kKeepAliveBodySize);
        queueOut(index, wireMessage(KeepAliveMessage, commandType, body, kQuorvane));
    }
}

// The results link gets no greeting. The control link gets the stored blocks, which are the latest
// given to sendParameters and sendOptions, not necessarily those from construction.
void EnginePeerStandin::greet(int index) {
    if (index == static_cast<int>(EnginePort::Control)) {
        queueOut(index, controlMessage(BathyParametersMessage, options_.parameters.bytes()));
        queueOut(index, controlMessage(BathyOptionsMessage, options_.options.bytes()));
    } else if (index == static_cast<int>(EnginePort::Ping)) {
        // The water sound speed Quorvane sends the engine when its data link connects.
        std::vector<std::uint8_t> body(kPressureSensorUdpBodySize, 0);
        const std::int64_t unixMs = platform::clock().wallUnixMs();
        // The wall time is split into whole seconds and the remaining milliseconds: 1700000000250
        // gives 1700000000 and 250.
        put(body, 0, static_cast<std::uint32_t>(unixMs / 1000));
        put(body, 4, static_cast<std::uint32_t>(unixMs % 1000));
        body[8] = 3;
        put(body, 24, std::int32_t{16});
        // Sent as a whole number of thousandths: 1500.0 m/s becomes 1500000. The cast drops any
        // smaller fraction.
        put(body, 32, static_cast<std::int32_t>(options_.soundSpeed * 1000.0));
        queueOut(index, wireMessage(PressureSensorMessage, CommandSet, body, kQuorvane));
    }
}

std::vector<std::uint8_t> EnginePeerStandin::controlMessage(std::uint16_t type, std::span<const std::uint8_t> body,
                                                            std::uint8_t channel) const {
    // A copy of the shared fields, so that setting the channel does not affect other messages.
    // Calibration passes its side here; the other control messages leave it 0.
    WireFields fields = kQuorvane;
    fields.channel = channel;
    return wireMessage(type, CommandSet, body, fields);
}

void EnginePeerStandin::queueOut(int index, std::vector<std::uint8_t> bytes) {
    PortState& state = state_[index];
    if (state.garbageNext) {
        // Cleared first, so the stray bytes precede just one message. They go directly to the
        // port, apart from any cutting into pieces.
        state.garbageNext = false;
        // An odd number of bytes, one of them the marker's first byte.
        ports_[index].queue({0xDE, 0x01, 0xAD});
    }
    // Only a message longer than its header is cut, as a header alone has no body for the third
    // write. The pieces are 2 bytes, the rest of the header, and the body.
    if (state.fault == EnginePeerFault::MessagesInPieces && bytes.size() > kMessageHeaderSize) {
        const auto at = [&](std::size_t n) { return bytes.begin() + static_cast<std::ptrdiff_t>(n); };
        state.pieces.emplace_back(bytes.begin(), at(2));
        state.pieces.emplace_back(at(2), at(kMessageHeaderSize));
        state.pieces.emplace_back(at(kMessageHeaderSize), bytes.end());
        return;
    }
    // Behind the pieces still to come, whole.
    if (!state.pieces.empty()) {
        // This also applies after the fault is cleared: written directly, the message would land
        // in the middle of one whose pieces are only partly sent.
        state.pieces.push_back(std::move(bytes));
        return;
    }
    ports_[index].queue(std::move(bytes));
}

int EnginePeerStandin::sendPieces(int index) {
    PortState& state = state_[index];
    StandinPort& port = ports_[index];
    // Pieces stay queued while there is no connection, and runOnce discards them when it accepts
    // the next one.
    if (state.pieces.empty() || !port.connected()) return -1;
    const auto now = std::chrono::steady_clock::now();
    // One piece in the socket at a time: the next waits until the one before went out.
    if (port.hasOutput()) return kPieceGapMs;
    // The time starts at the clock's epoch, so the first piece normally goes at once. For three
    // pieces the writes come at about 0, 25 and 50 ms, later if the socket is slow to take one.
    if (now >= state.nextPieceAt) {
        port.queue(std::move(state.pieces.front()));
        state.pieces.pop_front();
        // Written now, not at the end of the pass, so that the pause runs from the actual write
        // and poll is not asked to wait for it.
        port.writeQueued();
        state.nextPieceAt = now + std::chrono::milliseconds(kPieceGapMs);
        if (state.pieces.empty()) return -1;
    }
    // The cast rounds down, so 24.6 ms left returns 24. The poll may end slightly early; the next
    // pass then finds the piece not yet due and asks again, with 0 at the least.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(state.nextPieceAt - now).count();
    return static_cast<int>(std::max<std::int64_t>(left, 0));
}

bool EnginePeerStandin::connected(EnginePort p) const {
    std::lock_guard lock(mutex_);
    return ports_[static_cast<int>(p)].connected();
}

int EnginePeerStandin::connections(EnginePort p) const {
    std::lock_guard lock(mutex_);
    return ports_[static_cast<int>(p)].connectionsAccepted();
}

bool EnginePeerStandin::hasOutput(EnginePort p) const {
    std::lock_guard lock(mutex_);
    return ports_[static_cast<int>(p)].hasOutput();
}

void EnginePeerStandin::sendParameters(const ProcessingParameterBlock& block) {
    std::lock_guard lock(mutex_);
    // Stored as well as queued, so a later greeting carries the same block.
    options_.parameters = block;
    queueOut(static_cast<int>(EnginePort::Control), controlMessage(BathyParametersMessage, block.bytes()));
    wake();
}

void EnginePeerStandin::sendOptions(const AuxSensorSelection& options) {
    std::lock_guard lock(mutex_);
    options_.options = options;
    queueOut(static_cast<int>(EnginePort::Control), controlMessage(BathyOptionsMessage, options.bytes()));
    wake();
}

void EnginePeerStandin::sendShutdown() {
    const std::uint8_t zero[kShutdownBodySize] = {};
    std::lock_guard lock(mutex_);
    queueOut(static_cast<int>(EnginePort::Control), controlMessage(ShutdownMessage, zero));
    wake();
}

void EnginePeerStandin::sendReset() {
    const std::vector<std::uint8_t> body(kResetBodySize, 0);
    std::lock_guard lock(mutex_);
    queueOut(static_cast<int>(EnginePort::Control), controlMessage(BathyResetMessage, body));
    wake();
}

void EnginePeerStandin::sendCalibration(std::uint8_t side, std::span<const std::uint8_t> body) {
    std::lock_guard lock(mutex_);
    // The side travels in the header's channel field; the body is passed on as given.
    queueOut(static_cast<int>(EnginePort::Control), controlMessage(ArrayCalibrationMessage, body, side));
    wake();
}

void EnginePeerStandin::send(EnginePort p, std::span<const std::uint8_t> wireBytes) {
    std::lock_guard lock(mutex_);
    // The bytes are copied, so the caller's buffer need not outlive the call. They are not parsed,
    // but the port's garbage and piece faults still apply.
    queueOut(static_cast<int>(p), std::vector<std::uint8_t>(wireBytes.begin(), wireBytes.end()));
    wake();
}

void EnginePeerStandin::setFault(EnginePort p, EnginePeerFault fault) {
    std::lock_guard lock(mutex_);
    const int i = static_cast<int>(p);
    state_[i].fault = fault;
    // Both faults end the present connection. RefuseConnections then stays set and closes later
    // ones too, while Close is reset below so that the next connection is served normally.
    if (fault == EnginePeerFault::Close || fault == EnginePeerFault::RefuseConnections) {
        ports_[i].closeConnection();
        state_[i].greeted = false;
    }
    if (fault == EnginePeerFault::Close) state_[i].fault = EnginePeerFault::None;
    if (fault == EnginePeerFault::GarbageBeforeMarker) {
        // Kept in its own flag because the fault returns to None at once. A later clearFault does
        // not withdraw it; the next message queued on the port uses it up.
        state_[i].garbageNext = true;
        state_[i].fault = EnginePeerFault::None;
    }
    wake();
}

std::vector<ReceivedMessage> EnginePeerStandin::received(EnginePort p) const {
    std::lock_guard lock(mutex_);
    return state_[static_cast<int>(p)].received;
}

std::size_t EnginePeerStandin::receivedCount(EnginePort p, int type) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& m : state_[static_cast<int>(p)].received) {
        // A negative type, the default, counts all messages on the port.
        if (type < 0 || m.type() == type) ++n;
    }
    return n;
}

void EnginePeerStandin::clearReceived() {
    std::lock_guard lock(mutex_);
    // Only the records are emptied; connections, greetings, faults and waiting pieces are
    // untouched, so a test can count afresh on a running link.
    for (auto& s : state_) s.received.clear();
}

}  // namespace qv::standin

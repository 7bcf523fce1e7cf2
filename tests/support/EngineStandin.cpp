/*
 * Plays the engine's end of three socket links from one polling thread. The public calls leave
 * their wishes in a Link, as queued bytes or flags, and read back what was recorded there; the
 * thread's next pass through serve() acts on them. mutex_ guards the links for both sides, so a
 * call's effect on a socket comes later than its return.
 */
#include "tests/support/EngineStandin.h"

#include <chrono>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/net/SonarMessageHandler.h"

namespace qv::test {

namespace {

constexpr int kBufferBytes = 2 * 1024 * 1024;
constexpr uint8_t kEngineVersion = 0x90;

// The counter fills the first four bytes of the body. The bytes are returned as a copy because the
// message ends with this function.
std::vector<uint8_t> keepAliveBytes(uint32_t counter, uint8_t commandType) {
    SonarMessagePtr m = makeMessage(KeepAliveMessage, kKeepAliveBodySize, commandType);
    m->header.version = kEngineVersion;
    m->header.session = 1;
    std::memcpy(m->body().data(), &counter, sizeof counter);
    const auto bytes = m->wireBytes();
    return {bytes.begin(), bytes.end()};
}

}  // namespace

// Needs at least a whole header in bytes. The copy avoids reading a header from an address that
// may not be aligned for it.
uint16_t EngineReceived::type() const {
    SonarMessageHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    return h.type;
}

uint8_t EngineReceived::commandType() const { return bytes.size() > 6 ? bytes[6] : 0; }

std::span<const uint8_t> EngineReceived::body() const {
    return std::span<const uint8_t>(bytes).subspan(kMessageHeaderSize);
}

uint32_t EngineReceived::word(size_t bodyOffset) const {
    uint32_t v = 0;
    // All four bytes must lie in the message: with a body of 8 bytes, offset 4 is read and offset
    // 5 gives 0.
    if (kMessageHeaderSize + bodyOffset + 4 <= bytes.size())
        std::memcpy(&v, bytes.data() + kMessageHeaderSize + bodyOffset, sizeof v);
    return v;
}

EngineStandin::EngineStandin(EngineStandinPorts ports) {
    // The order must match the values of EngineSide, which index links_ everywhere else.
    const uint16_t port[3] = {ports.control, ports.results, ports.pings};
    for (int i = 0; i < 3; ++i) {
        links_[static_cast<size_t>(i)] = std::make_unique<Link>(kBufferBytes);
        net::ESocket& s = links_[static_cast<size_t>(i)]->socket;
        s.setHost("127.0.0.1");
        s.setPort(port[i]);
        s.setMode(net::ESocket::kModeClient);
        s.setConfigSource(net::ESocket::kConfigFromCaller);
        s.setRecvBufferSize(net::ESocket::kMaxBufferSize);
        s.setSendBufferSize(net::ESocket::kMaxBufferSize);
        s.setFailurePauseMs(5);
    }
}

EngineStandin::~EngineStandin() { stop(); }

void EngineStandin::start() {
    // The exchange lets one caller through, so a second start makes no second thread.
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] { loop(); });
}

void EngineStandin::stop() {
    if (!running_.exchange(false)) return;
    // Joined before the lock is taken: the loop needs mutex_ to finish its pass, so joining under
    // it could wait forever. With the thread gone, nothing reopens the sockets closed below.
    thread_.join();
    std::lock_guard lock(mutex_);
    for (auto& l : links_) l->socket.close(true);
}

void EngineStandin::loop() {
    while (running_.load()) {
        {
            std::lock_guard lock(mutex_);
            for (int i = 0; i < 3; ++i) serve(i);
        }
        // Sleeping outside the lock gives the public calls their turn between passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void EngineStandin::serve(int index) {
    Link& l = *links_[static_cast<size_t>(index)];
    // Comes before the heldDown check, since a drop that holds the link down sets both flags and
    // must still close it. Without the hold, this same pass goes on to connect again.
    if (l.dropNow) {
        l.dropNow = false;
        l.socket.close(true);
        l.wasConnected = false;
    }
    if (l.heldDown) return;
    if (!l.socket.hasConnection()) {
        l.wasConnected = false;
        l.socket.open();
        if (!l.socket.hasConnection()) return;
    }
    if (!l.wasConnected) {
        // The engine's first keep-alive, which tells the program the link is there.
        l.wasConnected = true;
        ++l.connections;
        // Goes in front of messages queued while the link was down, so that the greeting is the
        // first thing sent.
        l.outgoing.insert(l.outgoing.begin(), keepAliveBytes(0, CommandReply));
    }
    for (;;) {
        const int n = l.reader.read(l.socket);
        if (n <= 0) {
            // A negative result marks the link as lost, so the next pass that finds a connection
            // counts and greets it as new.
            if (n < 0) l.wasConnected = false;
            break;
        }
        l.received.push_back({std::vector<uint8_t>(l.reader.message(), l.reader.message() + n)});
    }
    while (!l.outgoing.empty() && l.socket.hasConnection()) {
        const std::vector<uint8_t>& bytes = l.outgoing.front();
        // A message leaves the queue after it was written whole; otherwise it stays in front and
        // is sent again from its first byte on a later pass.
        if (l.socket.write(bytes.data(), static_cast<int>(bytes.size()), 2000) != static_cast<int>(bytes.size())) break;
        l.outgoing.erase(l.outgoing.begin());
    }
}

bool EngineStandin::connected(EngineSide side) const {
    std::lock_guard lock(mutex_);
    // Tells the state as of the last pass, so it can still be true just after drop().
    return links_[static_cast<size_t>(side)]->wasConnected;
}

int EngineStandin::connections(EngineSide side) const {
    std::lock_guard lock(mutex_);
    return links_[static_cast<size_t>(side)]->connections;
}

std::vector<EngineReceived> EngineStandin::received(EngineSide side) const {
    std::lock_guard lock(mutex_);
    return links_[static_cast<size_t>(side)]->received;
}

size_t EngineStandin::receivedCount(EngineSide side, int type) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // A negative type counts every message.
    for (const EngineReceived& r : links_[static_cast<size_t>(side)]->received) n += type < 0 || r.type() == type;
    return n;
}

std::vector<uint16_t> EngineStandin::receivedTypes(EngineSide side) const {
    std::vector<uint16_t> types;
    // received() takes the lock itself and mutex_ is not recursive, so it must not be held here.
    for (const EngineReceived& r : received(side)) types.push_back(r.type());
    return types;
}

void EngineStandin::clearReceived() {
    std::lock_guard lock(mutex_);
    for (auto& l : links_) l->received.clear();
}

void EngineStandin::send(EngineSide side, const SonarMessage& message) {
    const auto bytes = message.wireBytes();
    std::lock_guard lock(mutex_);
    links_[static_cast<size_t>(side)]->outgoing.emplace_back(bytes.begin(), bytes.end());
}

void EngineStandin::sendKeepAlive(EngineSide side, uint32_t counter, uint8_t commandType) {
    std::lock_guard lock(mutex_);
    links_[static_cast<size_t>(side)]->outgoing.push_back(keepAliveBytes(counter, commandType));
}

void EngineStandin::drop(EngineSide side, bool holdDown) {
    std::lock_guard lock(mutex_);
    Link& l = *links_[static_cast<size_t>(side)];
    l.dropNow = true;
    // Dropping without holdDown also lifts an earlier hold.
    l.heldDown = holdDown;
}

void EngineStandin::allow(EngineSide side) {
    std::lock_guard lock(mutex_);
    links_[static_cast<size_t>(side)]->heldDown = false;
}

}  // namespace qv::test

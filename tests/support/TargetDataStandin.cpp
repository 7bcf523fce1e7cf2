/*
 * Plays the server end of a link: a scripted target becomes a start message, one message per ping
 * and, unless switched off, an end message. The send methods only put bytes in outgoing_; step,
 * called over and over by run, takes or renews the connection, greets it, reads a message into
 * received_ and then works off the queue. Between start and stop only that thread touches socket_
 * and reader_, while tests reach it through atomics and the two containers under mutex_.
 */
#include "tests/support/TargetDataStandin.h"

#include <chrono>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/net/SonarMessageHandler.h"
#include "display/targetexport/TargetMessages.h"
#include "navigation/settings/NavSettings.h"

namespace qv::test {

namespace {

std::vector<uint8_t> bytesOf(const SonarMessage& m) {
    const auto w = m.wireBytes();
    return std::vector<uint8_t>(w.begin(), w.end());
}

}  // namespace

std::array<uint32_t, 256> ScriptedTarget::palette() {
    std::array<uint32_t, 256> p{};
    // The top byte stays 0xFF and the others come from i: entry 200 is 0xFFC83764 (200, 55, 100).
    // i / 2 ends at 127, so no part spills into its neighbour.
    for (uint32_t i = 0; i < 256; ++i) p[i] = 0xFF000000u | (i << 16) | ((255 - i) << 8) | (i / 2);
    return p;
}

uint32_t StandinReceived::firstWord() const {
    uint32_t v = 0;
    if (body.size() >= 4) std::memcpy(&v, body.data(), 4);
    return v;
}

std::vector<SonarMessagePtr> buildScriptedTarget(const ScriptedTarget& t) {
    std::vector<SonarMessagePtr> out;
    const SonarMessageHeader base = targetMessageHeader(t.subBottom ? SubsystemSubBottom : SubsystemSideScan0, t.channel);
    // Static because f carries only a pointer to it; the table is built at the first call and
    // shared by later ones.
    static const std::array<uint32_t, 256> palette = ScriptedTarget::palette();
    TargetStartFields f;
    f.pingCount = t.pings;
    f.pingNumber = t.firstPingNumber + t.markedIndex;
    f.sampleIndex = t.markedSample;
    f.zoom = 100;
    f.soundSpeed = t.soundSpeed;
    f.groundScale = t.groundScale;
    f.systemType = t.systemType;
    f.subBottom = t.subBottom;
    auto& a = f.navigation.activeOffsets;
    a[kOffsetX] = t.navOffsets[0];
    a[kOffsetY] = t.navOffsets[1];
    a[kOffsetLatitude] = t.navOffsets[2];
    a[kOffsetLongitude] = t.navOffsets[3];
    a[kOffsetDepth] = t.navOffsets[4];
    a[kOffsetHeading] = t.navOffsets[5];
    a[kOffsetPitch] = t.navOffsets[6];
    a[kOffsetRoll] = t.navOffsets[7];
    a[kOffsetAft] = t.navOffsets[8];
    a[kOffsetStarboard] = t.navOffsets[9];
    f.palette = &palette;
    f.fileText = t.fileText;
    out.push_back(buildTargetStart(base, f));

    std::vector<uint8_t> values;
    for (uint32_t k = 0; k < t.pings; ++k) {
        SonarDataHeader h{};
        h.pingNumber = t.firstPingNumber + k;
        h.sampleInterval = 20'000;
        h.speed = 40;
        h.millisecondsToday = 36'000'000 + 100 * k;
        h.heading = t.heading;
        h.course = t.course;
        h.coordinateUnits = t.coordinateUnits;
        h.longitudeOrX = t.longitudeOrX;
        h.latitudeOrY = t.latitudeOrY;
        h.altitude = t.altitude;
        // emptyPings and headerSampleCount go by index, not by ping number: with the defaults,
        // index 3 is ping 1003.
        const bool empty = t.emptyPings.count(k) != 0;
        values.assign(empty ? 0 : t.samples, 0);
        for (uint32_t s = 0; s < values.size(); ++s) values[s] = ScriptedTarget::sampleValue(k, s);
        h.sampleCount = static_cast<uint16_t>(values.size());
        if (auto it = t.headerSampleCount.find(k); it != t.headerSampleCount.end()) h.sampleCount = it->second;
        TargetPing ping;
        ping.header = &h;
        ping.values = values;
        ping.traceChannel = t.channel;
        ping.bottomSample = t.bottomSample;
        SonarMessagePtr m = buildTargetPing(base, ping);
        // The builder keeps the header's count as given: a test may make it disagree.
        out.push_back(std::move(m));
    }
    if (t.sendEnd) out.push_back(buildTargetEnd(base, t.endCount.value_or(t.pings)));
    return out;
}

TargetDataStandin::TargetDataStandin(uint16_t port) {
    socket_.setHost("127.0.0.1");
    socket_.setPort(port);
    socket_.setMode(net::ESocket::kModeServer);
    socket_.setConfigSource(net::ESocket::kConfigFromCaller);
    socket_.setFailurePauseMs(0);
}

TargetDataStandin::~TargetDataStandin() { stop(); }

// Opens on the caller's thread, so port() is already valid on return, also when the system chose
// the port. A local port of 0 counts as failure, and then no thread is started.
bool TargetDataStandin::start() {
    socket_.open();
    port_.store(socket_.localPort());
    if (port_.load() == 0) return false;
    thread_ = std::thread([this] { run(); });
    return true;
}

// The join comes before the close because the thread uses socket_ until its last step. stop_ stays
// set afterwards, so an object serves for one start.
void TargetDataStandin::stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    socket_.close(true);
}

void TargetDataStandin::send(const ScriptedTarget& target) {
    for (auto& m : buildScriptedTarget(target)) send(std::move(m));
}

void TargetDataStandin::send(SonarMessagePtr message) {
    if (message) sendRaw(bytesOf(*message));
}

void TargetDataStandin::sendRaw(std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    outgoing_.push_back(std::move(bytes));
}

std::vector<StandinReceived> TargetDataStandin::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Counts what still waits in the queue. A message that step has taken out to write is no longer in
// it, so 0 does not prove that the last one has gone out.
size_t TargetDataStandin::pendingBytes() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& b : outgoing_) n += b.size();
    return n;
}

// Writes straight to the socket instead of through the queue, so the greeting precedes anything
// queued before the client came. The nine bytes are the text without its terminator.
void TargetDataStandin::greet() {
    SonarMessagePtr m = makeMessage(SurveyFolderMessage, kSurveyFolderBodySize, CommandReply);
    std::memcpy(m->body().data(), "D:\\Survey", 9);
    const auto w = m->wireBytes();
    socket_.write(w.data(), static_cast<int>(w.size()), 2000);
}

void TargetDataStandin::run() {
    while (!stop_.load()) step();
}

void TargetDataStandin::step() {
    if (dropRequested_.exchange(false)) socket_.close(false);
    if (!socket_.hasConnection() || socket_.checkConnection() != 0) {
        connected_.store(false);
        socket_.open();
        if (!socket_.hasConnection()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return;
        }
        // Counted before connected_ turns true, so a test that sees clientConnected() finds the
        // connection in connections().
        connections_.fetch_add(1);
        connected_.store(true);
        greet();
    }
    bool busy = false;
    const int n = reader_.read(socket_);
    if (n > 0) {
        busy = true;
        StandinReceived r;
        r.header = reader_.header();
        r.body.assign(reader_.message() + kMessageHeaderSize, reader_.message() + n);
        r.connection = connections_.load();
        const bool keepAlive = r.header.type == KeepAliveMessage;
        const uint32_t counter = r.firstWord();
        {
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(r));
        }
        // The query is recorded even when answers are off. The reply echoes its first word, by
        // which the client can match the two.
        if (keepAlive && answerKeepAlives_.load()) {
            SonarMessagePtr reply = makeMessage(KeepAliveMessage, kKeepAliveBodySize, CommandReply);
            reply->header.session = SessionProgram;
            std::memcpy(reply->body().data(), &counter, 4);
            const auto w = reply->wireBytes();
            socket_.write(w.data(), static_cast<int>(w.size()), 2000);
        }
    }
    for (;;) {
        std::vector<uint8_t> next;
        {
            // The lock covers only the queue, not the write, so senders are not held up by a slow
            // client. Without a connection, messages stay queued for the next one.
            std::lock_guard lock(mutex_);
            if (outgoing_.empty() || !socket_.hasConnection()) break;
            next = std::move(outgoing_.front());
            outgoing_.pop_front();
        }
        busy = true;
        // A short write ends the round: this message is already off the queue, those behind it
        // stay for a later step.
        if (socket_.write(next.data(), static_cast<int>(next.size()), 10'000) != static_cast<int>(next.size())) break;
    }
    if (!busy && socket_.hasConnection()) socket_.waitReadable(2);
}

}  // namespace qv::test

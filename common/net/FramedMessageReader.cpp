#include "common/net/FramedMessageReader.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "platform/Clock.h"

namespace qv::net {

namespace {
constexpr uint8_t kMarkerLow = static_cast<uint8_t>(kMessageMarker & 0xFF);
constexpr uint8_t kMarkerHigh = static_cast<uint8_t>(kMessageMarker >> 8);
// Bulk reads take up to this much beyond one whole message.
constexpr size_t kSlack = 64 * 1024;

int64_t nowMs() { return platform::clock().monotonicMs(); }
}  // namespace

FramedMessageReader::FramedMessageReader(uint32_t capacity)
    : capacity_(std::max<uint32_t>(capacity, kMessageHeaderSize)), buffer_(capacity_ + kSlack) {}

void FramedMessageReader::reset() {
    begin_ = end_ = 0;
    lastLength_ = 0;
}

SonarMessageHeader FramedMessageReader::header() const {
    SonarMessageHeader h;
    std::memcpy(&h, message(), sizeof h);
    return h;
}

void FramedMessageReader::consumeLast() {
    begin_ += lastLength_;
    lastLength_ = 0;
    if (begin_ == end_) begin_ = end_ = 0;
}

void FramedMessageReader::discard(size_t n) {
    begin_ += n;
    discarded_ += n;
}

size_t FramedMessageReader::makeRoom() {
    if (end_ == buffer_.size() && begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, kept());
        end_ -= begin_;
        begin_ = 0;
    }
    return buffer_.size() - end_;
}

void FramedMessageReader::append(std::span<const uint8_t> bytes) {
    consumeLast();
    if (!bytes.empty()) lastByteMs_ = nowMs();
    while (!bytes.empty()) {
        size_t room = makeRoom();
        if (room == 0) {
            // Only garbage can fill the whole buffer without a complete message in it.
            discard(std::min(bytes.size(), kept()));
            room = makeRoom();
        }
        const size_t n = std::min(room, bytes.size());
        std::memcpy(buffer_.data() + end_, bytes.data(), n);
        end_ += n;
        bytes = bytes.subspan(n);
    }
}

int FramedMessageReader::next() {
    consumeLast();
    // The marker, at any offset; a lone first byte at the end is kept for the next read.
    const uint8_t* start = buffer_.data() + begin_;
    const uint8_t* stop = buffer_.data() + end_;
    const uint8_t* p = start;
    while (p < stop) {
        p = static_cast<const uint8_t*>(std::memchr(p, kMarkerLow, static_cast<size_t>(stop - p)));
        if (!p) {
            p = stop;
            break;
        }
        if (p + 1 == stop || p[1] == kMarkerHigh) break;
        ++p;
    }
    if (p > start) {
        discard(static_cast<size_t>(p - start));
        refused_ = Refusal::BadBytes;
    }
    if (kept() < kMessageHeaderSize) return 0;

    SonarMessageHeader header;
    std::memcpy(&header, buffer_.data() + begin_, sizeof header);
    const uint64_t total = uint64_t{kMessageHeaderSize} + header.bodySize;
    if (total > capacity_) {
        discard(1);
        refused_ = Refusal::HugeLength;
        return -1;
    }
    if (kept() < total) return 0;  // the rest comes with later bytes
    lastLength_ = static_cast<size_t>(total);
    return static_cast<int>(total);
}

void FramedMessageReader::sayRefused(ESocket& socket) {
    if (refused_) socket.noteRefusal(*refused_);
    refused_.reset();
}

void FramedMessageReader::followConnection(const ESocket& socket) {
    if (socket.connectionsEnded() == connection_) return;
    connection_ = socket.connectionsEnded();
    reset();
}

int FramedMessageReader::failed(const ESocket& socket) {
    reset();
    connection_ = socket.connectionsEnded();
    return -1;
}

int FramedMessageReader::read(ESocket& socket) {
    followConnection(socket);
    int n = next();
    sayRefused(socket);
    if (n != 0) return n;
    using Steady = std::chrono::steady_clock;
    const Steady::time_point giveUp = Steady::now() + std::chrono::milliseconds(kPieceWaitMs);
    for (;;) {
        const size_t room = makeRoom();
        if (room == 0) return 0;  // only a whole message can fill the buffer: next() took it
        const int got = socket.readSome(buffer_.data() + end_, static_cast<int>(std::min<size_t>(room, INT_MAX)));
        if (got < 0) {
            // A message the connection's end cut short.
            if (kept() > 0 && buffer_[begin_] == kMarkerLow) socket.noteRefusal(Refusal::CutMessage);
            return failed(socket);
        }
        if (got > 0) {
            end_ += static_cast<size_t>(got);
            lastByteMs_ = nowMs();
            n = next();
            sayRefused(socket);
            if (n != 0) return n;
            continue;
        }
        if (!midMessage()) return 0;
        // A message has begun: its next piece is usually close behind.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Steady::now()).count();
        if (left <= 0 || socket.waitReadable(static_cast<int>(left)) != 1) break;
    }
    if (nowMs() - lastByteMs_ <= socket.readCompletionTimeoutMs()) return 0;
    // The peer stopped inside a message: the link has failed, as a read that stopped would.
    socket.noteRefusal(Refusal::CutMessage);
    socket.close(false);
    return failed(socket);
}

}  // namespace qv::net

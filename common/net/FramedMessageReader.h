#pragma once
// Whole framed messages from a stream socket, found by their marker at any byte offset: a
// glitch of odd length before a marker costs only the glitch, never the messages after it.
// Bytes are taken from the socket in bulk and kept between calls, so a message that arrives
// in pieces is completed by later calls without waiting inside one.
//
// A header whose body does not arrive within kBodyWaitMs (on the program clock) is taken as
// garbage that happened to contain a marker: the reader moves one byte on and looks again.
// What read(ESocket&) turns away (bytes before a marker, a length beyond the capacity, a message
// cut short) is said through the socket's refusal log (ESocket::noteRefusal).
// One reader belongs to one link thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/net/ESocket.h"

namespace qv::net {

class FramedMessageReader {
public:
    static constexpr int64_t kBodyWaitMs = 2000;

    // capacity: the largest whole message (header and body) accepted.
    explicit FramedMessageReader(uint32_t capacity);

    // The whole length of the message now at message() when one is complete; 0 when nothing
    // (or not enough) arrived; -1 when the connection failed (the socket closes it; the bytes
    // kept are dropped) or the next message announces more than the capacity (its marker is
    // passed over, so the next call looks for a marker inside it).
    int read(ESocket& socket);

    // As read, from the bytes already kept (append() puts bytes there without a socket).
    int next();
    void append(std::span<const uint8_t> bytes);

    // The message that the last read or next returned; valid until the next call.
    const uint8_t* message() const { return buffer_.data() + begin_; }
    // Forgets every byte kept (a new connection starts clean).
    void reset();

    uint64_t discardedBytes() const { return discarded_; }
    uint32_t capacity() const { return capacity_; }

private:
    void consumeLast();
    void discard(size_t n);
    // Tells the socket what the last next() turned away, once.
    void sayRefused(ESocket& socket);
    size_t kept() const { return end_ - begin_; }
    // Room at the end, moving the kept bytes to the front when that makes room.
    size_t makeRoom();

    uint32_t capacity_;
    std::vector<uint8_t> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    size_t lastLength_ = 0;      // the message handed out last, consumed by the next call
    int64_t headerSeenMs_ = -1;  // when the incomplete message at begin_ was first seen
    uint64_t discarded_ = 0;
    std::optional<Refusal> refused_;  // what next() turned away and read() has not said yet
};

}  // namespace qv::net

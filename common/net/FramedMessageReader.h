#pragma once
// Whole framed messages from a stream socket: the one reader of every link that takes framed
// messages. A message is found by its marker at any byte offset: a glitch of odd length before
// a marker costs only the glitch, never the messages after it. Bytes are taken from the socket
// in bulk and kept between calls, so a message the network cuts anywhere (in its marker, its
// header or its body) is completed by later calls. A call waits at most kPieceWaitMs for the
// rest of a message that has begun, so the link's thread goes on with its polls, sends and
// keep-alives between the pieces.
//
// A message that has begun and then gets no byte for the socket's read-completion time-out
// (ESocket::readCompletionTimeoutMs, on the program clock) fails the link: the connection is
// closed and read() gives -1, as for any failed read, so the link reconnects as after any
// failure. Its bytes are never scanned again as garbage. Bytes kept from a connection that has
// ended are dropped: a new connection starts clean.
// What read(ESocket&) turns away (bytes before a marker, a length beyond the capacity, a message
// cut short) is said through the socket's refusal log (ESocket::noteRefusal).
// One reader belongs to one link thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/messages/SonarMessageHeader.h"
#include "common/net/ESocket.h"

namespace qv::net {

class FramedMessageReader {
public:
    // The longest one call waits (real time) for the rest of a message that has begun.
    static constexpr int kPieceWaitMs = 20;

    // capacity: the largest whole message (header and body) accepted.
    explicit FramedMessageReader(uint32_t capacity);

    // The whole length of the message now at message() when one is complete; 0 when nothing
    // (or not enough) arrived; -1 when the connection failed or stopped inside a message (the
    // connection is closed; the bytes kept are dropped) or the next message announces more
    // than the capacity (its marker is passed over, so the next call looks for a marker
    // inside it).
    int read(ESocket& socket);

    // As read, from the bytes already kept (append() puts bytes there without a socket); no
    // time-out applies here.
    int next();
    void append(std::span<const uint8_t> bytes);

    // The message that the last read or next returned; valid until the next call.
    const uint8_t* message() const { return buffer_.data() + begin_; }
    // Its header.
    SonarMessageHeader header() const;
    // Whether the bytes of a message that is not whole yet are kept (after a call that gave 0).
    bool midMessage() const { return lastLength_ == 0 && kept() > 0; }
    // Forgets every byte kept (a new connection starts clean).
    void reset();

    uint64_t discardedBytes() const { return discarded_; }
    uint32_t capacity() const { return capacity_; }

private:
    void consumeLast();
    void discard(size_t n);
    // Tells the socket what the last next() turned away, once.
    void sayRefused(ESocket& socket);
    // Drops what was kept of a connection the socket has closed since.
    void followConnection(const ESocket& socket);
    // A connection that failed under the reader: what was kept goes with it.
    int failed(const ESocket& socket);
    size_t kept() const { return end_ - begin_; }
    // Room at the end, moving the kept bytes to the front when that makes room.
    size_t makeRoom();

    uint32_t capacity_;
    std::vector<uint8_t> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    size_t lastLength_ = 0;     // the message handed out last, consumed by the next call
    int64_t lastByteMs_ = 0;    // when bytes last arrived (program clock)
    uint64_t connection_ = 0;   // the socket's count of ended connections the kept bytes follow
    uint64_t discarded_ = 0;
    std::optional<Refusal> refused_;  // what next() turned away and read() has not said yet
};

}  // namespace qv::net

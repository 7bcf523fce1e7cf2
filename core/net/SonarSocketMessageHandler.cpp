/*
 * Connects a socket link to a message bus on the receiving side and to an outgoing queue on the
 * sending side. A received message first acts on the clocks if it is a time message, then is
 * posted; one the bus refuses stays in received_ and holds up reading until postWaiting() gets it
 * through. For sending, keep-alives and time messages are prebuilt and asked for by bits in
 * requests_, which nextOutput() serves before the queue. The block it hands out stays chosen until
 * outputSent() releases it or, for a prebuilt one, the link goes down.
 */
#include "core/net/SonarSocketMessageHandler.h"

#include <cstdlib>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "core/net/LinkStateBlock.h"
#include "core/net/NetworkIO.h"
#include "core/net/SocketIO.h"
#include "core/net/SonarLinkTime.h"

namespace qv::net {
namespace {

// Index of each canned message, in the order of its request bit.
enum CannedIndex { KeepAlive = 0, TimeReply = 1, TimeQuery = 2, TimeOffset = 3, SetTime = 4 };

// Low byte first: a marker of 0x1234 would give 0x34, 0x12.
constexpr std::uint8_t kMarkerBytes[2] = {kMessageMarker & 0xFF, kMessageMarker >> 8};

// Copied rather than cast, since the body need not be aligned. The caller must have checked that
// four bytes are there.
std::int32_t readInt32(std::span<const std::uint8_t> body) {
    std::int32_t v;
    std::memcpy(&v, body.data(), sizeof v);
    return v;
}

// The low two bits of a time word's kind, with 3 counted as 0.
std::int32_t previousKind(std::int32_t word) {
    // 5 gives 1, 6 gives 2, and 7 gives 0.
    std::int32_t kind = word & 3;
    return kind == 3 ? 0 : kind;
}

}  // namespace

// Each message sits at the index of its request bit, because nextOutput() finds it by bit number.
// Type, command and length are fixed here; later only bodies are rewritten.
SonarSocketMessageHandler::SonarSocketMessageHandler(NetworkIO& owner) : owner_(owner) {
    canned_[KeepAlive] = makeCanned(KeepAliveMessage, CommandGet, kKeepAliveBodySize);
    canned_[TimeReply] = makeCanned(TimeSyncMessage, CommandReply, kTimeSyncBodySize);
    canned_[TimeQuery] = makeCanned(TimeSyncMessage, CommandGet, 0);
    canned_[TimeOffset] = makeCanned(TimeOffsetMessage, CommandSet, kTimeOffsetBodySize);
    canned_[SetTime] = makeCanned(TimeSyncMessage, CommandSet, kTimeSyncBodySize);
}

SonarSocketMessageHandler::Canned SonarSocketMessageHandler::makeCanned(std::uint16_t type, std::uint8_t commandType,
                                                                        std::uint32_t bodySize) {
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.session = SessionSonarCommand;
    h.type = type;
    h.commandType = commandType;
    h.bodySize = bodySize;
    Canned c;
    std::memcpy(c.bytes.data(), &h, sizeof h);
    c.length = static_cast<int>(sizeof h + bodySize);
    return c;
}

// Writes to the stored message, not to the copy being sent, so a send under way keeps its bytes.
// The size must fit the body length given to makeCanned(), as the length sent does not change.
void SonarSocketMessageHandler::setBody(int index, const void* body, std::size_t size) {
    std::memcpy(canned_[index].bytes.data() + kMessageHeaderSize, body, size);
}

void SonarSocketMessageHandler::setTimeBody(int index, const TimeStamp& time) {
    encodeTimeStamp(time, std::span<std::uint8_t, kTimeStampBytes>(canned_[index].bytes.data() + kMessageHeaderSize,
                                                                    kTimeStampBytes));
}

void SonarSocketMessageHandler::setTimeSync(bool on) {
    timeSync_.store(on);
    // With the last query at 0, the next connected tick() asks again as soon as the clock reads
    // more than kTimeQueryIntervalMs.
    lastQueryTick_.store(0);
}

int SonarSocketMessageHandler::headerSize(int) { return static_cast<int>(kMessageHeaderSize); }

std::span<const std::uint8_t> SonarSocketMessageHandler::frameMarker(int) { return kMarkerBytes; }

// A message the bus refused is offered again before anything more is read.
bool SonarSocketMessageHandler::readyToRead(int) { return postWaiting(); }

// The announced size is passed on unjudged; receiveBuffer() refuses totals out of range.
std::int64_t SonarSocketMessageHandler::bodySize(const std::uint8_t* header, int) {
    SonarMessageHeader h;
    std::memcpy(&h, header, sizeof h);
    return h.bodySize;
}

// waiting_ means that received_ holds a complete message not yet posted. Returns true when nothing
// is left waiting, which is what allows the next read.
bool SonarSocketMessageHandler::postWaiting() {
    if (!waiting_) return true;
    if (owner_.postBus_ && owner_.postBus_->postMessage(std::move(received_), owner_.source_, 0) == kPostQueued) {
        waiting_ = false;
        receivedTotal_ = 0;
        return true;
    }
    return false;  // the bus is full (or not running): keep it and stop reading
}

std::uint8_t* SonarSocketMessageHandler::receiveBuffer(std::int64_t totalSize, int& error, int) {
    error = 0;
    // Error is still 0 here, so the link waits instead of going down, and the unposted message is
    // not overwritten.
    if (!postWaiting()) return nullptr;
    // A repeated request for the same size gets the buffer already allocated.
    if (received_ && receivedTotal_ == totalSize) return reinterpret_cast<std::uint8_t*>(received_.get());
    received_.reset();
    receivedTotal_ = 0;
    // The total includes the header, so an empty body is the smallest allowed. Checking first also
    // keeps the subtraction below from going negative and wrapping in the unsigned cast.
    if (totalSize < static_cast<std::int64_t>(kMessageHeaderSize) || totalSize > kLargestMessage) {
        error = 1;  // the link goes down
        return nullptr;
    }
    // The link reads every byte of the message into it before it goes anywhere.
    received_ = allocateMessageToFill(static_cast<std::uint32_t>(totalSize - kMessageHeaderSize));
    if (!received_) return nullptr;  // no memory now: the link waits and asks again
    receivedTotal_ = totalSize;
    return reinterpret_cast<std::uint8_t*>(received_.get());
}

void SonarSocketMessageHandler::messageComplete(int) {
    if (!received_) return;
    // Must come before posting, which gives the message away. Counting here rather than in
    // postWaiting() keeps a retried message from being counted twice.
    handleTimeMessage(*received_);
    owner_.stateBlock_.messagesReceived.fetch_add(1);
    // postWaiting() does nothing unless this is set.
    waiting_ = true;
    postWaiting();
}

void SonarSocketMessageHandler::handleTimeMessage(const SonarMessage& message) {
    const SonarMessageHeader& h = message.header;
    auto body = message.body();
    SonarLinkTime& time = owner_.time_;
    LinkStateBlock* block = &owner_.stateBlock_;
    // A time message whose body is too short for its kind is passed on like any other
    // message and changes no clock.
    if (h.type == TimeSyncMessage) {
        if (h.commandType == CommandGet) {
            if (link()) link()->setNoDelay(true);
            // The reply carries the time at which the query was handled, not the time at which the
            // reply goes out.
            TimeStamp now = time.programTime();
            setTimeBody(TimeReply, now);
            requests_ |= RequestTimeReply;
        } else if (h.commandType == CommandSet && body.size() >= kTimeSyncBodySize) {
            auto received = decodeTimeStamp(body);
            // Read before the clock is set, since the offset below is measured against the old
            // time.
            TimeStamp before = time.programTime();
            time.setTime(*received);
            if (block) {
                std::int64_t offset = before.toUnixMs() - received->toUnixMs();
                std::int32_t previous = block->timeSyncWord.load();
                // Keeps the earlier kind in the low two bits, adds 4, and puts the offset in
                // milliseconds above them. A program clock 250 ms ahead with a previous word of 6
                // gives 2 + 4 + 2000 = 2006.
                block->timeSyncWord.store(static_cast<std::int32_t>(previousKind(previous) + 4 + 8 * offset));
            }
        } else if (h.commandType == CommandReply && body.size() >= kTimeSyncBodySize && timeSync_.load()) {
            auto sonarTime = decodeTimeStamp(body);
            // Measured from when tick() requested the query, so time spent waiting to be sent is
            // included.
            std::int64_t roundTrip = time.tickMs() - lastQueryTick_.load();
            TimeStamp local = time.programTime();
            std::int32_t correction = time.sonarSample(static_cast<std::int32_t>(roundTrip), *sonarTime, local);
            if (correction == 0) return;
            // Small corrections go out as an offset; beyond the limit the full local time is sent
            // instead. llabs widens the value, so even the most negative 32-bit number has a
            // magnitude.
            if (std::llabs(correction) > kLargestOffsetMs) {
                setTimeBody(SetTime, local);
                requests_ |= RequestSetTime;
            } else {
                setBody(TimeOffset, &correction, sizeof correction);
                requests_ |= RequestTimeOffset;
            }
        }
    } else if (h.type == TimeOffsetMessage && h.commandType == CommandSet && body.size() >= kTimeOffsetBodySize) {
        std::int32_t value = readInt32(body);
        time.slew(value);
        if (block) {
            std::int32_t previous = block->timeSyncWord.load();
            std::int32_t magnitude = previous < 0 ? -previous : previous;
            // A value of 50 over a previous word of 6 gives 400 + 1 + 2 = 403. The product is
            // formed in 64 bits and then narrowed.
            block->timeSyncWord.store(static_cast<std::int32_t>(8 * std::int64_t{value} + 1 + previousKind(magnitude)));
        }
    }
}

const std::uint8_t* SonarSocketMessageHandler::nextOutput(int& length, int) {
    length = 0;
    // Chooses only when nothing is in flight, so repeated calls return the same block until it is
    // sent.
    if (cannedInFlight_ < 0 && !sending_) {
        if (requests_ != 0) {
            for (int i = 0; i < static_cast<int>(canned_.size()); ++i) {
                // The lowest bit goes first: with bits 1 and 4 set, the time reply is taken and
                // the set-time message stays requested. Queued messages wait until no bit is left.
                if (requests_ & (1u << i)) {
                    // Taken as it is now; a request of the same kind made while it goes out
                    // sends again, with what that request wrote.
                    cannedInFlight_ = i;
                    inFlight_ = canned_[i];
                    requests_ &= ~(1u << i);
                    break;
                }
            }
        } else if (owner_.outgoing_) {
            sending_ = owner_.outgoing_->pop(1);
        }
    }
    if (cannedInFlight_ >= 0) {
        length = inFlight_.length;
        return inFlight_.bytes.data();
    }
    if (sending_) {
        auto bytes = sending_->wireBytes();
        length = static_cast<int>(bytes.size());
        return bytes.data();
    }
    return nullptr;
}

void SonarSocketMessageHandler::outputSent(int) {
    // nextOutput() never has both kinds in flight, so the index alone tells which one was sent.
    if (cannedInFlight_ >= 0) {
        cannedInFlight_ = -1;
    } else {
        sending_.reset();
    }
    owner_.stateBlock_.messagesSent.fetch_add(1);
}

void SonarSocketMessageHandler::linkDown(int arg) {
    SocketMessageHandler::linkDown(arg);
    owner_.stateBlock_.markDown();
    if (owner_.linkDownHook_) owner_.linkDownHook_();
    owner_.linkState_.store(NetworkIO::Down);
    // Pending requests and a half-sent prebuilt message are dropped rather than sent after a
    // reconnect. A received message still waiting for the bus is kept.
    requests_ = 0;
    cannedInFlight_ = -1;
    // A queued message that was being sent stays chosen and goes again after the reconnect.
}

// Requests made before the next send merge into one message.
void SonarSocketMessageHandler::keepAliveDue(int) { requests_ |= RequestKeepAlive; }

void SonarSocketMessageHandler::linkUp(int arg) {
    SocketMessageHandler::linkUp(arg);
    owner_.stateBlock_.markUp();
    owner_.linkState_.store(NetworkIO::Up);
}

// Empties the queue so that it does not grow while nothing can be sent. Dropped messages also add
// to messagesSent; one already in sending_ is not touched.
void SonarSocketMessageHandler::dropQueuedWhileDown() {
    if (!owner_.outgoing_) return;
    while (owner_.outgoing_->peek()) {
        owner_.outgoing_->pop(1);  // the popped message is freed here
        owner_.stateBlock_.messagesSent.fetch_add(1);
    }
}

void SonarSocketMessageHandler::tick(int) {
    // Comes before the connection check, so a message kept from before a disconnect can still
    // reach the bus while the link is down.
    postWaiting();
    SocketIO* l = link();
    if (!l || l->isConnected() == 0) {
        dropQueuedWhileDown();
        return;
    }
    if (timeSync_.load()) {
        std::int64_t now = owner_.time_.tickMs();
        std::int64_t last = lastQueryTick_.load();
        // A clock that reads earlier than the last query also makes one due, or queries would stop
        // until it caught up.
        if (now < last || now - last > kTimeQueryIntervalMs) {
            requests_ |= RequestTimeQuery;
            // handleTimeMessage() later subtracts this tick to get the round trip.
            lastQueryTick_.store(now);
        }
    }
}

}  // namespace qv::net

/*
 * Allocates, sizes, copies and frees messages, each one heap block holding a prefix, the 16-byte
 * header and the body. Every allocation goes through allocateMessageToFill, which takes a block
 * from the shared cache or else the heap and records the body capacity in the prefix. The body
 * accessors and the deleter read that capacity back, so it must stay unchanged for the life of the
 * block. A relaxed atomic counter goes up with each message built and down with each one deleted.
 */
#include "common/messages/SonarMessage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "common/messages/MessageBlockCache.h"

namespace qv {

namespace {

std::atomic<int64_t> gLiveMessages{0};

// The block is [prefix | header | body]. The prefix keeps the allocated body capacity and
// is sized so the header and the body stay 16-byte aligned.
struct alignas(16) BlockPrefix {
    uint32_t capacity;
};
static_assert(sizeof(BlockPrefix) == 16);
// The block cache gives blocks back with this alignment.
static_assert(alignof(BlockPrefix) == 16);

// Steps back 16 bytes from the message, so it works only for messages built by
// allocateMessageToFill, which puts a prefix there.
BlockPrefix* prefixOf(const SonarMessage* message) {
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<SonarMessage*>(message));
    return std::launder(reinterpret_cast<BlockPrefix*>(bytes - sizeof(BlockPrefix)));
}

}  // namespace

static_assert(sizeof(SonarMessage) == kMessageHeaderSize);
static_assert(offsetof(SonarMessage, header) == 0);

uint8_t* SonarMessage::bodyStart() {
    return reinterpret_cast<uint8_t*>(this) + kMessageHeaderSize;
}

const uint8_t* SonarMessage::bodyStart() const {
    return reinterpret_cast<const uint8_t*>(this) + kMessageHeaderSize;
}

uint32_t SonarMessage::bodyCapacity() const { return prefixOf(this)->capacity; }

uint32_t SonarMessage::bodySize() const { return std::min(header.bodySize, bodyCapacity()); }

std::span<uint8_t> SonarMessage::body() { return {bodyStart(), bodySize()}; }

std::span<const uint8_t> SonarMessage::body() const { return {bodyStart(), bodySize()}; }

std::span<const uint8_t> SonarMessage::wireBytes() const {
    return {reinterpret_cast<const uint8_t*>(this), kMessageHeaderSize + std::size_t{bodySize()}};
}

// Compares with the capacity, not the current size, so a shortened body can grow again up to what
// was allocated.
bool SonarMessage::setBodySize(uint32_t newSize) {
    if (newSize > bodyCapacity()) return false;
    header.bodySize = newSize;
    return true;
}

void SonarMessageDeleter::operator()(SonarMessage* message) const noexcept {
    if (message == nullptr) return;
    BlockPrefix* prefix = prefixOf(message);
    // The size comes from the capacity, since header.bodySize may have been lowered: a 1000-byte
    // body cut to 240 still gives 16 + 16 + 1000 = 1032. It must be computed before the prefix is
    // destroyed.
    const std::size_t total = sizeof(BlockPrefix) + kMessageHeaderSize + std::size_t{prefix->capacity};
    message->~SonarMessage();
    prefix->~BlockPrefix();
    if (!MessageBlockCache::shared().keep(prefix, total)) {
        ::operator delete(static_cast<void*>(prefix), std::align_val_t{alignof(BlockPrefix)});
    }
    gLiveMessages.fetch_sub(1, std::memory_order_relaxed);
}

// Leaves the body bytes unset, so the caller must write them all before anything reads them; null
// when neither cache nor heap gives a block.
SonarMessagePtr allocateMessageToFill(uint32_t bodySize) {
    const std::size_t total = sizeof(BlockPrefix) + kMessageHeaderSize + std::size_t{bodySize};
    void* raw = MessageBlockCache::shared().take(total);
    if (raw == nullptr) raw = ::operator new(total, std::align_val_t{alignof(BlockPrefix)}, std::nothrow);
    if (raw == nullptr) return nullptr;
    auto* prefix = new (raw) BlockPrefix{bodySize};
    auto* message = new (prefix + 1) SonarMessage();
    initMessageHeader(&message->header);
    message->header.bodySize = bodySize;
    gLiveMessages.fetch_add(1, std::memory_order_relaxed);
    return SonarMessagePtr(message);
}

SonarMessagePtr allocateMessage(uint32_t bodySize) {
    SonarMessagePtr message = allocateMessageToFill(bodySize);
    if (message) std::memset(message->bodyStart(), 0, bodySize);
    return message;
}

SonarMessagePtr makeMessage(uint16_t type, uint32_t bodySize, uint8_t commandType) {
    SonarMessagePtr message = allocateMessage(bodySize);
    if (message) {
        message->header.type = type;
        message->header.commandType = commandType;
    }
    return message;
}

SonarMessagePtr makeMessage(const SonarMessageHeader& header, std::span<const uint8_t> body) {
    if (body.size() > UINT32_MAX) return nullptr;
    // Every byte of the body is copied in: nothing to zero first.
    SonarMessagePtr message = allocateMessageToFill(static_cast<uint32_t>(body.size()));
    if (message) {
        message->header = header;
        // The copied header may announce another size, so it is overwritten with the length really
        // copied.
        message->header.bodySize = static_cast<uint32_t>(body.size());
        if (!body.empty()) std::memcpy(message->body().data(), body.data(), body.size());
    }
    return message;
}

// The copy's capacity is the source's bodySize(), so spare room behind a shortened body is not
// carried over.
SonarMessagePtr copyMessage(const SonarMessage& message) {
    return makeMessage(message.header, message.body());
}

int64_t liveMessageCount() { return gLiveMessages.load(std::memory_order_relaxed); }

}  // namespace qv

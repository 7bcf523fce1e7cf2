#pragma once
// A message: the 16-byte header and its body in one contiguous heap block, held by exactly
// one owner at a time through SonarMessagePtr.
//
// Ownership: whoever holds the SonarMessagePtr owns the block. A message posted to a bus or
// queue belongs to it once the post succeeded; when a post fails the poster still holds it.
// Bus observers get a view for the duration of a call and copy (copyMessage) what they keep.
//
// liveMessageCount() counts blocks made here and not yet freed, so tests can assert that a
// run left nothing behind.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/messages/SonarMessageHeader.h"

namespace qv {

class SonarMessage;

struct SonarMessageDeleter {
    void operator()(SonarMessage* message) const noexcept;
};

using SonarMessagePtr = std::unique_ptr<SonarMessage, SonarMessageDeleter>;

class SonarMessage {
public:
    SonarMessageHeader header;

    SonarMessage(const SonarMessage&) = delete;
    SonarMessage& operator=(const SonarMessage&) = delete;

    // Body bytes allocated with the block; header.bodySize must not exceed it.
    uint32_t bodyCapacity() const;
    // The body as announced by header.bodySize, cut to what the block really holds, so a
    // header edited by mistake can never make a reader run past the block.
    uint32_t bodySize() const;
    std::span<uint8_t> body();
    std::span<const uint8_t> body() const;
    // The whole message as it goes on a link or into a file: header, then body.
    std::span<const uint8_t> wireBytes() const;

    // Shortens the body (e.g. a reader that allocated for the largest case). Returns false
    // and changes nothing when newSize exceeds the capacity.
    bool setBodySize(uint32_t newSize);

private:
    friend struct SonarMessageDeleter;
    friend SonarMessagePtr allocateMessage(uint32_t bodySize);
    friend SonarMessagePtr makeMessage(const SonarMessageHeader& header, std::span<const uint8_t> body);
    // The block with its header initialised; the body zeroed unless the caller overwrites all
    // of it at once (a copy need not write every byte twice).
    static SonarMessagePtr allocate(uint32_t bodySize, bool zeroBody);
    SonarMessage() = default;
    ~SonarMessage() = default;
    uint8_t* bodyStart();
    const uint8_t* bodyStart() const;
};

// A block with a header from initMessageHeader, bodySize set and a zeroed body. Returns
// null when the memory cannot be had; callers decide how to report that.
[[nodiscard]] SonarMessagePtr allocateMessage(uint32_t bodySize);

// As allocateMessage, with type and commandType set (session, subsystem and channel stay 0).
[[nodiscard]] SonarMessagePtr makeMessage(uint16_t type, uint32_t bodySize,
                                          uint8_t commandType = 0);

// A message with the given header fields and a copy of body; header.bodySize is taken
// from body.size(). Null when the memory cannot be had.
[[nodiscard]] SonarMessagePtr makeMessage(const SonarMessageHeader& header,
                                          std::span<const uint8_t> body);

// An independent copy of header and body (bodySize() + 16 bytes). Null on allocation failure.
[[nodiscard]] SonarMessagePtr copyMessage(const SonarMessage& message);

// Number of message blocks currently alive in this process.
int64_t liveMessageCount();

}  // namespace qv

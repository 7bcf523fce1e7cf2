/*
 * Reads and writes bathymetry message bodies, a fixed head followed by equally sized soundings. On
 * the reading side, parse accepts a body only when it holds every sounding its head announces, and
 * single records are then copied out by index. The flag functions work on a raw body without
 * parsing it. On the writing side, one function fills a caller's buffer and the other allocates a
 * message; both share fillHeader and writeBody, so the header's size and the head's count come
 * from the same soundings.
 */
#include "common/engineresults/BathymetryMessage.h"

#include <cstring>

#include "common/messages/MessageTypes.h"

namespace qv {

std::optional<BathymetryBody> BathymetryBody::parse(std::span<const uint8_t> body) {
    if (body.size() < kBathymetryHeadSize) return std::nullopt;
    BathymetryHead head;
    std::memcpy(&head, body.data(), sizeof head);
    const uint64_t needed = kBathymetryHeadSize + uint64_t{head.soundingCount} * kBathymetryBytesPerSounding;
    // Bytes beyond the last announced sounding are accepted; only a body that is too short is
    // refused.
    if (needed > body.size()) return std::nullopt;
    return BathymetryBody(body, head);
}

BathymetrySounding BathymetryBody::sounding(uint32_t i) const {
    BathymetrySounding s;
    // An index at or past count() copies nothing and yields a default-constructed sounding.
    if (i < count()) std::memcpy(&s, body_.data() + kBathymetryHeadSize + i * kBathymetryBytesPerSounding, sizeof s);
    return s;
}

namespace {
constexpr uint32_t kFlagsOffset = 6;
bool flagsAt(size_t bodySize, uint32_t i, size_t& offset) {
    // The index is widened before the multiplication so that a large one cannot wrap in 32 bits
    // and land inside the body. The bound is the body's size, not the head's sounding count.
    offset = kBathymetryHeadSize + size_t{i} * kBathymetryBytesPerSounding + kFlagsOffset;
    return offset < bodySize;
}
}  // namespace

bool setSoundingFlags(std::span<uint8_t> body, uint32_t i, uint8_t flags) {
    size_t offset = 0;
    if (!flagsAt(body.size(), i, offset)) return false;
    body[offset] = flags;
    return true;
}

uint8_t soundingFlags(std::span<const uint8_t> body, uint32_t i) {
    size_t offset = 0;
    // An index outside the body gives 0, the same as a sounding with no flag set.
    return flagsAt(body.size(), i, offset) ? body[offset] : 0;
}

namespace {

void fillHeader(SonarMessageHeader& header, size_t soundings, uint8_t subsystem, uint8_t side, uint8_t session,
                uint8_t sequence) {
    initMessageHeader(&header);
    header.version = kEngineMessageVersion;
    header.session = session;
    header.type = BathymetryMessage;
    header.commandType = CommandReply;
    header.subsystem = subsystem;
    header.channel = side;
    header.sequence = sequence;
    header.bodySize = static_cast<uint32_t>(kBathymetryHeadSize + soundings * kBathymetryBytesPerSounding);
}

// The body into `body`, which holds at least the head and the soundings.
void writeBody(uint8_t* body, const BathymetryHead& head, std::span<const BathymetrySounding> soundings,
               uint8_t side) {
    // The count and side of the caller's head are overridden in a copy, so they always match what
    // is written.
    BathymetryHead h = head;
    h.soundingCount = static_cast<uint16_t>(soundings.size());
    h.side = side;
    std::memcpy(body, &h, sizeof h);
    if (!soundings.empty()) std::memcpy(body + kBathymetryHeadSize, soundings.data(), soundings.size_bytes());
}

}  // namespace

size_t writeBathymetryMessage(std::span<uint8_t> out, const BathymetryHead& head,
                              std::span<const BathymetrySounding> soundings, uint8_t subsystem,
                              uint8_t side, uint8_t session, uint8_t sequence) {
    const size_t size = bathymetryMessageSize(soundings.size());
    // The count field has 16 bits: 65,536 soundings would be stored as 0. Nothing is written to
    // out before this test passes.
    if (soundings.size() > 0xFFFF || out.size() < size) return 0;
    SonarMessageHeader header;
    fillHeader(header, soundings.size(), subsystem, side, session, sequence);
    std::memcpy(out.data(), &header, sizeof header);
    writeBody(out.data() + kMessageHeaderSize, head, soundings, side);
    return size;
}

SonarMessagePtr makeBathymetryMessage(const BathymetryHead& head,
                                      std::span<const BathymetrySounding> soundings,
                                      uint8_t subsystem, uint8_t side) {
    if (soundings.size() > 0xFFFF) return nullptr;
    SonarMessageHeader header;
    fillHeader(header, soundings.size(), subsystem, side, SessionProgram, 0);
    SonarMessagePtr m = allocateMessage(header.bodySize);
    if (!m) return nullptr;
    m->header = header;
    writeBody(m->body().data(), head, soundings, side);
    return m;
}

}  // namespace qv

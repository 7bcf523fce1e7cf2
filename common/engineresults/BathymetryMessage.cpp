#include "common/engineresults/BathymetryMessage.h"

#include <cstring>

#include "common/messages/MessageTypes.h"

namespace qv {

std::optional<BathymetryBody> BathymetryBody::parse(std::span<const uint8_t> body) {
    if (body.size() < kBathymetryHeadSize) return std::nullopt;
    BathymetryHead head;
    std::memcpy(&head, body.data(), sizeof head);
    const uint64_t needed = kBathymetryHeadSize + uint64_t{head.soundingCount} * kBathymetryBytesPerSounding;
    if (needed > body.size()) return std::nullopt;
    return BathymetryBody(body, head);
}

BathymetrySounding BathymetryBody::sounding(uint32_t i) const {
    BathymetrySounding s;
    if (i < count()) std::memcpy(&s, body_.data() + kBathymetryHeadSize + i * kBathymetryBytesPerSounding, sizeof s);
    return s;
}

namespace {
constexpr uint32_t kFlagsOffset = 6;
bool flagsAt(size_t bodySize, uint32_t i, size_t& offset) {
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
    return flagsAt(body.size(), i, offset) ? body[offset] : 0;
}

SonarMessagePtr makeBathymetryMessage(const BathymetryHead& head,
                                      std::span<const BathymetrySounding> soundings,
                                      uint8_t subsystem, uint8_t side) {
    if (soundings.size() > 0xFFFF) return nullptr;
    const uint32_t bodySize =
        kBathymetryHeadSize + static_cast<uint32_t>(soundings.size()) * kBathymetryBytesPerSounding;
    SonarMessagePtr m = makeMessage(BathymetryMessage, bodySize, CommandReply);
    if (!m) return nullptr;
    m->header.version = kEngineMessageVersion;
    m->header.session = SessionProgram;
    m->header.subsystem = subsystem;
    m->header.channel = side;
    BathymetryHead h = head;
    h.soundingCount = static_cast<uint16_t>(soundings.size());
    h.side = side;
    std::memcpy(m->body().data(), &h, sizeof h);
    if (!soundings.empty())
        std::memcpy(m->body().data() + kBathymetryHeadSize, soundings.data(), soundings.size_bytes());
    return m;
}

}  // namespace qv

/*
 * Builds the start, ping and end messages of a target export. Each builder gets its message from
 * messageOf, which stamps the shared base header with type and size, and then writes the body at
 * fixed offsets. A null result means the message could not be built, and the caller decides what
 * follows; otherwise the caller owns it.
 */
#include "display/targetexport/TargetMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/messages/MessageTypes.h"

namespace qv {

namespace {

// Nothing checks the range here: offset plus the size of the value must lie inside the body. The
// value's type sets how many bytes are written, so changing a field's type changes the message
// layout.
template <typename T>
void put(std::span<uint8_t> body, size_t offset, T value) {
    std::memcpy(body.data() + offset, &value, sizeof value);
}

SonarMessagePtr messageOf(const SonarMessageHeader& base, uint16_t type, uint32_t bodySize) {
    SonarMessagePtr m = allocateMessage(bodySize);
    if (!m) return nullptr;
    // The base replaces the whole header, so type and body size have to be set after this copy.
    m->header = base;
    m->header.type = type;
    m->header.bodySize = bodySize;
    return m;
}

}  // namespace

SonarMessageHeader targetMessageHeader(uint8_t subsystem, uint8_t channel) {
    SonarMessageHeader h{};
    initMessageHeader(&h);
    h.session = SessionTargetExport;
    h.commandType = CommandReply;
    h.subsystem = subsystem;
    h.channel = channel;
    return h;
}

std::string targetFileText(const StorageControl& control) {
    // Recording goes before playback when both are active. With neither, the text is empty.
    if (control.recordCommand == RecordCommandRecord)
        return control.currentRecordName.empty() ? control.recordFileName : control.currentRecordName;
    if (control.playbackCommand == PlaybackPlay || control.playbackCommand == PlaybackPause)
        return control.playbackFile;
    return {};
}

SonarMessagePtr buildTargetStart(const SonarMessageHeader& base, const TargetStartFields& f) {
    SonarMessagePtr m = messageOf(base, TargetStartMessage, kTargetStartBodySize);
    if (!m) return nullptr;
    namespace o = target_offset;
    const std::span<uint8_t> body = m->body();
    put(body, o::kPingCount, f.pingCount);
    put(body, o::kPingNumber, f.pingNumber);
    put(body, o::kSampleIndex, f.sampleIndex);
    put(body, o::kZoom, f.zoom);
    put(body, o::kSoundSpeed, f.soundSpeed);
    put(body, o::kGroundScale, f.groundScale);
    put(body, o::kSystemType, f.systemType);
    if (f.subBottom) body[o::kSubBottom] = 1;
    const auto& a = f.navigation.activeOffsets;
    // This order is the message's own, so entries must not be rearranged. Layback is added to the
    // aft offset: 2.5 aft and 10 layback are sent as 12.5.
    const std::array<float, 10> nav{a[kOffsetX],       a[kOffsetY],        a[kOffsetLatitude],
                                    a[kOffsetLongitude], a[kOffsetDepth],  a[kOffsetHeading],
                                    a[kOffsetPitch],   a[kOffsetRoll],     a[kOffsetAft] + f.layback,
                                    a[kOffsetStarboard]};
    for (size_t i = 0; i < nav.size(); ++i) put(body, o::kNavOffsets + 4 * i, nav[i]);
    if (f.palette) {
        for (size_t i = 0; i < 256; ++i) {
            // Each colour is split over three separate tables of 256 bytes: 0x102030 puts 0x10 in
            // red, 0x20 in green and 0x30 in blue. The top byte is dropped.
            const uint32_t c = (*f.palette)[i];
            body[o::kRed + i] = static_cast<uint8_t>(c >> 16);
            body[o::kGreen + i] = static_cast<uint8_t>(c >> 8);
            body[o::kBlue + i] = static_cast<uint8_t>(c);
        }
    }
    // Cut to leave room for the NUL inside the field.
    const size_t n = std::min<size_t>(f.fileText.size(), kTargetFileTextSize - 1);
    std::memcpy(body.data() + o::kFileText, f.fileText.data(), n);
    return m;
}

SonarMessagePtr buildTargetPing(const SonarMessageHeader& base, const TargetPing& p) {
    if (!p.header) return nullptr;
    const size_t n = p.values.size();
    // The size is worked out in 64 bits so that the limit test sees the true value before it is
    // narrowed to the header's 32-bit field.
    const uint64_t size = kSonarDataHeaderSize + 2 * static_cast<uint64_t>(n);
    if (size > UINT32_MAX) return nullptr;
    SonarMessagePtr m = messageOf(base, SonarDataMessage, static_cast<uint32_t>(size));
    if (!m) return nullptr;
    // Changes go into a copy, because the caller's header may still belong to a stored trace.
    SonarDataHeader h = *p.header;
    if (p.traceChannel) h.traceChannel = *p.traceChannel;
    h.dataFormat = 0;  // plain 16-bit samples now
    h.weightingFactor = 0;
    // The bottom sample travels in this header field, so it replaces whatever the original ping
    // had there.
    h.reserved232 = p.bottomSample;
    const std::span<uint8_t> body = m->body();
    h.writeTo(body);
    uint8_t* out = body.data() + kSonarDataHeaderSize;
    for (size_t i = 0; i < n; ++i) {
        const uint16_t v = p.values[i];
        // Copied bytewise because the output position need not be aligned for 16-bit writes.
        std::memcpy(out + 2 * i, &v, sizeof v);
    }
    return m;
}

// The caller supplies the count; nothing is tallied here.
SonarMessagePtr buildTargetEnd(const SonarMessageHeader& base, uint32_t processed) {
    SonarMessagePtr m = messageOf(base, TargetEndMessage, kTargetEndBodySize);
    if (!m) return nullptr;
    put(m->body(), 0, processed);
    return m;
}

}  // namespace qv

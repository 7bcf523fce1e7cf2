/*
 * Turns a target into one message whose body values stand at fixed offsets. put() copies numbers
 * and putText() copies text cut to its field.
 */
#include "targets/coverage/TargetNotice.h"

#include <algorithm>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "targets/model/Target.h"

namespace qv::glimmark {

namespace {

template <typename T>
void put(std::span<uint8_t> body, size_t offset, T value) {
    // The type of the argument sets how many bytes are written, so the casts at the calls are part
    // of the layout.
    std::memcpy(body.data() + offset, &value, sizeof value);
}

// Keeps one byte for the ending zero: remarks of 200 characters give 127 at offsets 40 to 166 and
// the zero at 167, just before the path.
void putText(std::span<uint8_t> body, size_t offset, size_t field, const std::string& text) {
    const size_t n = std::min(text.size(), field - 1);
    std::memcpy(body.data() + offset, text.data(), n);
    body[offset + n] = 0;
}

}  // namespace

SonarMessagePtr buildTargetNotice(const target& t, int32_t sequenceNumber) {
    SonarMessagePtr m = allocateMessage(kTargetNoticeBodySize);
    if (!m) return nullptr;
    m->header.version = 14;
    m->header.session = SessionTargetNotice;
    m->header.type = TargetNoticeMessage;
    m->header.commandType = CommandReply;
    m->header.subsystem = SubsystemTargetNotice;
    m->header.channel = 0;
    // The header has one byte for this, so target 300 goes out as 44; the body carries the number
    // in full.
    m->header.sequence = static_cast<uint8_t>(t.record.targetNumber & 0xFF);
    const std::span<uint8_t> body = m->body();
    namespace o = notice_offset;
    put(body, o::kSequenceNumber, static_cast<uint32_t>(sequenceNumber));
    put(body, o::kTargetNumber, t.record.targetNumber);
    put(body, o::kResaveCount, t.record.resaveCount);
    // The main ping is needed too, because the units code is read from it.
    const bool position = t.positionComputed && t.mainPing();
    put(body, o::kTargetX, position ? t.record.targetX : 0.0);
    put(body, o::kTargetY, position ? t.record.targetY : 0.0);
    put(body, o::kUnits, static_cast<uint16_t>(position ? t.mainPing()->data.coordinateUnits : 0));
    body[o::kTagIndex] = t.tag.tagIndex;
    putText(body, o::kRemarks, 128, t.record.remarksText());
    putText(body, o::kPath, 512, t.filePath());
    return m;
}

}  // namespace qv::glimmark

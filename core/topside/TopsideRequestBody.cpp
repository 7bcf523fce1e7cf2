/*
 * Reads text out of request bodies, builds small replies and applies changes that several request
 * handlers need. The reply helpers lay out little-endian words or fixed text fields and pass them
 * to the TopsideAnswer they are given. The setters alter only the configuration record handed to
 * them, so the caller decides how that change is stored.
 */
#include "core/topside/TopsideRequestBody.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/clock/ProgramClock.h"
#include "core/clock/TimeStamp.h"
#include "core/clock/TimeSync.h"
#include "core/settings/StorageIF.h"
#include "core/topside/TopsideInterfaces.h"
#include "core/topside/TopsideMessageRules.h"

namespace qv::topside {

std::string TopsideRequestBody::text(size_t at, size_t field, size_t maxChars, bool* terminated) const {
    std::string out;
    if (terminated) *terminated = false;
    if (at >= body_.size()) return out;
    const size_t end = std::min(body_.size(), at + field);
    for (size_t i = at; i < end; ++i) {
        if (body_[i] == 0) {
            if (terminated) *terminated = true;
            break;
        }
        out.push_back(static_cast<char>(body_[i]));
    }
    // The cut comes after the scan, so `terminated` still reports a NUL found beyond maxChars.
    if (out.size() > maxChars) out.resize(maxChars);
    return out;
}

void replyWord(TopsideAnswer& answer, uint16_t type, uint8_t subsystem, int32_t value, uint8_t channel) {
    uint8_t body[4];
    bytes::putLe<int32_t>(body, 0, value);
    answer.reply(type, subsystem, body, channel);
}

void replyWords(TopsideAnswer& answer, uint16_t type, uint8_t subsystem, std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> body(values.size() * 4);
    size_t at = 0;
    for (uint32_t v : values) {
        bytes::putLe<uint32_t>(body, at, v);
        at += 4;
    }
    answer.reply(type, subsystem, body);
}

void putText(std::span<uint8_t> to, size_t at, std::string_view text, size_t n) {
    if (at > to.size() || n == 0) return;
    // When `at` equals the size of the target, n becomes 0 here and the loop writes nothing.
    n = std::min(n, to.size() - at);
    // One byte is held back for the NUL: with n = 5, the text ABCDEFG is stored as ABCD and a
    // zero.
    const size_t kept = std::min(text.size(), n - 1);
    for (size_t i = 0; i < n; ++i) to[at + i] = i < kept ? static_cast<uint8_t>(text[i]) : 0;
}

void stopPlayback(StorageIF& storage) {
    storage.modifyControl([](StorageControl& c) {
        c.playbackCommand = PlaybackStop;
        c.playing = 0;
    });
}

void setTransducerPower(SubsystemConfig& config, uint32_t tenths) {
    // The clamp keeps the loop within 0 to kSonarChannelCount whatever count the record holds. A
    // value of 755 gives each transducer 75.5 percent.
    const int transducers = std::clamp<int32_t>(config.Transducers, 0, kSonarChannelCount);
    for (int k = 0; k < transducers; ++k) config.PulsePower[k] = static_cast<float>(tenths) / 10.0f;
}

void answerTimeQuery(TopsideAnswer& answer, uint8_t subsystem, ProgramClock& clock, TimeSync& timeSync) {
    uint8_t time[kTimeStampBytes];
    encodeTimeStamp(clock.getProgramTime(), time);
    timeSync.noteTopsideQuery();
    answer.reply(TimeSyncMessage, subsystem, time);
}

std::optional<int> sonarSlotOf(uint8_t subsystem) {
    const int slot = topsideSlot(subsystem);
    return slot < 4 ? std::optional<int>(slot) : std::nullopt;
}

void answerPingRate(TopsideAnswer& answer, uint8_t subsystem, const SubsystemConfig& config) {
    if (config.RangeOrRate == 1) answer.notice(RangeMessage, subsystem, NoticeRefused);
    else replyWord(answer, PingRateMessage, subsystem, scaledInt(config.PingRate, 1000));
}

void answerRange(TopsideAnswer& answer, uint8_t subsystem, const SubsystemConfig& config) {
    if (config.RangeOrRate == 1) replyWord(answer, RangeMessage, subsystem, scaledInt(config.PingRate, 1000));
    else answer.notice(RangeMessage, subsystem, NoticeRefused);
}

// One field holds either quantity, so flag and value must change together: 2500 is stored as 2.5,
// read as metres when the flag is 1 and as a rate when it is 0.
void setRateOrRange(SubsystemConfig& config, bool range, int32_t thousandths) {
    config.RangeOrRate = range ? 1 : 0;
    config.PingRate = static_cast<float>(thousandths) / 1000.0f;
}

}  // namespace qv::topside
